/*
 * Computes the greatest number value of a node-set in one pass over its nodes. Values 3, -1, 8
 * give 8, while an empty set, or one node whose value is not a number, gives NaN.
 */
#include "kestro/extensions/KestroEXSLTFunctionMax.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionMax::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  const NodeRefListBase &nodes = args[0]->nodeset();
  // This start value is what an empty set returns, since the loop then never runs.
  double result = DoubleSupport::getNaN();
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    const double value = XObject::number(executionContext, *nodes.item(i));
    if (DoubleSupport::isNaN(value)) {
      result = value;
      break;
    }
    // The first value is taken unconditionally, because a comparison with the NaN held until then
    // could not succeed.
    if (i == 0 || DoubleSupport::greaterThan(value, result)) {
      result = value;
    }
  }
  return factoryOf(executionContext).createNumber(result);
}

Function *KestroEXSLTFunctionMax::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionMax::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"max");
}

} // namespace kestro
