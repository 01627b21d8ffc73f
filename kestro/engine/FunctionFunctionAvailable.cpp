/*
 * Answers function-available() with an XPath boolean: the argument's string value goes to the
 * execution context, which decides, and the context node is ignored.
 */
#include "kestro/engine/FunctionFunctionAvailable.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionFunctionAvailable::execute(XPathExecutionContext &executionContext, KestroNode *,
                                              XObjectPtr arg1, const Locator *locator) const {
  // The name is passed on unparsed, with any prefix still in it, and the locator tells the context
  // where the call stands.
  return executionContext.getXObjectFactory()->createBoolean(
      executionContext.functionAvailable(arg1->str(executionContext), locator));
}

Function *FunctionFunctionAvailable::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionFunctionAvailable::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"function-available()");
}

} // namespace kestro
