/*
 * Walks the argument's nodes in list order, keeps those whose string value has not been met
 * before, and sorts the kept ones into document order. An empty set skips the walk and gives an
 * empty result.
 */
#include "kestro/extensions/FunctionDistinct.hpp"

#include "kestro/foundation/KestroMap.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

XObjectPtr FunctionDistinct::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                     const XObjectArgVectorType &args,
                                     const Locator *locator) const {
  if (args.size() != 1) {
    // The reads of args[0] below count on this call not returning.
    generalError(executionContext, context, locator);
  }
  XObjectFactory &factory = functionresults::factoryOf(executionContext);
  const NodeRefListBase &nodes = args[0]->nodeset();
  const NodeRefListBase::size_type length = nodes.getLength();
  // A lone node is distinct by itself, so neither its string value nor a sort is needed.
  if (length == 1) {
    return factory.createNodeSet(nodes.item(0));
  }

  XPathExecutionContext::GetCachedNodeList result(executionContext);
  if (length > 1) {
    KestroMap<KestroDOMString, bool> seen(executionContext.getMemoryManager());
    XPathExecutionContext::GetCachedString value(executionContext);
    for (NodeRefListBase::size_type i = 0; i < length; ++i) {
      KestroNode *const node = nodes.item(i);
      // One buffer serves all the nodes, so it is emptied before the next value is written.
      value.get().clear();
      XObject::string(*node, executionContext, value.get());
      // The insert succeeds only for a new key: values x, y, x keep the first two nodes. List
      // order decides which duplicate stays, as the sort comes later.
      if (seen.insert(value.get(), true).second) {
        result.get().addNode(node);
      }
    }
  }
  result.get().sortInDocOrder(executionContext);
  return factory.createNodeSet(result);
}

Function *FunctionDistinct::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionDistinct::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"distinct");
}

} // namespace kestro
