/*
 * Scans the text first and builds a new string only when the scan finds something to change. Text
 * that is already normal is handed on as it is: the context form gives its scratch string to
 * takeString, the argument form goes through asStringValue. Otherwise normalized() writes the
 * result into a second scratch string.
 */
#include "kestro/xpath/FunctionNormalizeSpace.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

namespace {

bool needsNormalizing(const KestroDOMString &text) {
  const KestroDOMString::size_type length = text.length();
  bool previousWasSpace = false;
  for (KestroDOMString::size_type i = 0; i < length; ++i) {
    const KestroDOMChar unit = text[i];
    if (!isXMLWhitespace(unit)) {
      previousWasSpace = false;
      continue;
    }
    // Whitespace may stay only as a single inner 0x20. "a b" passes, while "a  b" stops at index 2
    // and a tab stops at once.
    if (i == 0 || i + 1 == length || unit != 0x20 || previousWasSpace) {
      return true;
    }
    previousWasSpace = true;
  }
  return false;
}

XObjectPtr normalized(XPathExecutionContext &executionContext, const KestroDOMString &text) {
  // Leading whitespace is dropped in eStart, and a run after a word writes one space on its first
  // unit.
  enum { eStart, eInWord, eAfterSpace } state = eStart;
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &out = result.get();
  out.reserve(text.length() + 1);
  for (const KestroDOMChar unit : text) {
    if (!isXMLWhitespace(unit)) {
      out.push_back(unit);
      state = eInWord;
    } else if (state == eInWord) {
      out.push_back(0x20);
      state = eAfterSpace;
    }
  }
  // A trailing run has left exactly one space to remove: " a  b " becomes "a b " and then "a b".
  // Text of whitespace alone never leaves eStart, so nothing is erased from the empty string.
  if (state == eAfterSpace) {
    out.erase(out.length() - 1, 1);
  }
  return takeString(executionContext, result);
}

} // namespace

XObjectPtr FunctionNormalizeSpace::execute(XPathExecutionContext &executionContext,
                                           KestroNode *context, const Locator *locator) const {
  if (context == nullptr) {
    nullContextNode(executionContext, u"normalize-space()", locator);
  }
  XPathExecutionContext::GetCachedString value(executionContext);
  XObject::string(*context, executionContext, value.get());
  if (!needsNormalizing(value.get())) {
    return takeString(executionContext, value);
  }
  return normalized(executionContext, value.get());
}

XObjectPtr FunctionNormalizeSpace::execute(XPathExecutionContext &executionContext, KestroNode *,
                                           XObjectPtr arg1, const Locator *) const {
  const KestroDOMString &text = arg1->str(executionContext);
  // arg1 itself comes back if it is already a string value, with no copy made here.
  if (!needsNormalizing(text)) {
    return asStringValue(executionContext, arg1);
  }
  return normalized(executionContext, text);
}

Function *FunctionNormalizeSpace::clone(MemoryManager &manager) const {
  return cloneAs(*this, manager);
}

const KestroDOMString &FunctionNormalizeSpace::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresZeroOrOneArgument_1Param, u"normalize-space()");
}

} // namespace kestro
