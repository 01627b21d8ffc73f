// The processor: drives a transform and turns instruction output into result events.
#pragma once

#include "kestro/dom/KestroNamespacesStack.hpp"
#include "kestro/engine/GenerateEvent.hpp"
#include "kestro/engine/ResultAttributeList.hpp"
#include "kestro/engine/TopLevelArg.hpp"
#include "kestro/engine/XSLTProcessor.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/foundation/ProblemListenerDefault.hpp"
#include "kestro/xpath/PrefixResolver.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tovra {
class Locator;
}

namespace kestro {

class DOMSupport;
class ElemTemplateElement;
class KestroDocumentFragment;
class NodeRefListBase;
class SelectionEvent;
class TracerEvent;
class ProblemListener;
class XObject;
class XObjectFactory;
class XPath;
class XPathConstructionContextDefault;
class XPathEnvSupport;
class XPathFactory;
class XPathProcessorImpl;

/// The processor of one transform, and the result-event layer between the
/// instructions and the FormatterListener that receives the result.
///
/// As the event layer it keeps the start tag of the current result element open
/// ("pending") while attributes and namespace declarations are added, sends
/// startDocument only when the first real output comes, keeps the namespace
/// declarations in scope in the result, sends text of cdata-section-elements as
/// CDATA, switches to HTML output for an `html` document element when the stylesheet
/// names no method, and copies source nodes into the result.
///
/// Lifetime: one engine serves one transform at a time (the facade makes one per
/// call). The supports, factories and parser liaison are borrowed. As a prefix
/// resolver it answers from the namespaces in scope in the result.
class XSLTEngineImpl : public XSLTProcessor, public PrefixResolver {
public:
  using Locator = tovra::Locator;
  using ParamMapType = std::map<std::u16string, std::pair<KestroDOMString, XObjectPtr>>;
  using TopLevelArgVectorType = std::vector<TopLevelArg>;

  XSLTEngineImpl(MemoryManager &manager, XMLParserLiaison &parserLiaison,
                 XPathEnvSupport &envSupport, DOMSupport &domSupport,
                 XObjectFactory &xobjectFactory, XPathFactory &xpathFactory);
  ~XSLTEngineImpl() override;

  XSLTEngineImpl(const XSLTEngineImpl &) = delete;
  XSLTEngineImpl &operator=(const XSLTEngineImpl &) = delete;

  /// The engine's static texts and the XSLT functions in the core function table.
  static void initialize(MemoryManager &manager);
  static void terminate();
  /// The XSLT functions of this engine, into and out of the core function table.
  static void installFunctions(MemoryManager &manager);
  static void uninstallFunctions();

  // --- ProblemListenerBase ------------------------------------------------------------
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  // --- XSLTProcessor ---------------------------------------------------------------------
  void process(const XSLTInputSource &sourceInput, XSLTResultTarget &resultTarget,
               StylesheetExecutionContext &executionContext) override;
  void process(const XSLTInputSource &sourceInput, const XSLTInputSource &stylesheetInput,
               XSLTResultTarget &resultTarget, StylesheetConstructionContext &constructionContext,
               StylesheetExecutionContext &executionContext) override;
  StylesheetRoot *processStylesheet(const KestroDOMString &uri,
                                    StylesheetConstructionContext &constructionContext) override;
  StylesheetRoot *processStylesheet(const XSLTInputSource &stylesheetInput,
                                    StylesheetConstructionContext &constructionContext) override;
  void reset() override;
  KestroNode *getSourceTreeFromInput(const XSLTInputSource &inputSource) override;
  const StylesheetRoot *getStylesheetRoot() const override { return m_stylesheetRoot; }
  void setStylesheetRoot(const StylesheetRoot *root) override { m_stylesheetRoot = root; }
  void setExecutionContext(StylesheetExecutionContext *context) override {
    m_executionContext = context;
  }
  void resolveTopLevelParams(StylesheetExecutionContext &executionContext) override;
  XMLParserLiaison &getXMLParserLiaison() const override { return m_parserLiaison; }
  void getUniqueNamespaceValue(KestroDOMString &result) override;
  void setStylesheetParam(const KestroDOMString &name, const KestroDOMString &expression) override;
  void setStylesheetParam(const KestroDOMString &name, XObjectPtr value) override;
  void clearStylesheetParams() override { m_stylesheetParams.clear(); }
  FormatterListener *getFormatterListener() const override;
  void setFormatterListener(FormatterListener *listener) override;
  std::size_t getTraceListeners() const override { return m_traceListeners.size(); }
  /// Whether any trace listener is registered, asked without a virtual call.
  bool isTracing() const { return m_tracing; }
  void addTraceListener(TraceListener *listener) override;
  void removeTraceListener(TraceListener *listener) override;
  bool getTraceSelects() const override { return m_traceSelects; }
  /// Each fire operation tells every trace listener, in the order added.
  void fireTraceEvent(const TracerEvent &event) const;
  void fireSelectEvent(const SelectionEvent &event) const;
  void fireGenerateEvent(const GenerateEvent &event) const;
  /// Writes one line about a selection to the diagnostics writer, when there is one.
  void traceSelect(StylesheetExecutionContext &executionContext,
                   const ElemTemplateElement &element, const NodeRefListBase &nodeList,
                   const XPath *xpath) const;
  void setTraceSelects(bool value) override { m_traceSelects = value; }
  void setQuietConflictWarnings(bool value) override { m_quietConflictWarnings = value; }
  bool getQuietConflictWarnings() const { return m_quietConflictWarnings; }
  void setDiagnosticsOutput(PrintWriter *writer) override;

