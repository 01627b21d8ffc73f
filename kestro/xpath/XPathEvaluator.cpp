/*
 * Runs XPath expressions against DOM nodes, keeping one execution context and one value factory
 * per evaluator for reuse between calls. The evaluate overloads differ in how the expression and
 * the namespace bindings arrive: text is first compiled into a temporary expression, an element is
 * wrapped in a prefix resolver, and both routes meet in evaluateCompiled. The node selectors sit
 * on top of evaluate and take the nodes out of the value before it is dropped. Expressions from
 * createXPath instead belong to the expression factory and can be evaluated repeatedly until they
 * are destroyed.
 */
#include "kestro/xpath/XPathEvaluator.hpp"

#include "kestro/dom/DOMSupport.hpp"
#include "kestro/xpath/ElementPrefixResolverProxy.hpp"
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"

namespace kestro {

// Shared by all evaluators; a non-null pointer is what marks the library as initialized.
XPathInit *XPathEvaluator::s_xpathInit = nullptr;
MemoryManager *XPathEvaluator::s_initMemoryManager = nullptr;

namespace {

// Takes the environment, the value factory and the DOM support off the execution
// context on every way out of an evaluation, so the context never points at the
// call's local environment afterwards.
class AttachGuard {
public:
  // The context receives plain pointers, so all three helpers must outlive the guard. The
  // environment does, because it is a local of the public evaluate overload further up the call
  // stack.
  AttachGuard(XPathExecutionContextDefault &context, XPathEnvSupportDefault &envSupport,
              XObjectFactory &factory, DOMSupport &domSupport)
      : m_context(context) {
    m_context.setXPathEnvSupport(&envSupport);
    m_context.setXObjectFactory(&factory);
    m_context.setDOMSupport(&domSupport);
  }
  ~AttachGuard() {
    m_context.setXPathEnvSupport(nullptr);
    m_context.setXObjectFactory(nullptr);
    m_context.setDOMSupport(nullptr);
  }
  AttachGuard(const AttachGuard &) = delete;
  AttachGuard &operator=(const AttachGuard &) = delete;

private:
  XPathExecutionContextDefault &m_context;
};

// The result points at a node owned by its document, not by the value, so it stays usable after
// the value is released. The length check keeps item(0) from being asked of an empty set.
KestroNode *firstNode(const XObjectPtr &value) {
  const NodeRefListBase &nodes = value->nodeset();
  return nodes.getLength() == 0 ? nullptr : nodes.item(0);
}

} // namespace

// Calls are not counted: a second one returns at once and its manager is ignored, and a single
// terminate() undoes any number of them.
void XPathEvaluator::initialize(MemoryManager &manager) {
  if (s_xpathInit != nullptr) {
    return;
  }
  s_xpathInit = XPathInit::create(manager);
  s_initMemoryManager = &manager;
}

void XPathEvaluator::terminate() {
  XPathInit::destroy(s_xpathInit);
  // Clearing the pointer lets a later initialize() build the tables again instead of returning
  // early.
  s_xpathInit = nullptr;
  s_initMemoryManager = nullptr;
}

// The pointers start as null so that the handler can tell nothing apart and simply destroy all of
// them: if the third create throws, the construction context is still null while both factories
// are real. The destroy functions therefore have to accept null.
XPathEvaluator::XPathEvaluator(MemoryManager &manager)
    : m_memoryManager(manager), m_xobjectFactory(nullptr), m_xpathFactory(nullptr),
      m_constructionContext(nullptr), m_executionContext(nullptr) {
  try {
    m_xobjectFactory = XObjectFactoryDefault::create(manager, 10, 10, 10, 5);
    m_xpathFactory = XPathFactoryDefault::create(manager);
    m_constructionContext = XPathConstructionContextDefault::create(manager);
    m_executionContext = XPathExecutionContextDefault::create(manager);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the parts already
    // made are released here, in reverse order. The execution context is missing because it is
    // created last: if its creation fails, there is none to destroy.
    XPathConstructionContextDefault::destroy(m_constructionContext);
    XPathFactoryDefault::destroy(m_xpathFactory);
    XObjectFactoryDefault::destroy(m_xobjectFactory);
    throw;
  }
}

// Tears down in reverse order of construction. The execution context is detached and destroyed
// before the value factory it was using during evaluations.
XPathEvaluator::~XPathEvaluator() {
  m_executionContext->setXPathEnvSupport(nullptr);
  m_executionContext->setXObjectFactory(nullptr);
  m_executionContext->setDOMSupport(nullptr);
  XPathExecutionContextDefault::destroy(m_executionContext);
  XPathConstructionContextDefault::destroy(m_constructionContext);
  XPathFactoryDefault::destroy(m_xpathFactory);
  XObjectFactoryDefault::destroy(m_xobjectFactory);
}

// Common end of all evaluate overloads. It must not be re-entered on the same evaluator while
// execute() runs: the inner call would recycle the outer call's values, and its guard would leave
// the context detached for the rest of the outer evaluation.
XObjectPtr XPathEvaluator::evaluateCompiled(DOMSupport &domSupport, KestroNode *contextNode,
                                            const XPath &xpath,
                                            const PrefixResolver &prefixResolver,
                                            XPathEnvSupportDefault &envSupport) {
  // Every value of the previous call ends here.
  m_executionContext->reset();
  m_xobjectFactory->reset();
  // Attached only after both resets, and detached once the return value has been made or an
  // exception leaves execute().
  const AttachGuard guard(*m_executionContext, envSupport, *m_xobjectFactory, domSupport);
  return xpath.execute(contextNode, prefixResolver, *m_executionContext);
}

// Compiles before evaluateCompiled resets anything, so when the parser throws, the values of the
// previous call have not been recycled yet. The expression is a local outside the expression
// factory and does not count as an instance in destroyXPath.
XObjectPtr XPathEvaluator::evaluateText(DOMSupport &domSupport, KestroNode *contextNode,
                                        const KestroDOMChar *expression,
                                        const PrefixResolver &prefixResolver,
                                        XPathEnvSupportDefault &envSupport) {
  XPath xpath(m_memoryManager);
  XPathProcessorImpl processor(m_memoryManager);
  const XPathConstructionContext::GetCachedString text(*m_constructionContext);
  // The borrowed string is overwritten as a whole; a null expression is parsed as empty text.
  text.get().assign(expression == nullptr ? u"" : expression);
  processor.initXPath(xpath, *m_constructionContext, text.get(), prefixResolver, nullptr, true,
                      true);
  return evaluateCompiled(domSupport, contextNode, xpath, prefixResolver, envSupport);
}

XObjectPtr XPathEvaluator::evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                                    const KestroDOMChar *expression,
                                    const KestroElement *namespaceNode) {
  // Declared before the resolver, which keeps its address; locals are destroyed in reverse order,
  // so the environment outlives the resolver.
  XPathEnvSupportDefault envSupport(m_memoryManager);
  const ElementPrefixResolverProxy resolver(namespaceNode, &envSupport, m_memoryManager);
  return evaluateText(domSupport, contextNode, expression, resolver, envSupport);
}

