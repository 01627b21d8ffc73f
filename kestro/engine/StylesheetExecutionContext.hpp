// Everything an instruction asks of the running transformation.
#pragma once

#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace tovra {
class Locator;
}

namespace kestro {

class CountersTable;
class ElemTemplateElement;
class ElemTemplate;
class ElemVariable;
class FormatterListener;
class GenerateEvent;
class KestroDocumentFragment;
class KestroQName;
class SelectionEvent;
class StylesheetRoot;
class XObject;
class XPath;
class XSLTEngineImpl;

/// The interface through which every instruction element, template and XSLT function
/// reaches the running transformation; StylesheetExecutionContextDefault is its one
/// implementation. It is an XPath execution context as well, so expressions evaluated
/// during a transform see its current node, variables and functions.
///
/// Everything that changes while a stylesheet runs lives behind this interface, not
/// in the compiled stylesheet: the stylesheet root stays read-only and may serve any
/// number of transforms. Pushes made by an instruction are undone by it through the
/// scoped guards below, also when an exception passes.
class StylesheetExecutionContext : public XPathExecutionContext {
public:
  using Locator = tovra::Locator;

  explicit StylesheetExecutionContext(MemoryManager &manager, XObjectFactory *factory = nullptr)
      : XPathExecutionContext(manager, factory) {}
  ~StylesheetExecutionContext() override;

  // --- the transform ------------------------------------------------------------------------
  virtual XSLTEngineImpl *getXSLTEngine() const = 0;
  virtual const StylesheetRoot *getStylesheetRoot() const = 0;
  virtual void setStylesheetRoot(const StylesheetRoot *root) = 0;
  virtual KestroNode *getRootDocument() const = 0;
  virtual void setRootDocument(KestroNode *root) = 0;

  /// Reports an XSLT error located at `element` (or `locator`) and throws.
  [[noreturn]] virtual void error(KestroMessages::Codes code, const ElemTemplateElement *element,
                                  const KestroDOMString *text1 = nullptr,
                                  const KestroDOMString *text2 = nullptr,
                                  const Locator *locator = nullptr) = 0;
  virtual void warn(KestroMessages::Codes code, const ElemTemplateElement *element,
                    const KestroDOMString *text1 = nullptr,
                    const KestroDOMString *text2 = nullptr) = 0;
  /// An xsl:message text, reported with classification message.
  virtual void message(const KestroDOMString &text, const ElemTemplateElement &element) = 0;

  /// Called by the stylesheet root as a transform starts and ends: learns the native
  /// stack's bounds, and drops what the run left.
  virtual void beginTransform() = 0;
  virtual void endTransform() = 0;
  /// Files the stylesheet's globals (evaluated on first use) and the host's
  /// parameters.
  virtual void pushTopLevelVariables(const StylesheetRoot &root) = 0;
  /// The indent amount the host set, or -1.
  virtual int getIndentAmount() const = 0;
  /// The host's URL-escaping and META-tag choices for HTML output, or `stylesheetValue`
  /// when the host leaves it to the stylesheet.
  virtual bool getEscapeURLsSetting(bool stylesheetValue) const = 0;
  virtual bool getOmitMETATagSetting(bool stylesheetValue) const = 0;

  /// Whether system-property may read the environment variable `name` (the host
  /// allows names one by one; none by default).
  virtual bool isEnvironmentPropertyAllowed(const KestroDOMString &name) const = 0;

  // --- modes and templates ---------------------------------------------------------------------
  virtual const KestroQName *getCurrentMode() const = 0;
  virtual void pushCurrentMode(const KestroQName *mode) = 0;
  virtual void popCurrentMode() = 0;
  virtual const ElemTemplate *getCurrentTemplate() const = 0;
  virtual void pushCurrentTemplate(const ElemTemplate *tmpl) = 0;
  virtual void popCurrentTemplate() = 0;

  // --- variables and parameters ----------------------------------------------------------------
  /// Starts a new variable context (a called template sees only its own bindings
  /// and the globals).
  virtual void pushContextMarker() = 0;
  virtual void popContextMarker() = 0;
  virtual void pushVariable(const KestroQName &name, const XObjectPtr &value,
                            const ElemTemplateElement *element) = 0;
  /// Binds a parameter passed by the caller, inside the current context.
  virtual void pushParam(const KestroQName &name, const XObjectPtr &value) = 0;
  /// The value the caller passed for `name` in the current context (claiming it), or
  /// null.
  virtual XObjectPtr getParamVariable(const KestroQName &name) = 0;
  /// The size of the variables stack, to restore with popVariablesTo.
  virtual std::size_t getVariablesStackSize() const = 0;
  virtual void popVariablesTo(std::size_t size) = 0;

  // --- result events ---------------------------------------------------------------------------
  virtual void startElement(const KestroDOMString &name) = 0;
  /// The same for a name that stays put until the element's end (a stylesheet's own
  /// literal name), so it is used where it is rather than copied.
  virtual void startElementWithLastingName(const KestroDOMString &name) = 0;
  virtual void endElement(const KestroDOMString &name) = 0;
  virtual void characters(const KestroDOMChar *text, KestroDOMString::size_type length) = 0;
  virtual void charactersRaw(const KestroDOMChar *text, KestroDOMString::size_type length) = 0;
  virtual void comment(const KestroDOMChar *text) = 0;
  virtual void processingInstruction(const KestroDOMChar *target, const KestroDOMChar *data) = 0;
  virtual void addResultAttribute(const KestroDOMString &name, const KestroDOMString &value) = 0;
  virtual bool isElementPending() const = 0;
  virtual const KestroDOMString *getResultNamespaceForPrefix(const KestroDOMString &prefix) const = 0;
  virtual const KestroDOMString *getResultPrefixForNamespace(const KestroDOMString &uri) const = 0;
  virtual bool isPendingResultPrefix(const KestroDOMString &prefix) const = 0;
  virtual void getUniqueNamespaceValue(KestroDOMString &result) = 0;
  virtual void copyNamespaceAttributes(const KestroNode &node) = 0;
  /// xsl:copy of one node (no children).
  virtual void cloneToResultTree(const KestroNode &node, const Locator *locator) = 0;
  /// xsl:copy-of of a value.
  virtual void outputToResultTree(const XObject &value, const Locator *locator) = 0;
  /// Copies a text node (built-in text rule).
  virtual void copyTextNode(const KestroNode &node) = 0;

