// The service object of stylesheet compilation.
#pragma once

#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"

#include <memory>

namespace tovra {
class DocumentHandler;
class Locator;
} // namespace tovra

namespace kestro {

class AVT;
class ElemTemplateElement;
class NamespacesHandler;
class PrefixResolver;
class Stylesheet;
class StylesheetRoot;
class XPath;
class XSLTInputSource;

/// What everything involved in reading a stylesheet talks to: it owns the memory of
/// compiled stylesheets (roots, modules, elements, attribute value templates and
/// compiled expressions), maps XSLT element names to tokens, compiles expressions and
/// patterns, resolves URLs, parses further modules and forwards problems to the
/// processor. Errors end the compilation: they are reported and then thrown.
class StylesheetConstructionContext : public XPathConstructionContext {
public:
  using Locator = tovra::Locator;

  /// Element tokens: what each name in the XSLT namespace stands for.
  enum eElementToken {
    ELEMNAME_UNDEFINED = -2,
    ELEMNAME_EMPTY = -1,
    ELEMNAME_WITH_PARAM = 0,
    ELEMNAME_APPLY_TEMPLATES = 1,
    ELEMNAME_CHOOSE = 2,
    ELEMNAME_COMMENT = 3,
    ELEMNAME_COPY = 4,
    ELEMNAME_COPY_OF = 5,
    ELEMNAME_ATTRIBUTE = 6,
    ELEMNAME_ATTRIBUTE_SET = 7,
    ELEMNAME_EXTENSION_HANDLER = 8,
    ELEMNAME_FOR_EACH = 9,
    ELEMNAME_KEY = 10,
    ELEMNAME_IF = 11,
    ELEMNAME_IMPORT = 12,
    ELEMNAME_INCLUDE = 13,
    ELEMNAME_CALL_TEMPLATE = 14,
    ELEMNAME_PARAM = 15,
    ELEMNAME_NUMBER = 16,
    ELEMNAME_OTHERWISE = 17,
    ELEMNAME_PI = 18,
    ELEMNAME_PRESERVE_SPACE = 19,
    ELEMNAME_TEMPLATE = 20,
    ELEMNAME_SORT = 21,
    ELEMNAME_STRIP_SPACE = 22,
    ELEMNAME_STYLESHEET = 23,
    ELEMNAME_TEXT = 24,
    ELEMNAME_VALUE_OF = 25,
    ELEMNAME_WHEN = 26,
    ELEMNAME_FALLBACK = 27,
    ELEMNAME_ELEMENT = 28,
    ELEMNAME_APPLY_IMPORTS = 29,
    ELEMNAME_VARIABLE = 30,
    ELEMNAME_MESSAGE = 31,
    ELEMNAME_OUTPUT = 32,
    ELEMNAME_DECIMAL_FORMAT = 33,
    ELEMNAME_NAMESPACE_ALIAS = 34,
    ELEMNAME_LITERAL_RESULT = 35,
    ELEMNAME_TEXT_LITERAL_RESULT = 36,
    ELEMNAME_FORWARD_COMPATIBLE = 37,
    ELEMNAME_EXTENSION_CALL = 38
  };

  explicit StylesheetConstructionContext(MemoryManager &manager)
      : XPathConstructionContext(manager) {}
  ~StylesheetConstructionContext() override;

  /// A new root, owned by this context, for the stylesheet the input names.
  virtual StylesheetRoot *create(const XSLTInputSource &source) = 0;
  virtual StylesheetRoot *create(const KestroDOMString &baseIdentifier) = 0;
  /// A new imported module of `root`, owned by this context.
  virtual Stylesheet *create(StylesheetRoot &root, const KestroDOMString &baseIdentifier) = 0;
  /// Destroys a root made here (and what it owns).
  virtual void destroy(StylesheetRoot *root) = 0;

  /// The absolute form of `url` against `base` (RFC 3986, dot segments removed). A
  /// plain path is made a file: URL; an empty base means the current directory.
  virtual KestroDOMString &getURLStringFromString(const KestroDOMString &url,
                                                  const KestroDOMString &base,
                                                  KestroDOMString &result) = 0;

  /// The absolute URL of the document a stylesheet element at `locator` was read from,
  /// kept as long as this context. For an included module that is not the module's
  /// base, so it comes from the parser's locator when that names an absolute place;
  /// otherwise it is the base of `stylesheet`.
  virtual const KestroDOMString &getDocumentURL(const Stylesheet &stylesheet,
                                                const Locator *locator) = 0;

  virtual const KestroDOMString &getXSLTNamespaceURI() const = 0;
  virtual const KestroDOMString &getKestroXSLTNamespaceURI() const = 0;
  virtual double getXSLTVersionSupported() const { return 1.0; }
  virtual int getElementToken(const KestroDOMString &localName) const = 0;

  /// Compiles an expression or a pattern; the result lives as long as this context.
  virtual const XPath *createXPath(const Locator *locator, const KestroDOMString &text,
                                   const PrefixResolver &resolver,
                                   bool allowVariableReferences = true,
                                   bool allowKeyFunction = true) = 0;
  virtual const XPath *createMatchPattern(const Locator *locator, const KestroDOMString &text,
                                          const PrefixResolver &resolver,
                                          bool allowVariableReferences = true,
                                          bool allowKeyFunction = true) = 0;
  virtual const AVT *createAVT(const Locator *locator, const KestroDOMString &name,
                               const KestroDOMString &value, const PrefixResolver &resolver) = 0;
  /// A new namespace scope inside `parent`, owned by this context.
  virtual NamespacesHandler *createNamespacesHandler(const NamespacesHandler *parent) = 0;
  /// Takes ownership of an element made for a stylesheet of this context.
  virtual ElemTemplateElement *adoptElement(std::unique_ptr<ElemTemplateElement> element) = 0;

  /// Parses the document at `url` (an absolute URL) and sends its events to `handler`.
  virtual void parseXML(const KestroDOMString &url, tovra::DocumentHandler &handler) = 0;

  virtual const Locator *getLocatorFromStack() const = 0;
  virtual void pushLocatorOnStack(const Locator *locator) = 0;
  virtual void popLocatorStack() = 0;

  /// Frees what only speeds up building a stylesheet, once one is complete; later
  /// stylesheets built with this context are still built right, only without it.
  virtual void releaseConstructionCaches() {}

  /// Reports an XSLT error with the text of `code` at `locator`, and throws.
  [[noreturn]] void error(KestroMessages::Codes code, const Locator *locator,
                          const KestroDOMString *text1 = nullptr,
                          const KestroDOMString *text2 = nullptr,
                          const KestroDOMString *text3 = nullptr);
  [[noreturn]] void error(KestroMessages::Codes code, const Locator *locator, const char16_t *text1,
                          const char16_t *text2 = nullptr, const char16_t *text3 = nullptr);
  void warn(KestroMessages::Codes code, const Locator *locator,
            const KestroDOMString *text1 = nullptr, const KestroDOMString *text2 = nullptr);

  /// The namespace scope elements made now are written in; the reader sets it before
  /// it makes an element, so that the element's attributes and expressions resolve
  /// their prefixes in the right scope while the element is constructed.
  const NamespacesHandler *getCurrentNamespacesHandler() const { return m_currentNamespaces; }
  void setCurrentNamespacesHandler(const NamespacesHandler *scope) { m_currentNamespaces = scope; }

private:
  const NamespacesHandler *m_currentNamespaces = nullptr;
};

} // namespace kestro
