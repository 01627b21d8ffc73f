/*
 * Tests whether two node-sets have a node in common. The second set is turned into a membership
 * index once, and the nodes of the first are looked up in it until one is found.
 */
#include "kestro/extensions/KestroEXSLTFunctionHasSameNode.hpp"

#include "kestro/extensions/NodeSetMembership.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionHasSameNode::execute(XPathExecutionContext &executionContext,
                                                   KestroNode *context,
                                                   const XObjectArgVectorType &args,
                                                   const Locator *locator) const {
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &first = args[0]->nodeset();
  const NodeRefListBase &second = args[1]->nodeset();
  bool shared = false;
  // An empty set can share nothing, so the answer stays false and no index is built.
  if (first.getLength() != 0 && second.getLength() != 0) {
    const NodeSetMembership others(second, executionContext.getMemoryManager());
    // Having shared in the loop condition ends the search at the first hit; the remaining nodes
    // cannot change the answer.
    for (NodeRefListBase::size_type i = 0; !shared && i < first.getLength(); ++i) {
      shared = others.contains(first.item(i));
    }
  }
  return factoryOf(executionContext).createBoolean(shared);
}

Function *KestroEXSLTFunctionHasSameNode::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionHasSameNode::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"has-same-node()");
}

} // namespace kestro
