// The interface of the XPath compiler.
#pragma once

namespace tovra {
class Locator;
}

namespace kestro {

class Function;
class KestroDOMString;
class PrefixResolver;
class XPath;
class XPathConstructionContext;

/// Compiles the text of an XPath expression or of an XSLT match pattern into the op
/// map of an XPath. One processor may compile many expressions in turn; nothing of
/// one compilation is kept for the next.
class XPathProcessor {
public:
  using Locator = tovra::Locator;

  virtual ~XPathProcessor();

  /// Compiles `expression` into `path`. Throws XPathParserException on a syntax error,
  /// after reporting it through the construction context.
  virtual void initXPath(XPath &path, XPathConstructionContext &constructionContext,
                         const KestroDOMString &expression, const PrefixResolver &resolver,
                         const Locator *locator = nullptr, bool allowVariableReferences = true,
                         bool allowKeyFunction = true) = 0;

  /// Compiles the match pattern `pattern` into `path`, with the same errors.
  virtual void initMatchPattern(XPath &path, XPathConstructionContext &constructionContext,
                                const KestroDOMString &pattern, const PrefixResolver &resolver,
                                const Locator *locator = nullptr,
                                bool allowVariableReferences = true,
                                bool allowKeyFunction = true) = 0;

  /// Installs `function` under `name` in the process-wide function table (see
  /// XPath::installFunction); the name must be one the compiler knows.
  static void installFunction(const KestroDOMString &name, const Function &function);

protected:
  XPathProcessor() = default;
  XPathProcessor(const XPathProcessor &) = default;
  XPathProcessor &operator=(const XPathProcessor &) = default;
};

} // namespace kestro