  /// Runs the children of `element` into a new result tree fragment, with
  /// `contextNode` current; the fragment has one owner, the value returned.
  virtual XObjectPtr createXResultTreeFrag(const ElemTemplateElement &element,
                                           KestroNode *contextNode) = 0;
  /// Runs the children of `element` and collects the text they write.
  virtual void childrenToString(const ElemTemplateElement &element, KestroDOMString &result) = 0;

  // --- guards against runaway recursion -------------------------------------------------------
  /// Called as a template starts: checks the depth limit and the native stack's
  /// headroom, and fails with an error naming the template and the depth.
  virtual void enterTemplate(const ElemTemplateElement &tmpl) = 0;
  virtual void leaveTemplate() = 0;
  /// Checks the native stack's headroom before a nested instruction runs.
  virtual void checkStackHeadroom(const ElemTemplateElement &element) = 0;
  virtual void pushOnElementRecursionStack(const ElemTemplateElement &element) = 0;
  virtual void popElementRecursionStack() = 0;

  virtual void fireTraceEvent(const ElemTemplateElement &element) = 0;
  virtual bool hasTraceListeners() const = 0;
  virtual void fireSelectEvent(const SelectionEvent &event) = 0;
  virtual void fireGenerateEvent(const GenerateEvent &event) = 0;

  /// The positions xsl:number has counted in this transform.
  virtual CountersTable &getCountersTable() = 0;

  /// Evaluates `path` at the current node into a node list (document order).
  virtual XObjectPtr selectNodes(const XPath &path, const ElemTemplateElement &element,
                                 KestroNode *contextNode) = 0;

  /// Pushes on construction, pops on destruction.
  class CurrentNodeScope {
  public:
    CurrentNodeScope(StylesheetExecutionContext &context, KestroNode *node) : m_context(context) {
      m_context.pushCurrentNode(node);
    }
    ~CurrentNodeScope() { m_context.popCurrentNode(); }
    CurrentNodeScope(const CurrentNodeScope &) = delete;
    CurrentNodeScope &operator=(const CurrentNodeScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  class ContextNodeListScope {
  public:
    ContextNodeListScope(StylesheetExecutionContext &context, const NodeRefListBase &list)
        : m_context(context) {
      m_context.pushContextNodeList(list);
    }
    ~ContextNodeListScope() { m_context.popContextNodeList(); }
    ContextNodeListScope(const ContextNodeListScope &) = delete;
    ContextNodeListScope &operator=(const ContextNodeListScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  class ContextMarkerScope {
  public:
    explicit ContextMarkerScope(StylesheetExecutionContext &context) : m_context(context) {
      m_context.pushContextMarker();
    }
    ~ContextMarkerScope() { m_context.popContextMarker(); }
    ContextMarkerScope(const ContextMarkerScope &) = delete;
    ContextMarkerScope &operator=(const ContextMarkerScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  /// Drops every binding made inside the scope.
  class VariablesScope {
  public:
    explicit VariablesScope(StylesheetExecutionContext &context)
        : m_context(context), m_size(context.getVariablesStackSize()) {}
    ~VariablesScope() { m_context.popVariablesTo(m_size); }
    VariablesScope(const VariablesScope &) = delete;
    VariablesScope &operator=(const VariablesScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
    std::size_t m_size;
  };

  class ModeScope {
  public:
    ModeScope(StylesheetExecutionContext &context, const KestroQName *mode) : m_context(context) {
      m_context.pushCurrentMode(mode);
    }
    ~ModeScope() { m_context.popCurrentMode(); }
    ModeScope(const ModeScope &) = delete;
    ModeScope &operator=(const ModeScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  class CurrentTemplateScope {
  public:
    CurrentTemplateScope(StylesheetExecutionContext &context, const ElemTemplate *tmpl)
        : m_context(context) {
      m_context.pushCurrentTemplate(tmpl);
    }
    ~CurrentTemplateScope() { m_context.popCurrentTemplate(); }
    CurrentTemplateScope(const CurrentTemplateScope &) = delete;
    CurrentTemplateScope &operator=(const CurrentTemplateScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  class TemplateDepthScope {
  public:
    TemplateDepthScope(StylesheetExecutionContext &context, const ElemTemplateElement &tmpl)
        : m_context(context) {
      m_context.enterTemplate(tmpl);
    }
    ~TemplateDepthScope() { m_context.leaveTemplate(); }
    TemplateDepthScope(const TemplateDepthScope &) = delete;
    TemplateDepthScope &operator=(const TemplateDepthScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };

  class ElementRecursionScope {
  public:
    ElementRecursionScope(StylesheetExecutionContext &context, const ElemTemplateElement &element)
        : m_context(context) {
      m_context.pushOnElementRecursionStack(element);
    }
    ~ElementRecursionScope() { m_context.popElementRecursionStack(); }
    ElementRecursionScope(const ElementRecursionScope &) = delete;
    ElementRecursionScope &operator=(const ElementRecursionScope &) = delete;

  private:
    StylesheetExecutionContext &m_context;
  };
};

} // namespace kestro
