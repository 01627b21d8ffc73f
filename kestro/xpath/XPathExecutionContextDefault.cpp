/*
 * Evaluates XPath against a stack of current nodes and a stack of context lists, and passes what
 * needs the outside world to two optional helpers. Both stacks get a bottom entry at construction
 * and again in reset(), so the getters read the top without testing for empty. Calls that need a
 * helper test its pointer first and otherwise fall back to a neutral answer, a plain DOM routine
 * or an exception. Node lists are lent and taken back through a pool that the destructor frees.
 * Position lookups share a small mutable cache, which must be cleared whenever the top context
 * list changes.
 */
#include "kestro/xpath/XPathExecutionContextDefault.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathEnvSupport.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"

#include <new>

namespace kestro {

// The dummy manager never allocates, which an empty list never asks it to; it is also
// usable before the platform's default manager exists.
const NodeRefList XPathExecutionContextDefault::s_dummyList(KestroMemMgrs::getDummyMemMgr());

namespace {

// Both constructors hand this to m_stringCache, so a context behaves the same in this respect
// whether or not it starts with helpers attached.
constexpr KestroDOMStringCache::size_type s_stringCacheMaximum = 100;

} // namespace

// Everything allocated here uses the factory's memory manager, so that manager has to outlive the
// context. The helpers are kept as plain pointers that the destructor does not delete: the caller
// owns them and must keep them alive while they are attached.
XPathExecutionContextDefault::XPathExecutionContextDefault(XPathEnvSupport &envSupport,
                                                           DOMSupport &domSupport,
                                                           XObjectFactory &xobjectFactory,
                                                           KestroNode *currentNode,
                                                           const NodeRefListBase *contextNodeList,
                                                           const PrefixResolver *prefixResolver)
    : XPathExecutionContext(xobjectFactory.getMemoryManager(), &xobjectFactory),
      m_xpathEnvSupport(&envSupport), m_domSupport(&domSupport),
      m_currentNodeStack(xobjectFactory.getMemoryManager()),
      m_contextNodeListStack(xobjectFactory.getMemoryManager()), m_prefixResolver(prefixResolver),
      m_currentPattern(xobjectFactory.getMemoryManager()),
      m_nodeListCache(xobjectFactory.getMemoryManager()),
      m_stringCache(xobjectFactory.getMemoryManager(), s_stringCacheMaximum),
      m_cachedPositionNode(nullptr), m_cachedPosition(0),
      m_scratchQName(xobjectFactory.getMemoryManager()) {
  // Only slots are reserved; the lists themselves are made on demand by
  // borrowMutableNodeRefList(). With 50 slots ready, the first 50 spare lists can be stored
  // without growing the vector.
  m_nodeListCache.reserve(eNodeListCacheListSize);
  // The node is pushed even when it is null, because getCurrentNode() reads slot
  // m_currentNodeDepth - 1, which is slot 0 from here on.
  m_currentNodeStack.push_back(currentNode);
  m_currentNodeDepth = 1;
  // A null list is replaced by the shared empty one, so the getters can dereference the top of the
  // stack without a null check, and the length at the top level is 0.
  m_contextNodeListStack.push_back(contextNodeList == nullptr ? &s_dummyList : contextNodeList);
}

// Starts with no helpers and no object factory, which is why other methods, reset() among them,
// test these pointers before use. They can be attached later through the setters.
XPathExecutionContextDefault::XPathExecutionContextDefault(MemoryManager &manager,
                                                           KestroNode *currentNode,
                                                           const NodeRefListBase *contextNodeList,
                                                           const PrefixResolver *prefixResolver)
    : XPathExecutionContext(manager), m_xpathEnvSupport(nullptr), m_domSupport(nullptr),
      m_currentNodeStack(manager), m_contextNodeListStack(manager),
      m_prefixResolver(prefixResolver), m_currentPattern(manager), m_nodeListCache(manager),
      m_stringCache(manager, s_stringCacheMaximum), m_cachedPositionNode(nullptr),
      m_cachedPosition(0), m_scratchQName(manager) {
  m_nodeListCache.reserve(eNodeListCacheListSize);
  m_currentNodeStack.push_back(currentNode);
  m_currentNodeDepth = 1;
  m_contextNodeListStack.push_back(contextNodeList == nullptr ? &s_dummyList : contextNodeList);
}

// Frees the lists that are in the pool at this moment. A list still on loan is not in the pool and
// is not reached, so borrowers have to give theirs back before the context goes.
XPathExecutionContextDefault::~XPathExecutionContextDefault() {
  for (MutableNodeRefList *list : m_nodeListCache) {
    MutableNodeRefList::destroy(list);
  }
  m_nodeListCache.clear();
}

XPathExecutionContextDefault *
XPathExecutionContextDefault::create(MemoryManager &manager, KestroNode *currentNode,
                                     const NodeRefListBase *contextNodeList,
                                     const PrefixResolver *prefixResolver) {
  void *storage = manager.allocate(sizeof(XPathExecutionContextDefault));
  try {
    // Construction can throw, since the constructor reserves and pushes. In that case no object
    // exists, so the handler gives back the raw storage without running a destructor and passes
    // the exception on.
    return new (storage)
        XPathExecutionContextDefault(manager, currentNode, contextNodeList, prefixResolver);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XPathExecutionContextDefault::destroy(XPathExecutionContextDefault *context) noexcept {
  if (context == nullptr) {
    return;
  }
  // The manager is fetched first because it is reached through the context, which can no longer be
  // asked once its destructor has run.
  MemoryManager &manager = context->getMemoryManager();
  context->~XPathExecutionContextDefault();
  manager.deallocate(context);
}

// The environment hears of the problem before any throw, so its listener sees errors as well.
// Other classifications return to the caller, and without an environment they leave no trace.
void XPathExecutionContextDefault::problem(eSource source, eClassification classification,
                                           const KestroDOMString &message,
                                           const KestroNode *sourceNode) {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->problem(source, classification, message, sourceNode);
  }
  // An error never returns, whether or not the environment threw it already.
  if (classification == ProblemListenerBase::eERROR) {
    throw KestroXPathException(message, getMemoryManager());
  }
}

void XPathExecutionContextDefault::problem(eSource source, eClassification classification,
                                           const KestroDOMString &message, const Locator *locator,
                                           const KestroNode *sourceNode) {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->problem(source, classification, message, locator, sourceNode);
  }
  // Same rule as the overload above, but the exception also carries the locator, so a handler
  // further up can tell where the error arose.
  if (classification == ProblemListenerBase::eERROR) {
    throw KestroXPathException(message, getMemoryManager(), locator);
  }
}

// Answers false for any text node, so no text is stripped in this context.
bool XPathExecutionContextDefault::shouldStripSourceNode(const KestroText &) { return false; }

// Returns the context to an empty top-level state for another evaluation. The helpers and the
// factory are reset but stay attached, and the pooled node lists are kept, since they were already
// emptied when they came back.
void XPathExecutionContextDefault::reset() {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->reset();
  }
  if (m_domSupport != nullptr) {
    m_domSupport->reset();
  }
  if (getXObjectFactory() != nullptr) {
    getXObjectFactory()->reset();
  }
  m_currentNodeStack.clear();
  // A null entry takes the bottom slot, and the depth is set to match. pushCurrentNode() compares
  // the depth with the stack's size to choose between appending and overwriting, so the depth must
  // never exceed the size.
  m_currentNodeStack.push_back(nullptr);
  m_currentNodeDepth = 1;
  m_contextNodeListStack.clear();
  m_contextNodeListStack.push_back(&s_dummyList);
  m_prefixResolver = nullptr;
  m_stringCache.reset();
  // The context list was replaced without going through pushContextNodeList(), which normally does
  // this clearing.
  clearPositionCache();
}

