/*
 * Searches the string form of one argument for that of the other, settling the cases with an empty
 * string before the search.
 */
#include "kestro/xpath/FunctionContains.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

XObjectPtr FunctionContains::execute(XPathExecutionContext &executionContext, KestroNode *,
                                     XObjectPtr arg1, XObjectPtr arg2, const Locator *) const {
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &part = arg2->str(executionContext);
  // An empty part counts as contained in every text, even an empty one, so found starts true and
  // only a non-empty part can clear it.
  bool found = true;
  if (!part.empty()) {
    // An index below the text's length is a hit: "bc" in "abc" gives 1, below 3.
    found = !text.empty() &&
            indexOf(text.c_str(), text.length(), part.c_str(), part.length()) < text.length();
  }
  return functionresults::factoryOf(executionContext).createBoolean(found);
}

Function *FunctionContains::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionContains::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoArguments_1Param, u"contains()");
}

} // namespace kestro
