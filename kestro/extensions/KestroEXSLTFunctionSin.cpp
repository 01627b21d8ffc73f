/*
 * Returns the sine of its single argument, read as an XPath number in radians and passed to
 * std::sin.
 */
#include "kestro/extensions/KestroEXSLTFunctionSin.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <cmath>

namespace kestro {

using namespace functionresults;

XObjectPtr KestroEXSLTFunctionSin::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const XObjectArgVectorType &args,
                                           const Locator *locator) const {
  // args[0] is read below with no other check, so the count is tested first. An infinite argument
  // needs no case of its own: std::sin gives NaN for it, which is also an XPath number.
  if (args.size() != 1) {
    generalError(executionContext, context, locator);
  }
  return factoryOf(executionContext).createNumber(std::sin(args[0]->num(executionContext)));
}

Function *KestroEXSLTFunctionSin::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &KestroEXSLTFunctionSin::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::EXSLTFunctionAcceptsOneArgument_1Param, u"sin");
}

} // namespace kestro
