#include "kestro/xpath/FunctionTranslate.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionTranslate::execute(XPathExecutionContext &executionContext, KestroNode *,
                                      XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                                      const Locator *) const {
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &from = arg2->str(executionContext);
  const KestroDOMString &to = arg3->str(executionContext);
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &out = result.get();
  out.reserve(text.length());
  for (const KestroDOMChar unit : text) {
    KestroDOMString::size_type k = 0;
    while (k < from.length() && from[k] != unit) {
      ++k;
    }
    if (k == from.length()) {
      out.push_back(unit);
    } else if (k < to.length()) {
      out.push_back(to[k]);
    }
  }
  return takeString(executionContext, result);
}

Function *FunctionTranslate::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionTranslate::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresThreeArguments_1Param, u"translate()");
}

} // namespace kestro
