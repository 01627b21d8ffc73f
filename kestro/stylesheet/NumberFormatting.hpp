// Turning the numbers of xsl:number into text.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMessages.hpp"

namespace kestro {

class KestroNumberFormat;
class NumberFormattingInteger;

/// The conversion of a list of numbers into a string that xsl:number performs
/// (XSLT 1.0 §7.7.1), given the evaluated values of its format, lang, letter-value,
/// grouping-separator and grouping-size attributes. The element evaluates the attribute
/// value templates and finds the numbers; this class only formats.
///
/// Format tokens (by the whole token, as the Recommendation lists them):
/// - a run of one decimal-digit family, digit one last and zeros before it ("1", "01",
///   U+0661, U+FF10 U+FF11): decimal in that family, at least as many digits as the
///   token has characters, grouped when both grouping attributes are given;
/// - "A" / "a": Latin alphabetic (A .. Z, AA ..); "I" / "i": roman numerals;
/// - U+03B1: Greek alphabetic, or Greek numerals with letter-value="traditional";
/// - any other token: the format token "1", as the Recommendation requires for a
///   sequence the processor does not offer.
/// The lang attribute does not change the alphabet: the token chooses it.
///
/// Problems are answered, not reported: the caller turns them into run-time errors
/// through its execution context, so its listener sees them. Stateless; safe from any
/// thread as long as the formatter and the result are the caller's own.
class NumberFormatting {
public:
  using size_type = KestroDOMString::size_type;

  enum eProblem {
    eNoProblem = 0,
    /// grouping-separator is more than one character.
    eGroupingSeparatorLength,
    /// letter-value is neither "alphabetic" nor "traditional" where it decides
    /// (the U+03B1 token).
    eLetterValueInvalid
  };

  /// The evaluated attributes; a null pointer is an absent attribute.
  struct Settings {
    const KestroDOMString *format = nullptr;
    const KestroDOMString *lang = nullptr;
    const KestroDOMString *letterValue = nullptr;
    const KestroDOMString *groupingSeparator = nullptr;
    const KestroDOMString *groupingSize = nullptr;
  };

  /// The catalogue message for a problem (not meaningful for eNoProblem).
  static KestroMessages::Codes getMessageCode(eProblem problem) noexcept;

  /// Sets `formatter`'s grouping from the two attributes: grouping is on only when both
  /// are present and not empty; the size is read as a whole number (anything else, or a
  /// negative value, is 0, which means no grouping). A separator of more than one
  /// character (a surrogate pair is one) is a problem and leaves grouping off.
  static eProblem configureGrouping(const KestroDOMString *groupingSeparator,
                                    const KestroDOMString *groupingSize,
                                    KestroNumberFormat &formatter);

  /// Appends the formatted list to `result`: configures `formatter`'s grouping, then
  /// writes the leader, each number in its format token with the separators between
  /// them, and the trailer. On a problem `result` holds what was written before it.
  static eProblem formatNumberList(const NumberFormattingInteger *numbers, size_type count,
                                   const Settings &settings, KestroNumberFormat &formatter,
                                   KestroDOMString &result);

  /// Appends one number written in one format token (grouping as already set on
  /// `formatter`).
  static eProblem formatNumber(const NumberFormattingInteger &number, const KestroDOMChar *token,
                               size_type tokenLength, const KestroDOMString *letterValue,
                               KestroNumberFormat &formatter, KestroDOMString &result);

  /// What xsl:number with a `value` attribute writes for the number the expression gave:
  /// NaN, the infinities and numbers below 0.5 as their XPath string (so 0.3 gives "0.3"
  /// and -2 gives "-2"), every other number rounded as XPath's round() does and then
  /// formatted as a list of one, at its full size (no wrap-around).
  static eProblem formatValue(double value, const Settings &settings, KestroNumberFormat &formatter,
                              KestroDOMString &result);

  NumberFormatting() = delete;
};

} // namespace kestro
