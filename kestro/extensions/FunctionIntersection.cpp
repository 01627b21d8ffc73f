/*
 * Indexes the second node-set for lookup, collects the nodes of the first that the index contains,
 * and sorts them into document order. An empty argument on either side gives an empty node-set.
 */
#include "kestro/extensions/FunctionIntersection.hpp"

#include "kestro/extensions/NodeSetMembership.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

XObjectPtr FunctionIntersection::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, const XObjectArgVectorType &args,
                                         const Locator *locator) const {
  if (args.size() != 2) {
    // Both arguments are read below without another check, so this call must not return.
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &first = args[0]->nodeset();
  const NodeRefListBase &second = args[1]->nodeset();
  // Built once before the loop, so the second list is not searched again for each node of the
  // first. With first (c, a, b) and second (b, c) the loop collects c, b, and the sort puts them
  // in document order.
  const NodeSetMembership wanted(second, executionContext.getMemoryManager());

  XPathExecutionContext::GetCachedNodeList result(executionContext);
  for (NodeRefListBase::size_type i = 0; i < first.getLength(); ++i) {
    KestroNode *const node = first.item(i);
    if (wanted.contains(node)) {
      result.get().addNode(node);
    }
  }
  // One sort instead of an ordered insert per node: the same document-order set.
  result.get().sortInDocOrder(executionContext);
  return functionresults::factoryOf(executionContext).createNodeSet(result);
}

Function *FunctionIntersection::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionIntersection::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsTwoArguments_1Param,
                                         u"intersection");
}

} // namespace kestro