// Document order comes from the attached DOM support when there is one, which may know more than
// the nodes themselves; otherwise the general DOM routine decides.
bool XPathExecutionContextDefault::isNodeAfter(const KestroNode &node1,
                                               const KestroNode &node2) const {
  return m_domSupport != nullptr ? m_domSupport->isNodeAfter(node1, node2)
                                 : DOMServices::isNodeAfter(node1, node2);
}

// Relies on the stack never being empty: every popContextNodeList() must match an earlier push, or
// the bottom entry would be lost.
const NodeRefListBase &XPathExecutionContextDefault::getContextNodeList() const {
  return *m_contextNodeListStack.back();
}

XPathExecutionContextDefault::size_type
XPathExecutionContextDefault::getContextNodeListLength() const {
  return m_contextNodeListStack.back()->getLength();
}

XPathExecutionContextDefault::size_type
XPathExecutionContextDefault::getContextNodeListPosition(const KestroNode &node) const {
  // Positions count from 1 and list slots from 0. The cached position is therefore also the slot
  // of the next node: with nodes a, b, c and a cached at 1, a request for b looks at slot 1,
  // matches, and stores position 2. The cached node pointer is only compared, never dereferenced.
  const NodeRefListBase &list = *m_contextNodeListStack.back();
  const NodeRefListBase::size_type length = list.getLength();
  // The cache is checked against the list itself, so a list changed in place behind
  // the context's back still gives right answers.
  if (m_cachedPositionNode == &node && m_cachedPosition != 0 && m_cachedPosition <= length &&
      list.item(static_cast<NodeRefListBase::size_type>(m_cachedPosition - 1)) == &node) {
    return m_cachedPosition;
  }
  // Predicates ask for the nodes of a list one after the other: try the next slot
  // before searching the whole list.
  if (m_cachedPositionNode != nullptr && m_cachedPosition < length &&
      list.item(static_cast<NodeRefListBase::size_type>(m_cachedPosition)) == &node) {
    // Moves position and node together, since the pair is meaningful only when both describe the
    // same slot.
    ++m_cachedPosition;
    m_cachedPositionNode = &node;
    return m_cachedPosition;
  }
  // Reached on the first request after a clear, or when nodes are asked for out of order; this
  // search is the costly path.
  const NodeRefListBase::size_type index = list.indexOf(&node);
  // 0 means the node is not in the list, which no real position can be. The cache is left alone,
  // so a miss does not disturb a run of lookups in order.
  if (index == NodeRefListBase::npos) {
    return 0;
  }
  m_cachedPositionNode = &node;
  // Turns the slot into a position: a node found in slot 4 is stored and returned as 5.
  m_cachedPosition = static_cast<size_type>(index) + 1;
  return m_cachedPosition;
}