XObjectPtr XPathEvaluator::evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                                    const KestroDOMChar *expression,
                                    const PrefixResolver &prefixResolver) {
  XPathEnvSupportDefault envSupport(m_memoryManager);
  return evaluateText(domSupport, contextNode, expression, prefixResolver, envSupport);
}

XObjectPtr XPathEvaluator::evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                                    const XPath &xpath, const KestroElement *namespaceNode) {
  XPathEnvSupportDefault envSupport(m_memoryManager);
  const ElementPrefixResolverProxy resolver(namespaceNode, &envSupport, m_memoryManager);
  return evaluateCompiled(domSupport, contextNode, xpath, resolver, envSupport);
}

XObjectPtr XPathEvaluator::evaluate(DOMSupport &domSupport, KestroNode *contextNode,
                                    const XPath &xpath, const PrefixResolver &prefixResolver) {
  XPathEnvSupportDefault envSupport(m_memoryManager);
  return evaluateCompiled(domSupport, contextNode, xpath, prefixResolver, envSupport);
}

KestroNode *XPathEvaluator::selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                                             const KestroDOMChar *expression,
                                             const KestroElement *namespaceNode) {
  // The temporary value lives until the end of the full expression, so firstNode reads the set
  // before it is released.
  return firstNode(evaluate(domSupport, contextNode, expression, namespaceNode));
}