  // --- PrefixResolver ----------------------------------------------------------------------
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &getURI() const override;

  // --- problems ------------------------------------------------------------------------------
  ProblemListener *getProblemListener() const { return m_problemListener; }
  void setProblemListener(ProblemListener *listener);
  /// Reports an XSLT error with the message of `code` and throws.
  [[noreturn]] void error(KestroMessages::Codes code, const KestroDOMString *text1 = nullptr,
                          const Locator *locator = nullptr, const KestroNode *node = nullptr);
  void warn(KestroMessages::Codes code, const KestroDOMString *text1 = nullptr,
            const Locator *locator = nullptr, const KestroNode *node = nullptr);
  void pushLocatorOnStack(const Locator *locator) { m_locatorStack.push_back(locator); }
  void popLocatorStack() {
    if (!m_locatorStack.empty()) {
      m_locatorStack.pop_back();
    }
  }
  const Locator *getLocatorFromStack() const {
    return m_locatorStack.empty() ? nullptr : m_locatorStack.back();
  }

  // --- output contexts ---------------------------------------------------------------------
  void pushOutputContext(FormatterListener *listener);
  void popOutputContext();
  std::size_t getOutputContextDepth() const { return m_outputDepth; }

  // --- result events -------------------------------------------------------------------------
  void startDocument();
  void endDocument();
  void startElement(const KestroDOMString &name);
  /// For a name that outlives the pending start tag (a stylesheet's literal name, a
  /// source node's name while the node is copied): kept by reference, not copied.
  void startElementWithLastingName(const KestroDOMString &name);
  void endElement(const KestroDOMString &name);
  bool isElementPending() const;
  const KestroDOMString &getPendingElementName() const;
  const ResultAttributeList &getPendingAttributes() const;
  // Every result event flushes first, and most find nothing pending: that test is in line.
  void flushPending() {
    const OutputContext &context = top();
    if (context.m_hasPendingStartDocument || context.m_pendingName != nullptr) {
      flushPendingEvents();
    }
  }
  /// Sets the must-flush flag, then flushes.
  void doFlushPending() {
    OutputContext &context = top();
    context.m_mustFlushPendingStartDocument = true;
    if (context.m_hasPendingStartDocument || context.m_pendingName != nullptr) {
      flushPendingEvents();
    }
  }

  void addResultAttribute(const KestroDOMString &name, const KestroDOMString &value, bool isCopy,
                          const Locator *locator = nullptr);
  void addResultAttribute(const KestroDOMString &name, const KestroDOMChar *value,
                          KestroDOMString::size_type length, bool isCopy,
                          const Locator *locator = nullptr);
  void addResultNamespaceDecl(const KestroDOMString &prefix, const KestroDOMString &uri);
  const KestroDOMString *getResultNamespaceForPrefix(const KestroDOMString &prefix) const;
  const KestroDOMString *getResultPrefixForNamespace(const KestroDOMString &uri) const;
  bool isPendingResultPrefix(const KestroDOMString &prefix) const;
  /// Declares on the pending element every namespace in scope at `node` (an element),
  /// inner declarations winning over outer ones.
  void copyNamespaceAttributes(const KestroNode &node);

