#include "kestro/xpath/FunctionTranslate.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

XObjectPtr FunctionTranslate::execute(XPathExecutionContext &executionContext, KestroNode *,
                                      XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                                      const Locator *) const {
  using size_type = KestroDOMString::size_type;
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &from = arg2->str(executionContext);
  const KestroDOMString &to = arg3->str(executionContext);
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &out = result.get();
  out.reserve(text.length());
  // The maps pair characters, not units: a surrogate pair is looked up, replaced and
  // dropped as one character in the text and in both maps.
  size_type i = 0;
  while (i < text.length()) {
    const size_type width = characterWidth(text.c_str(), text.length(), i);
    size_type position = 0;
    size_type unit = 0;
    while (unit < from.length()) {
      const size_type fromWidth = characterWidth(from.c_str(), from.length(), unit);
      if (fromWidth == width && from.compare(unit, width, text, i, width) == 0) {
        break;
      }
      unit += fromWidth;
      ++position;
    }
    if (unit == from.length()) {
      out.append(text, i, width);
    } else {
      const size_type replacement = skipCharacters(to.c_str(), to.length(), 0, position);
      if (replacement < to.length()) {
        out.append(to, replacement, characterWidth(to.c_str(), to.length(), replacement));
      }
    }
    i += width;
  }
  return takeString(executionContext, result);
}

Function *FunctionTranslate::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionTranslate::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresThreeArguments_1Param, u"translate()");
}

} // namespace kestro
