// Character classes that xsl:number's format string is read by.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// The two Unicode properties a numbering format depends on: whether a character is
/// alphanumeric (general category Nd, Nl, No, Lu, Ll, Lt, Lm or Lo, as XSLT 1.0 §7.7.1
/// defines format tokens), and, for a decimal digit (category Nd), the zero of its digit
/// family. Every Nd character belongs to a run of ten code points holding the values 0
/// to 9 in order, so knowing the zero is enough to write any digit of the family.
///
/// The tables are constant data from the Unicode Character Database (version 14.0);
/// the members are pure and safe from any thread. Characters are code points: a
/// surrogate pair in the UTF-16 text is one character.
class NumberFormattingCharacters {
public:
  using size_type = KestroDOMString::size_type;

  /// What decimalZero answers for a character that is not a decimal digit.
  static constexpr char32_t s_notADigit = 0xFFFFFFFF;

  static bool isAlphanumeric(char32_t c) noexcept;

  /// The code point of digit zero of c's family, or s_notADigit.
  static char32_t decimalZero(char32_t c) noexcept;

  /// The code point starting at `index` (a well-formed surrogate pair counts as one;
  /// a lone surrogate is taken as it is); `index` moves past it.
  static char32_t nextCodePoint(const KestroDOMChar *units, size_type length,
                                size_type &index) noexcept;

  /// Appends c as one unit or as a surrogate pair.
  static void appendCodePoint(char32_t c, KestroDOMString &result);

  /// The number of characters (not units) in the text.
  static size_type countCodePoints(const KestroDOMString &text) noexcept;

  NumberFormattingCharacters() = delete;
};

} // namespace kestro