KestroNode *XPathEvaluator::selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                                             const KestroDOMChar *expression,
                                             const PrefixResolver &prefixResolver) {
  return firstNode(evaluate(domSupport, contextNode, expression, prefixResolver));
}

KestroNode *XPathEvaluator::selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                                             const XPath &xpath,
                                             const KestroElement *namespaceNode) {
  return firstNode(evaluate(domSupport, contextNode, xpath, namespaceNode));
}

KestroNode *XPathEvaluator::selectSingleNode(DOMSupport &domSupport, KestroNode *contextNode,
                                             const XPath &xpath,
                                             const PrefixResolver &prefixResolver) {
  return firstNode(evaluate(domSupport, contextNode, xpath, prefixResolver));
}

NodeRefList &XPathEvaluator::selectNodeList(NodeRefList &result, DOMSupport &domSupport,
                                            KestroNode *contextNode,
                                            const KestroDOMChar *expression,
                                            const KestroElement *namespaceNode) {
  // The nodes are copied while the temporary value still exists, so the list does not depend on
  // the evaluator's next call. If evaluate throws, the assignment is not reached and the list
  // keeps its old contents.
  result = evaluate(domSupport, contextNode, expression, namespaceNode)->nodeset();
  return result;
}

NodeRefList &XPathEvaluator::selectNodeList(NodeRefList &result, DOMSupport &domSupport,
                                            KestroNode *contextNode,
                                            const KestroDOMChar *expression,
                                            const PrefixResolver &prefixResolver) {
  result = evaluate(domSupport, contextNode, expression, prefixResolver)->nodeset();
  return result;
}

NodeRefList &XPathEvaluator::selectNodeList(NodeRefList &result, DOMSupport &domSupport,
                                            KestroNode *contextNode, const XPath &xpath,
                                            const KestroElement *namespaceNode) {
  result = evaluate(domSupport, contextNode, xpath, namespaceNode)->nodeset();
  return result;
}

NodeRefList &XPathEvaluator::selectNodeList(NodeRefList &result, DOMSupport &domSupport,
                                            KestroNode *contextNode, const XPath &xpath,
                                            const PrefixResolver &prefixResolver) {
  result = evaluate(domSupport, contextNode, xpath, prefixResolver)->nodeset();
  return result;
}

XPath *XPathEvaluator::createXPath(const KestroDOMChar *expression) {
  // Serves only to select the three-argument overload, which ignores its DOM support.
  DOMSupportDefault domSupport;
  return createXPath(expression, domSupport, nullptr);
}

// The environment and resolver end with this call. Bindings used here serve compilation only, and
// each evaluation supplies its own resolver.
XPath *XPathEvaluator::createXPath(const KestroDOMChar *expression, DOMSupport &,
                                   const KestroElement *namespaceNode) {
  XPathEnvSupportDefault envSupport(m_memoryManager);
  const ElementPrefixResolverProxy resolver(namespaceNode, &envSupport, m_memoryManager);
  return createXPath(expression, resolver);
}

XPath *XPathEvaluator::createXPath(const KestroDOMChar *expression,
                                   const PrefixResolver &prefixResolver) {
  XPath *const xpath = m_xpathFactory->create();
  // Holds the new expression while it is compiled, so that a parser exception does not leave it
  // behind in the factory; release() comes only after success.
  XPathFactory::Guard owner(*m_xpathFactory, xpath);
  XPathProcessorImpl processor(m_memoryManager);
  const XPathConstructionContext::GetCachedString text(*m_constructionContext);
  text.get().assign(expression == nullptr ? u"" : expression);
  processor.initXPath(*xpath, *m_constructionContext, text.get(), prefixResolver, nullptr, true,
                      true);
  owner.release();
  return xpath;
}

// The construction context is reset only when the last factory-made expression is gone, since the
// survivors were compiled with it. With two expressions, destroying the first leaves a count of 1
// and no reset; destroying the second brings it to 0 and resets.
bool XPathEvaluator::destroyXPath(XPath *xpath) {
  const bool destroyed = m_xpathFactory->returnObject(xpath);
  if (destroyed && m_xpathFactory->getInstanceCount() == 0) {
    m_constructionContext->reset();
  }
  return destroyed;
}

} // namespace kestro
