// An attribute value template.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <memory>
#include <vector>

namespace tovra {
class Locator;
}

namespace kestro {

class AVTPart;
class KestroNode;
class PrefixResolver;
class StylesheetConstructionContext;
class XPathExecutionContext;

/// An attribute value with `{expression}` parts, compiled once. `{{` and `}}` stand
/// for single braces; a brace inside a string literal of an expression is part of
/// the literal. A value without expressions is "simple": its text is ready and
/// evaluating it builds nothing.
class AVT {
public:
  /// Parses `value`; syntax errors are reported through `constructionContext` and
  /// thrown.
  AVT(StylesheetConstructionContext &constructionContext, const tovra::Locator *locator,
      const KestroDOMString &name, const KestroDOMString &value, const PrefixResolver &resolver);
  ~AVT();

  AVT(const AVT &) = delete;
  AVT &operator=(const AVT &) = delete;

  const KestroDOMString &getName() const { return m_name; }
  bool isSimple() const { return m_parts.empty(); }
  const KestroDOMString &getSimpleValue() const { return m_simpleValue; }

  /// Assigns the value for `contextNode` to `result`.
  void evaluate(KestroDOMString &result, KestroNode *contextNode, const PrefixResolver &resolver,
                XPathExecutionContext &executionContext) const;

private:
  KestroDOMString m_name;
  KestroDOMString m_simpleValue;
  std::vector<std::unique_ptr<AVTPart>> m_parts;
};

} // namespace kestro
