/*
 * Computes the angle, in radians, of a point given as y first and x second. Taking the two
 * separately keeps the quadrant: (1, -1) gives 3pi/4, whereas the arc tangent of their quotient
 * would give -pi/4.
 */
#include "kestro/extensions/KestroEXSLTFunctionAtan2.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionAtan2::execute(XPathExecutionContext &executionContext,
                                             KestroNode *context, const XObjectArgVectorType &args,
                                             const Locator *locator) const {
  // Both arguments are read below without another check.
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext)
      .createNumber(std::atan2(args[0]->num(executionContext), args[1]->num(executionContext)));
}

Function *KestroEXSLTFunctionAtan2::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionAtan2::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"atan2");
}

} // namespace kestro
