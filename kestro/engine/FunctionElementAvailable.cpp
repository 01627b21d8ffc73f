/*
 * Answers element-available() by turning the argument into text and handing it to the execution
 * context, whose yes or no becomes an XPath boolean; the context node plays no part, so a null one
 * needs no check.
 */
#include "kestro/engine/FunctionElementAvailable.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionElementAvailable::execute(XPathExecutionContext &executionContext, KestroNode *,
                                             XObjectPtr arg1, const Locator *locator) const {
  // The name goes over as written, prefix included; nothing here parses or resolves it.
  return executionContext.getXObjectFactory()->createBoolean(
      executionContext.elementAvailable(arg1->str(executionContext), locator));
}

Function *FunctionElementAvailable::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionElementAvailable::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(result, KestroMessages::FunctionAcceptsOneArgument_1Param,
                                         u"element-available");
}

} // namespace kestro
