// The execution context of stand-alone XPath evaluation.
#pragma once

#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

class DOMSupport;
class KestroDecimalFormatSymbols;
class XPathEnvSupport;

/// Runs expressions outside any stylesheet. Documents, extension functions and problem
/// reports go to an XPathEnvSupport, document order and unparsed entities to a
/// DOMSupport; either may be detached (null), in which case the context answers from
/// the node model alone, finds no functions or documents, and still throws on errors.
///
/// There are no variables or keys here: a variable reference yields an unknown value,
/// and key() finds nothing. At the top level the context list is an empty list, so
/// position() and last() give 0 there.
///
/// Positions in the context list are looked up through a one-entry cache that also
/// probes the entry after the cached one, so asking for the positions of a list in
/// order costs constant time per node.
class XPathExecutionContextDefault : public XPathExecutionContext {
public:
  using CurrentNodeStackType = KestroVector<KestroNode *>;
  using ContextNodeListStackType = KestroVector<const NodeRefListBase *>;
  using NodeListCacheType = KestroVector<MutableNodeRefList *>;

  enum { eNodeListCacheListSize = 50 };

  XPathExecutionContextDefault(XPathEnvSupport &envSupport, DOMSupport &domSupport,
                               XObjectFactory &xobjectFactory, KestroNode *currentNode = nullptr,
                               const NodeRefListBase *contextNodeList = nullptr,
                               const PrefixResolver *prefixResolver = nullptr);
  explicit XPathExecutionContextDefault(MemoryManager &manager = KestroMemMgrs::getDefault(),
                                        KestroNode *currentNode = nullptr,
                                        const NodeRefListBase *contextNodeList = nullptr,
                                        const PrefixResolver *prefixResolver = nullptr);
  ~XPathExecutionContextDefault() override;

  /// A context in storage from `manager`, with nothing attached; destroy it with destroy().
  static XPathExecutionContextDefault *create(MemoryManager &manager,
                                              KestroNode *currentNode = nullptr,
                                              const NodeRefListBase *contextNodeList = nullptr,
                                              const PrefixResolver *prefixResolver = nullptr);
  static void destroy(XPathExecutionContextDefault *context) noexcept;

  // problem reporting
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  bool shouldStripSourceNode(const KestroText &node) override;

  void reset() override;

  // Every node a template is applied to is pushed and popped here: the stack keeps its
  // slots and counts its depth apart, so that a push within them is a store.
  KestroNode *getCurrentNode() const override { return m_currentNodeStack[m_currentNodeDepth - 1]; }
  void pushCurrentNode(KestroNode *node) override {
    if (m_currentNodeDepth == m_currentNodeStack.size()) {
      m_currentNodeStack.push_back(node);
    } else {
      m_currentNodeStack[m_currentNodeDepth] = node;
    }
    ++m_currentNodeDepth;
  }
  void popCurrentNode() override { --m_currentNodeDepth; }

  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override;

  // Once for every list templates are applied to: in line, with the vector's own quick
  // append.
  void pushContextNodeList(const NodeRefListBase &list) override {
    clearPositionCache();
    m_contextNodeListStack.emplace_back(&list);
  }
  void popContextNodeList() override {
    clearPositionCache();
    m_contextNodeListStack.pop_back();
  }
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

  /// Reports "The variable '{0}' is not defined." as an XPath error and throws it: this
  /// context defines no variables (a host that has some overrides this).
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

  /// Reports `message` as an XPath error and throws KestroXPathException.
  [[noreturn]] virtual void error(const KestroDOMString &message,
                                  const KestroNode *sourceNode = nullptr,
                                  const Locator *locator = nullptr) const;
  virtual void warn(const KestroDOMString &message, const KestroNode *sourceNode = nullptr,
                    const Locator *locator = nullptr) const;
  virtual void message(const KestroDOMString &message, const KestroNode *sourceNode = nullptr,
                       const Locator *locator = nullptr) const;

  XPathEnvSupport *getXPathEnvSupport() const { return m_xpathEnvSupport; }
  void setXPathEnvSupport(XPathEnvSupport *envSupport) { m_xpathEnvSupport = envSupport; }
  DOMSupport *getDOMSupport() const { return m_domSupport; }
  void setDOMSupport(DOMSupport *domSupport) { m_domSupport = domSupport; }
  void setXObjectFactory(XObjectFactory *factory) {
    XPathExecutionContext::setXObjectFactory(factory);
  }
  KestroQNameByValue &getScratchQName() const { return m_scratchQName; }

  /// The number of spare lists waiting to be lent (for tests and diagnostics).
  NodeListCacheType::size_type getNodeListCacheSize() const { return m_nodeListCache.size(); }

  /// The empty list that is the context list at the top level.
  static const NodeRefList s_dummyList;

protected:
  /// The number in the form format-number gives without a pattern engine: the special
  /// values take the symbols' texts when there are symbols, and every other number is
  /// written in the XPath number form, with a warning that patterns are not applied.
  virtual void doFormatNumber(double number, const KestroDOMString &pattern,
                              const KestroDecimalFormatSymbols *symbols, KestroDOMString &result,
                              const KestroNode *context, const Locator *locator);

private:
  void clearPositionCache() const {
    m_cachedPositionNode = nullptr;
    m_cachedPosition = 0;
  }

  XPathEnvSupport *m_xpathEnvSupport;
  DOMSupport *m_domSupport;
  CurrentNodeStackType m_currentNodeStack;
  CurrentNodeStackType::size_type m_currentNodeDepth = 0;
  ContextNodeListStackType m_contextNodeListStack;
  const PrefixResolver *m_prefixResolver;
  KestroDOMString m_currentPattern;
  NodeListCacheType m_nodeListCache;
  KestroDOMStringCache m_stringCache;
  mutable const KestroNode *m_cachedPositionNode;
  mutable size_type m_cachedPosition;
  mutable KestroQNameByValue m_scratchQName;
};

} // namespace kestro
