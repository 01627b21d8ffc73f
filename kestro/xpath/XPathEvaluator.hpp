// Evaluating XPath expressions against documents without a stylesheet.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

class DOMSupport;
class KestroElement;
class KestroNode;
class NodeRefList;
class PrefixResolver;
class XObjectFactoryDefault;
class XPath;
class XPathConstructionContextDefault;
class XPathEnvSupportDefault;
class XPathExecutionContextDefault;
class XPathFactoryDefault;
class XPathInit;

/// Evaluates XPath 1.0 expressions, given as text or compiled beforehand, with a node
/// as the context node. Namespace bindings come from the declarations in scope at a
/// "namespace node" element (null: only `xml`) or from a prefix resolver. Document
/// order comes from the caller's DOMSupport.
///
/// Lifetimes: a value returned by evaluate() lives until the next evaluate,
/// selectSingleNode or selectNodeList call on the same evaluator (each call starts by
/// recycling every value of the previous one), so release it before that. Nodes
/// belong to their documents. Compiled expressions from createXPath live until
/// destroyXPath or the evaluator's end.
///
/// Errors are exceptions: XPathParserException for syntax, KestroXPathException for
/// evaluation errors (XPathExceptionFunctionNotAvailable for unknown extension
/// functions). After one the evaluator is usable again. One evaluator serves one
/// thread at a time; variables are not defined here (a reference to one is an error).
///
/// initialize() must run before the first evaluator is made, terminate() after the
/// last one is gone.
class XPathEvaluator {
public:
  static void initialize(MemoryManager &manager = KestroMemMgrs::getDefault());
  static void terminate();

  explicit XPathEvaluator(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~XPathEvaluator();

  XPathEvaluator(const XPathEvaluator &) = delete;
  XPathEvaluator &operator=(const XPathEvaluator &) = delete;

  // --- values -------------------------------------------------------------------------

  XObjectPtr evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                      const KestroDOMChar *expression,
                      const KestroElement *namespaceNode = nullptr);
  XObjectPtr evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                      const KestroDOMChar *expression, const PrefixResolver &prefixResolver);
  XObjectPtr evaluate(DOMSupport &domSupport, KestroNode *contextNode, const XPath &xpath,
                      const KestroElement *namespaceNode = nullptr);
  XObjectPtr evaluate(DOMSupport &domSupport, KestroNode *contextNode, const XPath &xpath,
                      const PrefixResolver &prefixResolver);

  // --- the first node of a node-set (null when it is empty) ---------------------------

  KestroNode *selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                               const KestroDOMChar *expression,
                               const KestroElement *namespaceNode = nullptr);
  KestroNode *selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                               const KestroDOMChar *expression,
                               const PrefixResolver &prefixResolver);
  KestroNode *selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode, const XPath &xpath,
                               const KestroElement *namespaceNode = nullptr);
  KestroNode *selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode, const XPath &xpath,
                               const PrefixResolver &prefixResolver);

  // --- the nodes of a node-set, copied into `result` ----------------------------------

  NodeRefList &selectNodeList(NodeRefList &result, DOMSupport &domSupport, KestroNode *contextNode,
                              const KestroDOMChar *expression,
                              const KestroElement *namespaceNode = nullptr);
  NodeRefList &selectNodeList(NodeRefList &result, DOMSupport &domSupport, KestroNode *contextNode,
                              const KestroDOMChar *expression,
                              const PrefixResolver &prefixResolver);
  NodeRefList &selectNodeList(NodeRefList &result, DOMSupport &domSupport, KestroNode *contextNode,
                              const XPath &xpath, const KestroElement *namespaceNode = nullptr);
  NodeRefList &selectNodeList(NodeRefList &result, DOMSupport &domSupport, KestroNode *contextNode,
                              const XPath &xpath, const PrefixResolver &prefixResolver);

  // --- compiled expressions -----------------------------------------------------------

  /// Compiles with no namespace bindings besides `xml`.
  XPath *createXPath(const KestroDOMChar *expression);
  /// Compiles with the bindings in scope at `namespaceNode`.
  XPath *createXPath(const KestroDOMChar *expression, DOMSupport &domSupport,
                     const KestroElement *namespaceNode);
  XPath *createXPath(const KestroDOMChar *expression, const PrefixResolver &prefixResolver);

  /// Destroys an expression made by createXPath; false for any other.
  bool destroyXPath(XPath *xpath);

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

private:
  XObjectPtr evaluateText(DOMSupport &domSupport, KestroNode *contextNode,
                          const KestroDOMChar *expression, const PrefixResolver &prefixResolver,
                          XPathEnvSupportDefault &envSupport);
  XObjectPtr evaluateCompiled(DOMSupport &domSupport, KestroNode *contextNode, const XPath &xpath,
                              const PrefixResolver &prefixResolver,
                              XPathEnvSupportDefault &envSupport);

  MemoryManager &m_memoryManager;
  XObjectFactoryDefault *m_xobjectFactory;
  XPathFactoryDefault *m_xpathFactory;
  XPathConstructionContextDefault *m_constructionContext;
  XPathExecutionContextDefault *m_executionContext;

  static XPathInit *s_xpathInit;
  static MemoryManager *s_initMemoryManager;
};

} // namespace kestro
