/*
 * Selects the nodes of one node-set that follow a boundary node, which is the first item of a
 * second node-set. Later items of the second set have no effect. Matches are gathered in a cached
 * list from the context and sorted there before the factory makes the result.
 */
#include "kestro/extensions/KestroEXSLTFunctionTrailing.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionTrailing::execute(XPathExecutionContext &executionContext,
                                                KestroNode *context,
                                                const XObjectArgVectorType &args,
                                                const Locator *locator) const {
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &nodes = args[0]->nodeset();
  const NodeRefListBase &bounds = args[1]->nodeset();
  // With no boundary there is nothing to cut, so the first argument comes back as the same value.
  // This also keeps item(0) below off an empty list.
  if (nodes.getLength() == 0 || bounds.getLength() == 0) {
    return args[0];
  }
  XPathExecutionContext::GetCachedNodeList result(executionContext);
  KestroNode *const bound = bounds.item(0);
  // A boundary that is not itself in nodes leaves the result empty: for nodes a, b, c in document
  // order, b gives c, while an outside node gives none.
  if (nodes.indexOf(bound) != NodeRefListBase::npos) {
    // The nodes after the bound, sorted once at the end.
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      KestroNode *const node = nodes.item(i);
      if (node != bound && executionContext.isNodeAfter(*node, *bound)) {
        result.get().addNode(node);
      }
    }
  }
  result.get().sortInDocOrder(executionContext);
  return factoryOf(executionContext).createNodeSet(result);
}

Function *KestroEXSLTFunctionTrailing::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionTrailing::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"trailing()");
}

} // namespace kestro
