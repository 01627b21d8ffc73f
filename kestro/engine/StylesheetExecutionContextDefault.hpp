// The execution context of a transform.
#pragma once

#include "kestro/engine/CountersTable.hpp"
#include "kestro/engine/KeyTables.hpp"
#include "kestro/engine/SourceDocumentCache.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/VariablesStack.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestro {

class DOMSupport;
class FormatNumberFunctor;
class KestroDecimalFormatter;
class ElemTemplateElement;
class Function;
class XPathEnvSupport;

/// The one StylesheetExecutionContext. It lives as long as the facade's transformer
/// and is bound to the per-transform engine, environment support, DOM support and
/// value factory around each transform; reset() after a transform drops every
/// per-run state (bindings, stacks, fragments) and keeps the settings (indent, URL
/// escaping, META tag, depth limit).
///
/// The XPath side (current node, context node lists, scratch strings and lists,
/// documents and extension functions) is delegated to an embedded
/// XPathExecutionContextDefault; variables, keys and whitespace stripping are the
/// transform's.
///
/// Native stack: templates recurse on the native stack, so at the start of a
/// transform the context learns where the calling thread's stack ends, and every
/// template call checks the depth limit and the headroom left, failing with a clear
/// error before the stack runs out.
class StylesheetExecutionContextDefault : public StylesheetExecutionContext {
public:
  enum eEscapeURLs { eEscapeURLsDefault = 0, eEscapeURLsNo = 1, eEscapeURLsYes = 2 };
  enum eOmitMETATag { eOmitMETATagDefault = 0, eOmitMETATagNo = 1, eOmitMETATagYes = 2 };

  /// The template nesting depth allowed when the host sets none.
  static constexpr std::size_t s_defaultMaxTemplateDepth = 1000000;
  /// The native stack kept free below the deepest template call, in bytes.
  static constexpr std::size_t s_stackReserve = 128 * 1024;

  StylesheetExecutionContextDefault(MemoryManager &manager, XSLTEngineImpl *engine,
                                    XPathEnvSupport *envSupport, DOMSupport *domSupport,
                                    XObjectFactory *xobjectFactory,
                                    KestroNode *contextNode = nullptr,
                                    const NodeRefListBase *contextNodeList = nullptr,
                                    const PrefixResolver *prefixResolver = nullptr);
  explicit StylesheetExecutionContextDefault(MemoryManager &manager = KestroMemMgrs::getDefault(),
                                             KestroNode *contextNode = nullptr,
                                             const NodeRefListBase *contextNodeList = nullptr,
                                             const PrefixResolver *prefixResolver = nullptr);
  ~StylesheetExecutionContextDefault() override;

  static StylesheetExecutionContextDefault *create(MemoryManager &manager,
                                                   KestroNode *contextNode = nullptr,
                                                   const NodeRefListBase *contextNodeList = nullptr,
                                                   const PrefixResolver *prefixResolver = nullptr);
  static void destroy(StylesheetExecutionContextDefault *context) noexcept;

  // --- binding ------------------------------------------------------------------------------
  void setXPathEnvSupport(XPathEnvSupport *envSupport);
  void setDOMSupport(DOMSupport *domSupport);
  void setXObjectFactory(XObjectFactory *factory);
  void setXSLTProcessor(XSLTEngineImpl *engine) { m_engine = engine; }

  // --- settings ---------------------------------------------------------------------------------
  /// The set amount; without one, the engine's parser liaison's, and -1 when no engine
  /// is bound.
  int getIndent() const;
  void setIndent(int indent) { m_indent = indent; }
  eEscapeURLs getEscapeURLs() const { return m_escapeURLs; }
  void setEscapeURLs(eEscapeURLs value);
  eOmitMETATag getOmitMETATag() const { return m_omitMETATag; }
  void setOmitMETATag(eOmitMETATag value);
  bool getUsePerInstanceDocumentFactory() const { return m_usePerInstanceDocumentFactory; }
  void setUsePerInstanceDocumentFactory(bool value) { m_usePerInstanceDocumentFactory = value; }
  std::size_t getMaxTemplateDepth() const { return m_maxTemplateDepth; }
  /// 0 restores the default.
  void setMaxTemplateDepth(std::size_t depth) {
    m_maxTemplateDepth = depth == 0 ? s_defaultMaxTemplateDepth : depth;
  }
  /// The steps of work one transform may take (0: no limit, the default): each
  /// template body or instruction content run is one, and so is each node a copy
  /// writes. A template that calls itself twice runs 2^n times while never nesting
  /// deeper than n, and a fragment copied twice into itself doubles with each call;
  /// no depth limit stops either, this one does.
  std::size_t getMaxSteps() const { return m_maxSteps; }
  void setMaxSteps(std::size_t count) { m_maxSteps = count; }

