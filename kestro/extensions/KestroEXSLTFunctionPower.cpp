/*
 * Raises one XPath number to the power of another with std::pow and wraps the double in a number
 * value made by the context's factory.
 */
#include "kestro/extensions/KestroEXSLTFunctionPower.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionPower::execute(XPathExecutionContext &executionContext,
                                             KestroNode *context, const XObjectArgVectorType &args,
                                             const Locator *locator) const {
  // The count is checked first because args[0] and args[1] are read below with no other test. The
  // base comes first and the exponent second, so 2 and 10 give 1024.
  if (args.size() != 2) {
    generalError(executionContext, context, locator);
  }
  // pow's overflow is the infinity XPath numbers have; nothing to guard beyond it.
  return factoryOf(executionContext)
      .createNumber(std::pow(args[0]->num(executionContext), args[1]->num(executionContext)));
}

Function *KestroEXSLTFunctionPower::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionPower::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsTwoArguments_1Param, u"power");
}

} // namespace kestro
