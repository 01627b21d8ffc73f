/*
 * Turns the argument into one string of IDs, splits it at XML whitespace and looks each token up
 * in the document of the context node. Zero or one token is answered directly from a single
 * element pointer; from the second token on, a cached node list gathers the hits and is put in
 * document order before the factory gets it.
 */
#include "kestro/xpath/FunctionID.hpp"

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

using namespace functionresults;

namespace {

void collectIds(XPathExecutionContext &executionContext, const XObject &value,
                KestroDOMString &ids) {
  switch (value.getType()) {
  // Each node's string is followed by a space; without it, nodes "a" and "b" would read as the one
  // token "ab".
  case XObject::eTypeNodeSet: {
    const NodeRefListBase &nodes = value.nodeset();
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      XObject::string(*nodes.item(i), executionContext, ids);
      ids.push_back(0x20);
    }
    break;
  }
  case XObject::eTypeNull:
  case XObject::eTypeUnknown:
    break;
  default:
    value.str(executionContext, ids);
    break;
  }
}

} // namespace

XObjectPtr FunctionID::execute(XPathExecutionContext &executionContext, KestroNode *context,
                               XObjectPtr arg1, const Locator *) const {
  XObjectFactory &factory = factoryOf(executionContext);
  XPathExecutionContext::GetCachedString idsGuard(executionContext);
  KestroDOMString &ids = idsGuard.get();
  collectIds(executionContext, *arg1, ids);
  KestroDocument *document = nullptr;
  if (context != nullptr) {
    document = context->getNodeType() == KestroNode::DOCUMENT_NODE
                   ? static_cast<KestroDocument *>(context)
                   : context->getOwnerDocument();
  }
  // No IDs, or no document to look them up in, gives an empty node set rather than an error.
  if (ids.empty() || document == nullptr) {
    return factory.createNodeSet(static_cast<KestroNode *>(nullptr));
  }

  XPathExecutionContext::GetCachedString tokenGuard(executionContext);
  KestroDOMString &token = tokenGuard.get();
  XPathExecutionContext::GetCachedNodeList found(executionContext);
  KestroElement *single = nullptr;
  int tokens = 0;
  const KestroDOMString::size_type length = ids.length();
  KestroDOMString::size_type i = 0;
  while (i < length) {
    while (i < length && isXMLWhitespace(ids[i])) {
      ++i;
    }
    const KestroDOMString::size_type start = i;
    while (i < length && !isXMLWhitespace(ids[i])) {
      ++i;
    }
    // Only trailing whitespace was left, so there is no token to look up.
    if (start == i) {
      break;
    }
    token.assign(ids.c_str() + start, i - start);
    KestroElement *element = document->getElementById(token);
    // The first element is held back, since the list is needed only if another token follows.
    if (++tokens == 1) {
      single = element;
      continue;
    }
    // At the second token the held element goes into the list first. For "a b", a waits in single,
    // then a and b are both added here; an ID without an element adds nothing.
    if (tokens == 2 && single != nullptr) {
      found.get().addNode(single);
    }
    if (element != nullptr) {
      found.get().addNode(element);
    }
  }
  // With no token, or one that matched nothing, single is still null and the set is empty.
  if (tokens <= 1) {
    return factory.createNodeSet(single);
  }
  // Sorted once: repeated and out-of-order tokens cost no more than a sort.
  found.get().sortInDocOrder(executionContext);
  return factory.createNodeSet(found);
}

Function *FunctionID::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionID::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"id()");
}

} // namespace kestro