  /// The environment variables system-property may read (replacing earlier ones).
  void setAllowedEnvironmentProperties(const std::vector<KestroDOMString> &names) {
    m_allowedEnvironmentProperties = names;
  }
  bool isEnvironmentPropertyAllowed(const KestroDOMString &name) const override;

  void beginTransform() override;
  void endTransform() override;
  void pushTopLevelVariables(const StylesheetRoot &root) override;
  int getIndentAmount() const override { return getIndent(); }
  bool getEscapeURLsSetting(bool stylesheetValue) const override;
  bool getOmitMETATagSetting(bool stylesheetValue) const override;

  /// format-number's formatting: the library's own decimal formatter until a host
  /// installs another (not owned) or none (null: NaN and the infinities by the
  /// symbols, other numbers in the XPath form with a warning). Both answer the host
  /// functor that was installed before (null for the library's own).
  const FormatNumberFunctor *installFormatNumberFunctor(const FormatNumberFunctor *functor);
  const FormatNumberFunctor *uninstallFormatNumberFunctor();

  // --- StylesheetExecutionContext ---------------------------------------------------------------
  XSLTEngineImpl *getXSLTEngine() const override { return m_engine; }
  const StylesheetRoot *getStylesheetRoot() const override { return m_stylesheetRoot; }
  void setStylesheetRoot(const StylesheetRoot *root) override;
  KestroNode *getRootDocument() const override { return m_rootDocument; }
  void setRootDocument(KestroNode *root) override {
    m_rootDocument = root;
    m_stripAnswers.clear();
  }

  [[noreturn]] void error(KestroMessages::Codes code, const ElemTemplateElement *element,
                          const KestroDOMString *text1 = nullptr,
                          const KestroDOMString *text2 = nullptr,
                          const Locator *locator = nullptr) override;
  void warn(KestroMessages::Codes code, const ElemTemplateElement *element,
            const KestroDOMString *text1 = nullptr,
            const KestroDOMString *text2 = nullptr) override;
  void message(const KestroDOMString &text, const ElemTemplateElement &element) override;

  const KestroQName *getCurrentMode() const override;
  void pushCurrentMode(const KestroQName *mode) override { m_modes.push_back(mode); }
  void popCurrentMode() override { m_modes.pop_back(); }
  const ElemTemplate *getCurrentTemplate() const override;
  void pushCurrentTemplate(const ElemTemplate *tmpl) override { m_templates.push_back(tmpl); }
  void popCurrentTemplate() override { m_templates.pop_back(); }

  void pushContextMarker() override { m_variables.pushContextMarker(); }
  void popContextMarker() override { m_variables.popContextMarker(); }
  void pushVariable(const KestroQName &name, const XObjectPtr &value,
                    const ElemTemplateElement *element) override {
    m_variables.pushVariable(name, value, element);
  }
  void pushParam(const KestroQName &name, const XObjectPtr &value) override {
    m_variables.pushParam(name, value);
  }
  XObjectPtr getParamVariable(const KestroQName &name) override {
    return m_variables.claimParam(name);
  }
  std::size_t getVariablesStackSize() const override { return m_variables.size(); }
  void popVariablesTo(std::size_t size) override { m_variables.popTo(size); }
  VariablesStack &getVariablesStack() { return m_variables; }

