#include "kestro/xpath/FunctionTranslate.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/xpath/FunctionResults.hpp"

namespace kestro {

using namespace functionresults;

namespace {

using size_type = KestroDOMString::size_type;
constexpr size_type npos = KestroDOMString::npos;

// Where the character at text[index, index + width) stands in `map`, counted in
// characters; npos when it is not there. A map without surrogate pairs is searched unit
// by unit, where a pair of the text can never match.
size_type positionIn(const KestroDOMString &map, bool mapHasPairs, const KestroDOMString &text,
                     size_type index, size_type width) {
  if (!mapHasPairs) {
    if (width == 1) {
      for (size_type k = 0; k < map.length(); ++k) {
        if (map[k] == text[index]) {
          return k;
        }
      }
    }
    return npos;
  }
  size_type position = 0;
  for (size_type unit = 0; unit < map.length(); ++position) {
    const size_type mapWidth = characterWidth(map.c_str(), map.length(), unit);
    if (mapWidth == width && map.compare(unit, width, text, index, width) == 0) {
      return position;
    }
    unit += mapWidth;
  }
  return npos;
}

} // namespace

XObjectPtr FunctionTranslate::execute(XPathExecutionContext &executionContext, KestroNode *,
                                      XObjectPtr arg1, XObjectPtr arg2, XObjectPtr arg3,
                                      const Locator *) const {
  const KestroDOMString &text = arg1->str(executionContext);
  const KestroDOMString &from = arg2->str(executionContext);
  const KestroDOMString &to = arg3->str(executionContext);
  // The maps pair characters, not units: a surrogate pair is looked up, replaced and
  // dropped as one character in the text and in both maps.
  const bool fromHasPairs = codePointLength(from) != from.length();
  const bool toHasPairs = codePointLength(to) != to.length();
  XPathExecutionContext::GetCachedString result(executionContext);
  KestroDOMString &out = result.get();
  out.reserve(text.length());
  for (size_type i = 0; i < text.length();) {
    const size_type width = characterWidth(text.c_str(), text.length(), i);
    const size_type position = positionIn(from, fromHasPairs, text, i, width);
    if (position == npos) {
      out.append(text, i, width);
    } else if (!toHasPairs) {
      if (position < to.length()) {
        out.push_back(to[position]);
      }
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
