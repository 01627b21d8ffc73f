// The numbering sequences xsl:number writes a single number in.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class KestroNumberFormat;
class NumberFormattingInteger;

/// Writers for one number in one numbering sequence; each appends to `result`. Numbers
/// are whole and not negative, of any size. The tables are constant data, so every
/// member may be called from any thread.
class NumberFormattingSequences {
public:
  using size_type = KestroDOMString::size_type;

  /// "ZABCDEFGHIJKLMNOPQRSTUVWXY": the letter for a remainder of 0 comes first.
  static const KestroDOMChar s_latinAlphabet[];
  static const size_type s_latinAlphabetLength;
  /// U+03C9 then U+03B1 to U+03C8 (25 letters, final sigma and sigma both present).
  static const KestroDOMChar s_greekAlphabet[];
  static const size_type s_greekAlphabetLength;
  /// The Greek numeral letters for 1 to 9 of the hundreds, tens and units.
  static const KestroDOMChar s_greekHundreds[];
  static const KestroDOMChar s_greekTens[];
  static const KestroDOMChar s_greekUnits[];
  /// Written before a numeral letter once for each factor of 1000 it stands for.
  static constexpr KestroDOMChar s_greekThousandsSign = 0x03D9;

  /// The bijective base-`size` numeral over `alphabet` (where alphabet[0] is the
  /// size-th letter): with the Latin table 1 is "A", 26 "Z", 27 "AA", 703 "AAA". Zero
  /// writes nothing. With `lowerCase`, ASCII capitals are written in lower case.
  static void appendAlphabetic(const NumberFormattingInteger &number, const KestroDOMChar *alphabet,
                               size_type size, bool lowerCase, KestroDOMString &result);

  /// Roman numerals for 1 to 3999; "0" for zero and "#error" above 3999.
  static void appendRoman(const NumberFormattingInteger &number, bool lowerCase,
                          KestroDOMString &result);

  /// Greek numerals: hundreds, tens and units letters for each group of three digits,
  /// each letter of the group that stands for thousands^k preceded by k thousands signs
  /// (2024 is U+03D9 β κ δ). Every digit is written, however large the number; zero
  /// writes nothing.
  static void appendGreekTraditional(const NumberFormattingInteger &number,
                                     KestroDOMString &result);

  /// Decimal digits of the family whose zero is `zero`, at least `width` digits (zeros
  /// in front), grouped as `formatter` says. A number that fits in 64 bits is written by
  /// `formatter`'s own `format` (grouping switched off for the call), so a replaced
  /// formatter still decides its digits; a larger one is written from its own digits.
  /// Grouping is applied after padding, so "0001" with "," and 3 writes 7 as "0,007".
  static void appendDecimal(const NumberFormattingInteger &number, char32_t zero, size_type width,
                            KestroNumberFormat &formatter, KestroDOMString &result);

  NumberFormattingSequences() = delete;
};

} // namespace kestro