  void startElement(const KestroDOMString &name) override;
  void startElementWithLastingName(const KestroDOMString &name) override;
  void endElement(const KestroDOMString &name) override;
  void characters(const KestroDOMChar *text, KestroDOMString::size_type length) override;
  void charactersRaw(const KestroDOMChar *text, KestroDOMString::size_type length) override;
  void comment(const KestroDOMChar *text) override;
  void processingInstruction(const KestroDOMChar *target, const KestroDOMChar *data) override;
  void addResultAttribute(const KestroDOMString &name, const KestroDOMString &value) override;
  bool isElementPending() const override;
  const KestroDOMString *getResultNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString *getResultPrefixForNamespace(const KestroDOMString &uri) const override;
  bool isPendingResultPrefix(const KestroDOMString &prefix) const override;
  void getUniqueNamespaceValue(KestroDOMString &result) override;
  void copyNamespaceAttributes(const KestroNode &node) override;
  void cloneToResultTree(const KestroNode &node, const Locator *locator) override;
  void outputToResultTree(const XObject &value, const Locator *locator) override;
  void copyTextNode(const KestroNode &node) override;
  XObjectPtr createXResultTreeFrag(const ElemTemplateElement &element,
                                   KestroNode *contextNode) override;
  void childrenToString(const ElemTemplateElement &element, KestroDOMString &result) override;

  void enterTemplate(const ElemTemplateElement &tmpl) override;
  void leaveTemplate() override;
  void checkStackHeadroom(const ElemTemplateElement &element) override;
  void pushOnElementRecursionStack(const ElemTemplateElement &element) override;
  void popElementRecursionStack() override;
  void fireTraceEvent(const ElemTemplateElement &element) override;
  bool hasTraceListeners() const override;
  void fireSelectEvent(const SelectionEvent &event) override;
  void fireGenerateEvent(const GenerateEvent &event) override;
  CountersTable &getCountersTable() override { return m_countersTable; }
  XObjectPtr selectNodes(const XPath &path, const ElemTemplateElement &element,
                         KestroNode *contextNode) override;

  // --- XPathExecutionContext ---------------------------------------------------------------------
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;
  bool shouldStripSourceNode(const KestroText &node) override;
  void reset() override;
  KestroNode *getCurrentNode() const override { return m_xpathContext.getCurrentNode(); }
  void pushCurrentNode(KestroNode *node) override { m_xpathContext.pushCurrentNode(node); }
  void popCurrentNode() override { m_xpathContext.popCurrentNode(); }
  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override;
  void pushContextNodeList(const NodeRefListBase &list) override {
    m_xpathContext.pushContextNodeList(list);
  }
  void popContextNodeList() override { m_xpathContext.popContextNodeList(); }
  const NodeRefListBase &getContextNodeList() const override;
  size_type getContextNodeListLength() const override;
  size_type getContextNodeListPosition(const KestroNode &node) const override;
  bool elementAvailable(const KestroDOMString &qname, const Locator *locator) const override;
  bool elementAvailable(const KestroQName &name) const override;
  bool functionAvailable(const KestroDOMString &qname, const Locator *locator) const override;
  bool functionAvailable(const KestroQName &name) const override;
  XObjectPtr extFunction(const KestroDOMString &theNamespace, const KestroDOMString &functionName,
                         KestroNode *context, const XObjectArgVectorType &args,
                         const Locator *locator) override;
  KestroDocument *parseXML(MemoryManager &manager, const KestroDOMString &urlString,
                           const KestroDOMString &base,
                           ErrorHandler *errorHandler = nullptr) const override;
  MutableNodeRefList *borrowMutableNodeRefList() override;
  bool returnMutableNodeRefList(MutableNodeRefList *list) override;
  KestroDOMString &getCachedString() override;
  bool releaseCachedString(KestroDOMString &text) override;
  MutableNodeRefList *createMutableNodeRefList(MemoryManager &manager) const override;
  void getNodeSetByKey(KestroNode *context, const KestroQName &qname, const KestroDOMString &ref,
                       const Locator *locator, MutableNodeRefList &nodeList) override;
  void getNodeSetByKey(KestroNode *context, const KestroDOMString &name, const KestroDOMString &ref,
                       const Locator *locator, MutableNodeRefList &nodeList) override;
  XObjectPtr getVariable(const KestroQName &name, const Locator *locator = nullptr) override;
  const PrefixResolver *getPrefixResolver() const override;
  void setPrefixResolver(const PrefixResolver *resolver) override;
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override;
  const KestroDOMString &findURIFromDoc(const KestroDocument *document) const override;
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                              const KestroDocument &document) const override;
  KestroDocument *getSourceDocument(const KestroDOMString &uri) const override;
  void setSourceDocument(const KestroDOMString &uri, KestroDocument *document) override;
  void formatNumber(double number, const KestroDOMString &pattern,
                    const KestroDOMString &decimalFormatName, KestroDOMString &result,
                    const KestroNode *context = nullptr, const Locator *locator = nullptr) override;
  void formatNumber(double number, const KestroDOMString &pattern, KestroDOMString &result,
                    const KestroNode *context = nullptr, const Locator *locator = nullptr) override;

  // --- further result documents ------------------------------------------------------------
  /// Where the main result goes (a path or a file: URL): further result documents
  /// (exsl:document) resolve their names against it. Empty, the default: the current
  /// directory, as when the main result goes to a stream.
  const KestroDOMString &getOutputBase() const { return m_outputBase; }
  void setOutputBase(const KestroDOMString &location) { m_outputBase = location; }
  /// The directory further result documents must stay inside (with what lies below
  /// it). Empty, the default: the directory of the output base.
  const KestroDOMString &getOutputDirectoryLimit() const { return m_outputDirectoryLimit; }
  void setOutputDirectoryLimit(const KestroDOMString &directory) {
    m_outputDirectoryLimit = directory;
  }
  /// Records that this transform writes the further result document at `path`; false
  /// when it already did (one file, one document per transform).
  bool claimFurtherResult(const KestroDOMString &path) {
    return m_furtherResults.emplace(path.c_str(), path.length()).second;
  }

