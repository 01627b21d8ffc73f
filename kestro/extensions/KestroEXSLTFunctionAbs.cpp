/*
 * Computes the absolute value of one argument: the argument is converted to a number by the XPath
 * rules, and the execution context's factory wraps the result.
 */
#include "kestro/extensions/KestroEXSLTFunctionAbs.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionAbs::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  // The count is tested first because args[0] is read below without a further check.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext)
      .createNumber(DoubleSupport::abs(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionAbs::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

// Puts the function's name into the shared message for functions that take one argument.
const KestroDOMString &KestroEXSLTFunctionAbs::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"abs");
}

} // namespace kestro