  void characters(const KestroDOMChar *text, KestroDOMString::size_type length);
  void characters(const KestroDOMString &text) { characters(text.c_str(), text.length()); }
  void charactersRaw(const KestroDOMChar *text, KestroDOMString::size_type length);
  void cdata(const KestroDOMChar *text, KestroDOMString::size_type length);
  void comment(const KestroDOMChar *text);
  void processingInstruction(const KestroDOMChar *target, const KestroDOMChar *data);
  void entityReference(const KestroDOMChar *name);

  /// Copies one node (not its children): elements start (with their attributes and
  /// namespaces when asked), attributes join the pending element, text is written.
  void cloneToResultTree(const KestroNode &node, bool ignoreStripping, bool withAttributes,
                         bool textOnly, const Locator *locator);
  /// The text node after `node` when `node` marks it as text to be written unescaped.
  static const KestroNode *rawTextAfterMarker(const KestroNode &node);
  /// Copies a node with its whole subtree (xsl:copy-of of a node).
  void cloneSubtreeToResultTree(const KestroNode &node, bool ignoreStripping, bool textOnly,
                                const Locator *locator);
  /// xsl:copy-of of a value: node-sets node by node with their subtrees and
  /// attributes, fragments child by child, other values as text.
  void outputToResultTree(const XObject &value, bool textOnly, const Locator *locator);
  void outputResultTreeFragment(const KestroDocumentFragment &fragment, bool textOnly,
                                const Locator *locator);

  // --- expressions -----------------------------------------------------------------------------
  XPathFactory &getXPathFactory() const { return m_xpathFactory; }
  XPathEnvSupport &getXPathEnvSupport() const { return m_envSupport; }
  DOMSupport &getDOMSupport() const { return m_domSupport; }
  XObjectFactory &getXObjectFactory() const { return m_xobjectFactory; }
  MemoryManager &getMemoryManager() const { return m_memoryManager; }
  /// Compiles a match pattern given as text; give it back with returnXPath.
  XPath *createMatchPattern(const KestroDOMString &text, const PrefixResolver &resolver);
  void returnXPath(const XPath *path);
  /// Compiles and evaluates `expression` at `contextNode`.
  XObjectPtr evalXPathStr(const KestroDOMString &expression, KestroNode *contextNode,
                          const PrefixResolver &resolver,
                          StylesheetExecutionContext &executionContext);

  const TopLevelArgVectorType &getTopLevelParams() const { return m_topLevelParams; }
  void clearTopLevelParams() { m_topLevelParams.clear(); }

  bool hasCDATASectionElements() const { return m_hasCDATASectionElements; }

  static const KestroDOMString &getXSLNameSpaceURL();
  static const KestroDOMString &getKestroXSLNameSpaceURL();

private:
  struct OutputContext {
    explicit OutputContext(FormatterListener *listener, MemoryManager &manager)
        : m_flistener(listener), m_pendingAttributes(manager), m_pendingElementName(manager),
          m_namespaces(manager) {}
    FormatterListener *m_flistener;
    ResultAttributeList m_pendingAttributes;
    // The pending start tag's name: null when none is pending, else the caller's lasting
    // string or m_pendingElementName holding a copy.
    const KestroDOMString *m_pendingName = nullptr;
    KestroDOMString m_pendingElementName;
    bool m_hasPendingStartDocument = false;
    bool m_mustFlushPendingStartDocument = false;
    /// The namespaces in scope in this result (each fragment has its own).
    KestroNamespacesStack m_namespaces;

    /// Makes the context as new, for `listener`, keeping what it has allocated.
    void reuse(FormatterListener *listener) {
      m_flistener = listener;
      m_pendingAttributes.clear();
      m_pendingName = nullptr;
      m_pendingElementName.clear();
      m_hasPendingStartDocument = false;
      m_mustFlushPendingStartDocument = false;
      m_namespaces.clear();
    }
  };

