/*
 * Selects a run of characters by 1-based positions, with both execute forms feeding substringOf.
 * Bounds are rounded and clamped as doubles, turned into character indexes, and mapped to UTF-16
 * units only when the text holds surrogate pairs. An empty selection gives the shared empty
 * string, and a selection of the whole text gives the source value itself.
 */
#include "kestro/xpath/FunctionSubstring.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

#include <algorithm>

namespace kestro {

using namespace functionresults;

namespace {

// Positions are compared as doubles and only then turned into indexes, so that
// infinite and NaN bounds keep their meaning: -Infinity selects from the start,
// NaN selects nothing, and -Infinity + Infinity is NaN.
XObjectPtr substringOf(XPathExecutionContext &executionContext, const XObjectPtr &source,
                       double start, const double *length) {
  const KestroDOMString &text = source->str(executionContext);
  // Positions count characters, not UTF-16 units, so a pair is never split.
  const KestroDOMString::size_type characters = codePointLength(text);
  const double textLength = static_cast<double>(characters);
  const double first = DoubleSupport::round(start);
  // end is exclusive, so without a length it lies one past the last position.
  double end = textLength + 1;
  if (length != nullptr) {
    end = first + DoubleSupport::round(*length);
  }
  if (text.empty() || DoubleSupport::isNaN(first) || DoubleSupport::isNaN(end)) {
    return emptyString(executionContext);
  }
  // Clamping comes after end is computed, so a start before the text uses up part of the length:
  // start 0 and length 3 on "12345" give first 0, end 3, from 1, to 3, and the result "12".
  const double from = std::max(first, 1.0);
  const double to = std::min(end, textLength + 1);
  if (!(from < to)) {
    return emptyString(executionContext);
  }
  // Here 1 <= from < to <= textLength + 1, so both casts are in range and index + count cannot
  // pass the last character.
  const auto index = static_cast<KestroDOMString::size_type>(from - 1);
  const auto count = static_cast<KestroDOMString::size_type>(to - from);
  if (index == 0 && count == characters) {
    return asStringValue(executionContext, source);
  }
  KestroDOMString::size_type firstUnit = index;
  KestroDOMString::size_type endUnit = index + count;
  // Equal counts mean no pairs, so character indexes already are unit offsets. For a pair followed
  // by "ab" (4 units, 3 characters), index 1 and count 1 give units 2 to 3, the "a".
  if (characters != text.length()) {
    firstUnit = skipCharacters(text.c_str(), text.length(), 0, index);
    endUnit = skipCharacters(text.c_str(), text.length(), firstUnit, count);
  }
  XPathExecutionContext::GetCachedString result(executionContext);
  result.get().assign(text.c_str() + firstUnit, endUnit - firstUnit);
  return takeString(executionContext, result);
}

} // namespace

XObjectPtr FunctionSubstring::execute(XPathExecutionContext &executionContext, KestroNode *,
                                      XObjectPtr arg1, XObjectPtr arg2, const Locator *) const {
  // The null length means "to the end of the text"; the three-argument form passes the address of
  // its local instead.
  return substringOf(executionContext, arg1, arg2->num(executionContext), nullptr);
}

XObjectPtr FunctionSubstring::execute(XPathExecutionContext &executionContext, KestroNode *,
                                      XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                                      const Locator *) const {
  const double length = arg3->num(executionContext);
  return substringOf(executionContext, arg1, arg2->num(executionContext), &length);
}

Function *FunctionSubstring::clone(MemoryManager &manager) const { return cloneAs(*this, manager); }

const KestroDOMString &FunctionSubstring::getError(KestroDOMString &result) const {
  return KestroMessageLoader::getMessage(
      result, KestroMessages::FunctionRequiresTwoOrThreeArguments_1Param, u"substring()");
}

} // namespace kestro