bool XPathExecutionContextDefault::elementAvailable(const KestroDOMString &qname,
                                                    const Locator *locator) const {
  // Resolves the prefix with the current resolver into a scratch name shared by all such lookups,
  // which avoids building a name per call. Each lookup overwrites it, so a reference from
  // getScratchQName() holds its value only until the next one.
  m_scratchQName.set(qname, m_prefixResolver, locator);
  return elementAvailable(m_scratchQName);
}

// Without an environment the answer is false for every name.
bool XPathExecutionContextDefault::elementAvailable(const KestroQName &name) const {
  return m_xpathEnvSupport != nullptr &&
         m_xpathEnvSupport->elementAvailable(name.getNamespace(), name.getLocalPart());
}

bool XPathExecutionContextDefault::functionAvailable(const KestroDOMString &qname,
                                                     const Locator *locator) const {
  m_scratchQName.set(qname, m_prefixResolver, locator);
  return functionAvailable(m_scratchQName);
}

bool XPathExecutionContextDefault::functionAvailable(const KestroQName &name) const {
  return m_xpathEnvSupport != nullptr &&
         m_xpathEnvSupport->functionAvailable(name.getNamespace(), name.getLocalPart());
}

// The environment receives this context along with the arguments, so the function it runs can call
// back into the evaluation.
XObjectPtr XPathExecutionContextDefault::extFunction(const KestroDOMString &theNamespace,
                                                     const KestroDOMString &functionName,
                                                     KestroNode *context,
                                                     const XObjectArgVectorType &args,
                                                     const Locator *locator) {
  if (m_xpathEnvSupport != nullptr) {
    return m_xpathEnvSupport->extFunction(*this, theNamespace, functionName, context, args,
                                          locator);
  }
  // Without an environment no function can be found.
  KestroDOMString name(getMemoryManager());
  // Builds the name for the exception: namespace "urn:x" and function "f" give "urn:x:f", while an
  // empty namespace gives just "f" with no leading colon.
  if (!theNamespace.empty()) {
    name.append(theNamespace);
    name.push_back(u':');
  }
  name.append(functionName);
  KestroDOMString message(getMemoryManager());
  throw XPathExceptionFunctionNotAvailable(name, message, locator);
}

