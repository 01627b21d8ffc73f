/*
 * Computes the arc tangent, in radians, of one argument converted to a number. The result lies
 * between -pi/2 and pi/2, and a NaN argument gives NaN.
 */
#include "kestro/extensions/KestroEXSLTFunctionAtan.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionAtan::execute(XPathExecutionContext &executionContext,
                                            KestroNode *context, const XObjectArgVectorType &args,
                                            const Locator *locator) const {
  // Guards the read of args[0] below; an empty argument list must not get that far.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext).createNumber(std::atan(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionAtan::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionAtan::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"atan");
}

} // namespace kestro