  OutputContext &top() { return *m_outputContexts[m_outputDepth - 1]; }
  const OutputContext &top() const { return *m_outputContexts[m_outputDepth - 1]; }
  void switchToHTMLIfNeeded();
  /// The pending start of the document and of an element, as far as they are due.
  void flushPendingEvents();
  // Generate events, built out of line so that without listeners the result events
  // pay only the test of m_tracing.
  /// Whether events now go to the transform's result, not into a result tree
  /// fragment or collected text (those are not reported as generated).
  bool writesTheResult() const { return m_outputDepth == 1; }
  /// characters() with listeners: the text goes out, then its event.
  [[gnu::cold, gnu::noinline]] void tracedCharacters(FormatterListener &listener,
                                                     const KestroDOMChar *text,
                                                     KestroDOMString::size_type length);
  /// Text sent as characters, or as a CDATA section.
  [[gnu::cold, gnu::noinline]] void fireCharactersEvent(const KestroDOMChar *text,
                                                        KestroDOMString::size_type length,
                                                        bool isCDATA) const;
  [[gnu::cold, gnu::noinline]] void fireResultEvent(GenerateEvent::EventType type) const;
  [[gnu::cold, gnu::noinline]] void fireResultEvent(GenerateEvent::EventType type,
                                                    const KestroDOMString &name,
                                                    const ResultAttributeList &attributes) const;
  /// A processing instruction (target and data), a comment or an entity reference
  /// (data only, no name).
  [[gnu::cold, gnu::noinline]] void fireResultEvent(GenerateEvent::EventType type,
                                                    const KestroDOMChar *name,
                                                    const KestroDOMChar *data) const;
  bool isCDataResultElem(const KestroDOMString &name);
  void checkDefaultNamespace(const KestroNode &element);
  KestroNode *findStylesheetPI(KestroNode &sourceTree, KestroDOMString &href) const;
  StylesheetRoot *getStylesheetFromPIURL(const KestroDOMString &href, KestroNode &sourceTree,
                                         const KestroDOMString &base,
                                         StylesheetConstructionContext &constructionContext);
  void prepareAndRun(KestroNode &sourceTree, XSLTResultTarget &resultTarget,
                     StylesheetExecutionContext &executionContext);

  MemoryManager &m_memoryManager;
  XMLParserLiaison &m_parserLiaison;
  XPathEnvSupport &m_envSupport;
  DOMSupport &m_domSupport;
  XObjectFactory &m_xobjectFactory;
  XPathFactory &m_xpathFactory;
  std::unique_ptr<XPathProcessorImpl> m_xpathProcessor;
  std::unique_ptr<XPathConstructionContextDefault> m_xpathConstructionContext;
  ProblemListenerDefault m_defaultProblemListener;
  ProblemListener *m_problemListener;
  const StylesheetRoot *m_stylesheetRoot = nullptr;
  bool m_traceSelects = false;
  bool m_quietConflictWarnings = true;
  PrintWriter *m_diagnosticsPrintWriter = nullptr;
  std::vector<TraceListener *> m_traceListeners;
  /// Whether there are trace listeners: the one test the result events make.
  bool m_tracing = false;
  unsigned long m_uniqueNSValue = 0;
  ParamMapType m_stylesheetParams;
  TopLevelArgVectorType m_topLevelParams;
  StylesheetExecutionContext *m_executionContext = nullptr;
  /// The contexts in use are the first m_outputDepth; the rest were popped and wait to
  /// be used again (every fragment and collected text pushes one).
  std::vector<std::unique_ptr<OutputContext>> m_outputContexts;
  std::size_t m_outputDepth = 1;
  KestroNamespacesStack m_resultNamespaces;
  std::unique_ptr<FormatterListener> m_htmlListener;
  std::vector<bool> m_cdataStack;
  bool m_hasCDATASectionElements = false;
  bool m_htmlSwitchDone = false;
  std::vector<const Locator *> m_locatorStack;
  /// Scratch of copyNamespaceAttributes: the declaration names seen on the way up.
  std::vector<const KestroDOMString *> m_visitedNames;
  /// The document being transformed, alive and unchanged until the transform ends; only
  /// its elements' inherited declarations are remembered (a freed result tree
  /// fragment's nodes could come back at a remembered address).
  const KestroNode *m_lastingDocument = nullptr;
  /// The declarations of an element of that document, its own and inherited, nearest
  /// first and without repeated names or xmlns:xml. Two are kept, so a parent and a
  /// grandparent whose children are copied in turn both stay.
  struct InheritedDeclarations {
    const KestroNode *of = nullptr;
    std::vector<const KestroNode *> declarations;
  };
  InheritedDeclarations m_inheritedDeclarations[2];
  std::size_t m_newestInheritedDeclarations = 0;
  std::vector<const KestroDOMString *> m_inheritedNames;
  /// The declarations of `element`, or null when it is not of the document being
  /// transformed.
  const InheritedDeclarations *inheritedDeclarations(const KestroNode &element);
  void forgetInheritedDeclarations();
  /// Adds one declaration attribute of an element being copied, unless a nearer one of
  /// the same name was seen or the result already has it in scope.
  void copyNamespaceDeclaration(const KestroNode &attribute);

  KestroDOMString m_emptyString;
  KestroDOMString m_namespacePrefix;
};

} // namespace kestro
