/*
 * Returns the tangent of its single argument, read as an XPath number in radians and passed to
 * std::tan.
 */
#include "kestro/extensions/KestroEXSLTFunctionTan.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionTan::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  // Tested before args[0] is read, as nothing below checks the count again.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  // Arguments close to an odd multiple of pi/2 give very large numbers, and an infinite argument
  // gives NaN; both are valid XPath numbers and are passed on as they are.
  return factoryOf(executionContext).createNumber(std::tan(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionTan::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionTan::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"tan");
}

} // namespace kestro
