/*
 * Collects the nodes that share the greatest number value of a node-set, in one pass that restarts
 * the list whenever a greater value turns up. Values 3, 7, 5, 7 leave the second and the fourth
 * node. An empty set gives an empty result.
 */
#include "kestro/extensions/KestroEXSLTFunctionHighest.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionHighest::execute(XPathExecutionContext &executionContext,
                                               KestroNode *context,
                                               const XObjectArgVectorType &args,
                                               const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &nodes = args[0]->nodeset();
  XPathExecutionContext::GetCachedNodeList result(executionContext);
  MutableNodeRefList &found = result.get();
  double best = 0.0;
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    KestroNode *const node = nodes.item(i);
    const double value = XObject::number(executionContext, *node);
    if (DoubleSupport::isNaN(value)) {
      // One value that is not a number leaves no node to call the highest.
      found.clear();
      break;
    }
    // The first node is taken without a comparison, so the starting 0.0 never counts and a set of
    // negative values still has a highest.
    if (i == 0 || DoubleSupport::greaterThan(value, best)) {
      found.clear();
      best = value;
      found.addNode(node);
    } else if (DoubleSupport::equal(value, best)) {
      // A tie joins the nodes already found instead of replacing them.
      found.addNode(node);
    }
  }
  // Nodes were added in the order of the argument's list; the sort puts them in document order.
  found.sortInDocOrder(executionContext);
  return factoryOf(executionContext).createNodeSet(result);
}

Function *KestroEXSLTFunctionHighest::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionHighest::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"highest");
}

} // namespace kestro
