/*
 * Selects from the first node-set the nodes that precede the first item of the second. If the
 * first holds n1 to n4 in document order and the second starts with n3, the result is n1 and n2.
 */
#include "kestro/extensions/KestroEXSLTFunctionLeading.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionLeading::execute(XPathExecutionContext &executionContext,
                                               KestroNode *context,
                                               const XObjectArgVectorType &args,
                                               const Locator *locator) const {
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &nodes = args[0]->nodeset();
  const NodeRefListBase &bounds = args[1]->nodeset();
  // An empty second set sets no bound, so the whole first set comes back; an empty first set is
  // already the answer.
  if (nodes.getLength() == 0 || bounds.getLength() == 0) {
    return args[0];
  }
  XPathExecutionContext::GetCachedNodeList result(executionContext);
  KestroNode *const bound = bounds.item(0);
  // A bound that is not itself a member of the first set leaves the result empty.
  if (nodes.indexOf(bound) != NodeRefListBase::npos) {
    // The nodes before the bound, sorted once at the end.
    for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
      KestroNode *const node = nodes.item(i);
      // The bound is excluded by identity, because a node is not after itself and would otherwise
      // be kept.
      if (node != bound && !executionContext.isNodeAfter(*node, *bound)) {
        result.get().addNode(node);
      }
    }
  }
  result.get().sortInDocOrder(executionContext);
  return factoryOf(executionContext).createNodeSet(result);
}

Function *KestroEXSLTFunctionLeading::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionLeading::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"leading()");
}

} // namespace kestro
