/*
 * Joins the string forms of the arguments, in call order, in one scratch string borrowed from the
 * execution context, then lets takeString turn it into the result. Two and three arguments have
 * fixed forms, and the vector form does the same work in a loop. The length check in takeString
 * comes after the last append, so it sees the complete text.
 */
#include "kestro/xpath/FunctionConcat.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionConcat::execute(XPathExecutionContext &executionContext, KestroNode *,
                                   XObjectPtr arg1, XObjectPtr arg2, const Locator *) const {
  // str() with a target appends to it, so "ab" followed by "c" leaves "abc" with no separate join
  // step.
  XPathExecutionContext::GetCachedString result(executionContext);
  arg1->str(executionContext, result.get());
  arg2->str(executionContext, result.get());
  return takeString(executionContext, result);
}

XObjectPtr FunctionConcat::execute(XPathExecutionContext &executionContext, KestroNode *,
                                   XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                                   const Locator *) const {
  XPathExecutionContext::GetCachedString result(executionContext);
  arg1->str(executionContext, result.get());
  arg2->str(executionContext, result.get());
  arg3->str(executionContext, result.get());
  return takeString(executionContext, result);
}

// Overrides the base's dispatching form: a call that arrives here is not passed on to the fixed
// forms.
XObjectPtr FunctionConcat::execute(XPathExecutionContext &executionContext, KestroNode *,
                                   const XObjectArgVectorType &args, const Locator *) const {
  XPathExecutionContext::GetCachedString result(executionContext);
  for (const XObjectPtr &arg : args) {
    arg->str(executionContext, result.get());
  }
  return takeString(executionContext, result);
}

Function *FunctionConcat::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionConcat::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoOrMoreArguments_1Param, u"concat()");
}

} // namespace kestro