// A null result is possible simply because no environment is attached, so callers must test for
// it.
KestroDocument *XPathExecutionContextDefault::parseXML(MemoryManager &manager,
                                                       const KestroDOMString &urlString,
                                                       const KestroDOMString &base,
                                                       ErrorHandler *errorHandler) const {
  return m_xpathEnvSupport != nullptr
             ? m_xpathEnvSupport->parseXML(manager, urlString, base, errorHandler)
             : nullptr;
}

// Lends the list returned most recently, or a new one when the pool is empty. The caller holds it
// until it goes back through returnMutableNodeRefList().
MutableNodeRefList *XPathExecutionContextDefault::borrowMutableNodeRefList() {
  if (m_nodeListCache.empty()) {
    return createMutableNodeRefList(getMemoryManager());
  }
  MutableNodeRefList *const list = m_nodeListCache.back();
  m_nodeListCache.pop_back();
  return list;
}

// Takes a list back into the pool. The caller must not touch it afterwards, and must not return it
// twice: the pool would then lend one list to two borrowers and destroy it twice.
bool XPathExecutionContextDefault::returnMutableNodeRefList(MutableNodeRefList *list) {
  if (list == nullptr) {
    return false;
  }
  // Emptied and stripped of its order mark here, so the next borrower gets a list that makes no
  // claim about the order of the nodes added to it.
  list->clear();
  list->setUnknownOrder();
  try {
    // emplace_back: a list goes back on every step, and only a full cache calls out.
    m_nodeListCache.emplace_back(list);
  } catch (...) {
    // No room to keep it: free it rather than lose it.
    MutableNodeRefList::destroy(list);
  }
  // True means the list was taken over, even when it was freed instead of pooled; false is given
  // only for null.
  return true;
}

// Pairs with releaseCachedString(): the reference belongs to the cache, so the borrower gives the
// string back instead of destroying it.
KestroDOMString &XPathExecutionContextDefault::getCachedString() { return m_stringCache.get(); }

bool XPathExecutionContextDefault::releaseCachedString(KestroDOMString &text) {
  return m_stringCache.release(text);
}

// The pool calls this virtual method when it runs dry, so an override also decides which lists
// borrowers get. The list comes from the manager passed in, which need not be the context's own.
MutableNodeRefList *
XPathExecutionContextDefault::createMutableNodeRefList(MemoryManager &manager) const {
  return MutableNodeRefList::create(manager);
}

// Both overloads leave the output list exactly as it was passed in; it is not cleared, so nodes
// already there remain.
void XPathExecutionContextDefault::getNodeSetByKey(KestroNode *, const KestroQName &,
                                                   const KestroDOMString &, const Locator *,
                                                   MutableNodeRefList &) {}

void XPathExecutionContextDefault::getNodeSetByKey(KestroNode *, const KestroDOMString &,
                                                   const KestroDOMString &, const Locator *,
                                                   MutableNodeRefList &) {}

XObjectPtr XPathExecutionContextDefault::getVariable(const KestroQName &name,
                                                     const Locator *locator) {
  // No variable is defined here. A value holding the message would let "$x + 1" be NaN
  // and string($x) print the message, so the reference itself is the error.
  KestroDOMString text(getMemoryManager());
  // Only the local part goes into the text, so a reference to $p:total is reported as "total".
  KestroMessageLoader::getMessage(text, KestroMessages::VariableNotDefined_1Param,
                                  name.getLocalPart());
  error(text, getCurrentNode(), locator);
  // error() may be overridden; even one that returns must not turn the reference
  // into a value.
  throw KestroXPathException(text, getMemoryManager(), locator);
}

const PrefixResolver *XPathExecutionContextDefault::getPrefixResolver() const {
  return m_prefixResolver;
}

// Only the pointer is stored, so the resolver must live as long as it is set. PrefixResolverGuard
// puts the earlier one back when a scope ends.
void XPathExecutionContextDefault::setPrefixResolver(const PrefixResolver *resolver) {
  m_prefixResolver = resolver;
}

// Null covers the case of no resolver at all, so callers must test the result before reading it.
const KestroDOMString *
XPathExecutionContextDefault::getNamespaceForPrefix(const KestroDOMString &prefix) const {
  return m_prefixResolver != nullptr ? m_prefixResolver->getNamespaceForPrefix(prefix) : nullptr;
}