private:
  const Function *findStylesheetFunction(const KestroDOMString &theNamespace,
                                         const KestroDOMString &functionName) const;
  XObjectPtr evaluateGlobal(VariablesStack::GlobalEntry &entry, const KestroQName &name,
                            const Locator *locator);
  [[noreturn]] void noEngine() const;
  [[gnu::cold]] void tooManySteps(const ElemTemplateElement *element,
                                  const KestroDOMString &name, const Locator *locator);
  /// The reports of enterTemplate and checkStackHeadroom, kept out of their paths.
  [[gnu::cold, gnu::noinline]] void tooDeep(const ElemTemplateElement &tmpl);
  [[gnu::cold, gnu::noinline]] void stackExhausted(const ElemTemplateElement &element);
  void chargeCopy(const XObject &value, const Locator *locator);
  void doFormatNumber(double number, const KestroDOMString &pattern,
                      const KestroDecimalFormatSymbols *symbols, KestroDOMString &result,
                      const KestroNode *context, const Locator *locator);

  XPathExecutionContextDefault m_xpathContext;
  XSLTEngineImpl *m_engine = nullptr;
  const StylesheetRoot *m_stylesheetRoot = nullptr;
  KestroNode *m_rootDocument = nullptr;
  VariablesStack m_variables;
  std::vector<const KestroQName *> m_modes;
  std::vector<const ElemTemplate *> m_templates;
  std::vector<const ElemTemplateElement *> m_elementRecursionStack;
  /// The same elements, for a lookup that does not grow with the depth.
  std::unordered_set<const ElemTemplateElement *> m_elementsRunning;
  std::size_t m_templateDepth = 0;
  std::size_t m_maxTemplateDepth = s_defaultMaxTemplateDepth;
  std::size_t m_maxSteps = 0;
  std::size_t m_stepsLeft = std::numeric_limits<std::size_t>::max();
  const char *m_stackLimit = nullptr;
  int m_indent = -1;
  eEscapeURLs m_escapeURLs = eEscapeURLsDefault;
  eOmitMETATag m_omitMETATag = eOmitMETATagDefault;
  bool m_usePerInstanceDocumentFactory = false;
  std::vector<KestroDOMString> m_allowedEnvironmentProperties;
  std::unique_ptr<KestroDecimalFormatter> m_defaultFormatter;
  const FormatNumberFunctor *m_hostFormatter = nullptr;
  bool m_useDefaultFormatter = true;
  KestroDOMString m_emptyString;
  KeyTables m_keyTables;
  CountersTable m_countersTable;
  /// Whether each whitespace text node of the source document is stripped, as answered,
  /// by the node's index in its document: 0 not asked yet, 1 kept, 2 stripped.
  std::vector<std::uint8_t> m_stripAnswers;
  /// What document() loaded in this transform, by absolute URL.
  SourceDocumentCache m_loadedDocuments{getMemoryManager()};
  KestroDOMString m_outputBase;
  KestroDOMString m_outputDirectoryLimit;
  std::unordered_set<std::u16string> m_furtherResults;
};

} // namespace kestro
