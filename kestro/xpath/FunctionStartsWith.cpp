/*
 * Compares the start of one string form with the other and returns the answer as a boolean value;
 * the context node plays no part.
 */
#include "kestro/xpath/FunctionStartsWith.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

XObjectPtr FunctionStartsWith::execute(XPathExecutionContext &executionContext, KestroNode *,
                                       XObjectPtr arg1, XObjectPtr arg2, const Locator *) const {
  // Both references are used together below, so arg1 and arg2 must stay held until the comparison
  // is done.
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &prefix = arg2->str(executionContext);
  const bool starts = startsWith(text.c_str(), text.length(), prefix.c_str(), prefix.length());
  return functionresults::factoryOf(executionContext).createBoolean(starts);
}

Function *FunctionStartsWith::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

// Used when a call with some other argument count ends in one of the base's default forms.
const KestroDOMString &FunctionStartsWith::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoArguments_1Param, u"starts-with()");
}

} // namespace kestro
