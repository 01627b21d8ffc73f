/*
 * Takes both arguments as strings, looks for the second in the first and returns the text in front
 * of the match, built in a cached string of the execution context.
 */
#include "kestro/xpath/FunctionSubstringBefore.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionSubstringBefore::execute(XPathExecutionContext &executionContext, KestroNode *,
                                            XObjectPtr arg1, XObjectPtr arg2,
                                            const Locator *) const {
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &part = arg2->str(executionContext);
  if (text.empty() || part.empty()) {
    return emptyString(executionContext);
  }
  const KestroDOMString::size_type found =
      indexOf(text.c_str(), text.length(), part.c_str(), part.length());
  // With a non-empty part a real match starts below text.length(), so an index from there on means
  // no match.
  if (found >= text.length()) {
    return emptyString(executionContext);
  }
  XPathExecutionContext::GetCachedString result(executionContext);
  // The index of the match is also the length of the answer: "a-b-c" and "-" give 1 and so "a"; a
  // match at 0 gives an empty string.
  result.get().assign(text.c_str(), found);
  return takeString(executionContext, result);
}

Function *FunctionSubstringBefore::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionSubstringBefore::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoArguments_1Param, u"substring-before()");
}

} // namespace kestro
