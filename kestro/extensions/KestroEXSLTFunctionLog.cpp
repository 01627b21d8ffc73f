/*
 * Converts its single argument to a number and answers with std::log of it.
 */
#include "kestro/extensions/KestroEXSLTFunctionLog.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionLog::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  // args[0] is read below without another check, so a wrong count has to end in generalError.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  // Input outside the domain is no error: 0 gives negative infinity, a negative number or NaN
  // gives NaN, and 1 gives 0.
  return factoryOf(executionContext).createNumber(std::log(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionLog::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionLog::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"log");
}

} // namespace kestro
