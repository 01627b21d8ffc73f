/*
 * Converts the arguments of format-number() and passes them to the execution context, which writes
 * the text into a string borrowed from its cache; that string then becomes the XPath result. Both
 * overloads take the same path and differ in whether a decimal format name goes along. Guards hold
 * the borrowed strings until the call ends, so the text is still there when the result is created.
 */
#include "kestro/engine/FunctionFormatNumber.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

XObjectPtr FunctionFormatNumber::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, XObjectPtr arg1, XObjectPtr arg2,
                                         const Locator *locator) const {
  // By the XPath rules the string '12.5' becomes 12.5 and text that is no number becomes NaN,
  // which is still passed on.
  const double number = arg1->num(executionContext);
  XPathExecutionContext::GetCachedString pattern(executionContext);
  // A borrowed string may hold earlier text, which must not end up in the pattern.
  pattern.get().clear();
  arg2->str(executionContext, pattern.get());
  XPathExecutionContext::GetCachedString result(executionContext);
  executionContext.formatNumber(number, pattern.get(), result.get(), context, locator);
  return executionContext.getXObjectFactory()->createString(result);
}

XObjectPtr FunctionFormatNumber::execute(XPathExecutionContext &executionContext,
                                         KestroNode *context, XObjectPtr arg1, XObjectPtr arg2,
                                         XObjectPtr arg3, const Locator *locator) const {
  const double number = arg1->num(executionContext);
  XPathExecutionContext::GetCachedString pattern(executionContext);
  pattern.get().clear();
  arg2->str(executionContext, pattern.get());
  XPathExecutionContext::GetCachedString name(executionContext);
  name.get().clear();
  arg3->str(executionContext, name.get());
  XPathExecutionContext::GetCachedString result(executionContext);
  executionContext.formatNumber(number, pattern.get(), name.get(), result.get(), context, locator);
  return executionContext.getXObjectFactory()->createString(result);
}

Function *FunctionFormatNumber::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionFormatNumber::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoOrThreeArguments_1Param, u"format-number()");
}

} // namespace kestro
