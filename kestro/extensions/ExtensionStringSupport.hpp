// UTF-16 character boundaries for the string extension functions.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroUTF16.hpp"

namespace kestro {

/// The string functions count and cut in UTF-16 units, as the XPath functions do,
/// but never leave half a surrogate pair behind: a cut that would split a pair
/// moves to the character's edge instead.
class ExtensionStringSupport {
public:
  using size_type = KestroDOMString::size_type;

  /// The units of the character at `index`: 2 for a surrogate pair, else 1.
  static size_type characterLength(const KestroDOMString &text, size_type index) {
    return index + 1 < text.length() && KestroUTF16::isHighSurrogate(text[index]) &&
                   KestroUTF16::isLowSurrogate(text[index + 1])
               ? 2
               : 1;
  }

  /// True when a cut before `index` would split a surrogate pair of `text`.
  static bool splitsPair(const KestroDOMChar *text, size_type length, size_type index) {
    return index > 0 && index < length && KestroUTF16::isHighSurrogate(text[index - 1]) &&
           KestroUTF16::isLowSurrogate(text[index]);
  }

  /// Appends the units [start, end) of `text`, leaving out the half of a pair that
  /// either end would cut off.
  static void appendWhole(KestroDOMString &result, const KestroDOMChar *text, size_type length,
                          size_type start, size_type end) {
    if (splitsPair(text, length, start)) {
      ++start;
    }
    if (end > start && splitsPair(text, length, end)) {
      --end;
    }
    if (end > start) {
      result.append(text + start, end - start);
    }
  }
};

} // namespace kestro