// The fallback is a pooled string and not a local one, because the method returns a reference that
// must stay valid after the call.
const KestroDOMString &
XPathExecutionContextDefault::findURIFromDoc(const KestroDocument *document) const {
  return m_xpathEnvSupport != nullptr ? m_xpathEnvSupport->findURIFromDoc(document)
                                      : KestroDOMStringPool::getEmptyString();
}

// Unlike the document lookups around it, this one depends on the DOM support, so it can answer
// even when no environment is attached.
const KestroDOMString &
XPathExecutionContextDefault::getUnparsedEntityURI(const KestroDOMString &name,
                                                   const KestroDocument &document) const {
  return m_domSupport != nullptr ? m_domSupport->getUnparsedEntityURI(name, document)
                                 : KestroDOMStringPool::getEmptyString();
}

KestroDocument *XPathExecutionContextDefault::getSourceDocument(const KestroDOMString &uri) const {
  return m_xpathEnvSupport != nullptr ? m_xpathEnvSupport->getSourceDocument(uri) : nullptr;
}

// Without an environment the document is not remembered, and a later getSourceDocument() for the
// same URI gives null.
void XPathExecutionContextDefault::setSourceDocument(const KestroDOMString &uri,
                                                     KestroDocument *document) {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->setSourceDocument(uri, document);
  }
}

// The decimal-format name is ignored and no symbols are passed on, so both overloads give the same
// text for the same number.
void XPathExecutionContextDefault::formatNumber(double number, const KestroDOMString &pattern,
                                                const KestroDOMString &, KestroDOMString &result,
                                                const KestroNode *context, const Locator *locator) {
  doFormatNumber(number, pattern, nullptr, result, context, locator);
}

void XPathExecutionContextDefault::formatNumber(double number, const KestroDOMString &pattern,
                                                KestroDOMString &result, const KestroNode *context,
                                                const Locator *locator) {
  doFormatNumber(number, pattern, nullptr, result, context, locator);
}

// Writes the number without applying the pattern: 1234.5 with pattern "#,##0.00" comes out as
// "1234.5", together with a warning.
void XPathExecutionContextDefault::doFormatNumber(double number, const KestroDOMString &,
                                                  const KestroDecimalFormatSymbols *,
                                                  KestroDOMString &result,
                                                  const KestroNode *context,
                                                  const Locator *locator) {
  // This context has no decimal-format tables; a context that has them overrides this
  // and writes their NaN, infinity and minus-sign texts for the special values.
  result.clear();
  // NaN and the infinities skip the warning, as a digit pattern would not shape them anyway. For
  // other numbers the warning comes before the text is written, so if reporting it throws, the
  // result is left empty.
  if (!DoubleSupport::isNaN(number) && !DoubleSupport::isPositiveInfinity(number) &&
      !DoubleSupport::isNegativeInfinity(number)) {
    KestroDOMString text(getMemoryManager());
    KestroMessageLoader::getMessage(text, KestroMessages::FunctionNotImplemented_1Param,
                                    u"format-number()");
    warn(text, context, locator);
  }
  NumberToDOMString(number, result);
}

// Calls the environment directly because this method is const and problem() is not. If the
// environment throws its own exception, that one reaches the caller; otherwise the throw below
// guarantees that control does not return.
void XPathExecutionContextDefault::error(const KestroDOMString &message,
                                         const KestroNode *sourceNode,
                                         const Locator *locator) const {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message,
                               locator, sourceNode);
  }
  throw KestroXPathException(message, getMemoryManager(), locator);
}

// Returns normally unless the environment throws, so evaluation carries on after a warning. With
// no environment the text is dropped.
void XPathExecutionContextDefault::warn(const KestroDOMString &message,
                                        const KestroNode *sourceNode,
                                        const Locator *locator) const {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING, message,
                               locator, sourceNode);
  }
}

// Travels the same path as warn(), with the same source and classification, so a listener receives
// both kinds alike.
void XPathExecutionContextDefault::message(const KestroDOMString &message,
                                           const KestroNode *sourceNode,
                                           const Locator *locator) const {
  if (m_xpathEnvSupport != nullptr) {
    m_xpathEnvSupport->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING, message,
                               locator, sourceNode);
  }
}

} // namespace kestro
