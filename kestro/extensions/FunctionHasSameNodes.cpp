/*
 * Compares two node-sets by node identity, whatever their order. Lengths are compared first, then
 * each node of the first set is looked up in an index of the second until one is missing.
 */
#include "kestro/extensions/FunctionHasSameNodes.hpp"

#include "kestro/extensions/NodeSetMembership.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

XObjectPtr FunctionHasSameNodes::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, const XObjectArgVectorType &args,
                                         const Locator *locator) const {
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &first = args[0]->nodeset();
  const NodeRefListBase &second = args[1]->nodeset();
  // With equal lengths, and no node repeated within a set, finding all of the first set in the
  // second proves them equal, so no reverse check is made. Two empty sets are equal without
  // building the index.
  bool same = first.getLength() == second.getLength();
  if (same && first.getLength() != 0) {
    const NodeSetMembership others(second, executionContext.getMemoryManager());
    // Stops at the first miss: for (a, b) and (b, c) the lengths agree, but a is not found and b
    // is never looked up.
    for (NodeRefListBase::size_type i = 0; same && i < first.getLength(); ++i) {
      same = others.contains(first.item(i));
    }
  }
  return functionresults::factoryOf(executionContext).createBoolean(same);
}

Function *FunctionHasSameNodes::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionHasSameNodes::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsTwoArguments_1Param,
                                         u"has-same-nodes");
}

} // namespace kestro
