/*
 * Gives the string value of the context node, or of the one argument. The context form collects
 * the text in a scratch string, while the argument form leaves the work to asStringValue.
 */
#include "kestro/xpath/FunctionString.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionString::execute(XPathExecutionContext &executionContext, KestroNode *context,
                                   const Locator *locator) const {
  // Must come first: the call throws, and the code after it dereferences context.
  if (context == nullptr) {
    nullContextNode(executionContext, u"string", locator);
  }
  XPathExecutionContext::GetCachedString result(executionContext);
  XObject::string(*context, executionContext, result.get());
  return takeString(executionContext, result);
}

XObjectPtr FunctionString::execute(XPathExecutionContext &executionContext, KestroNode *,
                                   XObjectPtr arg1, const Locator *) const {
  // A string argument is returned as the same object; other types are wrapped in an adapter around
  // arg1.
  return asStringValue(executionContext, arg1);
}

Function *FunctionString::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionString::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresZeroOrOneArgument_1Param, u"string()");
}

} // namespace kestro
