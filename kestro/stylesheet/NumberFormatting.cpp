/*
 * Turns a list of numbers, or one double, into text as directed by a format string and the
 * grouping and letter-value settings. formatValue rounds its double and passes it on as a list of
 * one; formatNumberList sets up the formatter, splits the format into pieces and calls
 * formatNumber for each number between leader and trailer. formatNumber picks the numbering
 * sequence from the token and appends to the result. Problems come back as codes, and the first
 * one ends the work.
 */
#include "kestro/stylesheet/NumberFormatting.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/stylesheet/KestroNumberFormat.hpp"
#include "kestro/stylesheet/NumberFormattingCharacters.hpp"
#include "kestro/stylesheet/NumberFormattingInteger.hpp"
#include "kestro/stylesheet/NumberFormattingSequences.hpp"
#include "kestro/stylesheet/NumberFormattingTokens.hpp"

namespace kestro {

namespace {

const KestroDOMChar s_alphabetic[] = u"alphabetic";
const KestroDOMChar s_traditional[] = u"traditional";
const KestroDOMChar s_defaultFormat[] = u"1";

constexpr char32_t s_greekSmallAlpha = 0x03B1;

// The zero of the digit family when the token is zeros followed by a one of a single
// family ("1", "001", U+0661); NumberFormattingCharacters::s_notADigit otherwise.
char32_t decimalTokenZero(const KestroDOMChar *token, NumberFormattingCharacters::size_type length,
                          NumberFormattingCharacters::size_type &width) {
  using Characters = NumberFormattingCharacters;
  width = 0;
  char32_t zero = Characters::s_notADigit;
  Characters::size_type index = 0;
  while (index < length) {
    const char32_t c = Characters::nextCodePoint(token, length, index);
    const char32_t family = Characters::decimalZero(c);
    // The first digit fixes the family; a character that is no digit, or a digit of another
    // family, rules the token out.
    if (family == Characters::s_notADigit || (zero != Characters::s_notADigit && family != zero)) {
      return Characters::s_notADigit;
    }
    zero = family;
    // Counts characters rather than UTF-16 units, so a digit stored as a surrogate pair adds one.
    // After a failed match the count is partial and must not be used.
    ++width;
    // nextCodePoint has already moved index past c, so index == length marks the last character.
    // "01" passes as zero then one; "10" fails at once, because a one is only accepted at the end.
    const char32_t expected = index == length ? zero + 1 : zero;
    if (c != expected) {
      return Characters::s_notADigit;
    }
  }
  return zero;
}

} // namespace

KestroMessages::Codes NumberFormatting::getMessageCode(eProblem problem) noexcept {
  // Every value other than eGroupingSeparatorLength lands on the letter-value message, eNoProblem
  // included, so callers must test for a problem first.
  return problem == eGroupingSeparatorLength ? KestroMessages::GroupingSeparatorLength
                                             : KestroMessages::LetterValueInvalid;
}

NumberFormatting::eProblem
NumberFormatting::configureGrouping(const KestroDOMString *groupingSeparator,
                                    const KestroDOMString *groupingSize,
                                    KestroNumberFormat &formatter) {
  // Switched off first so that each early return below leaves grouping off, even on a formatter
  // that had it on before.
  formatter.setGroupingUsed(false);
  // Checked ahead of the size, so a separator that is too long is a problem even when no grouping
  // size is given.
  if (groupingSeparator != nullptr &&
      NumberFormattingCharacters::countCodePoints(*groupingSeparator) > 1) {
    return eGroupingSeparatorLength;
  }
  if (groupingSeparator == nullptr || groupingSize == nullptr || groupingSeparator->empty() ||
      groupingSize->empty()) {
    return eNoProblem;
  }
  formatter.setGroupingSeparator(*groupingSeparator);
  formatter.setGroupingSize(WideStringToUnsignedLong(groupingSize->c_str()));
  // Set even when the size came out as 0; the formatter itself then treats 0 as no grouping.
  formatter.setGroupingUsed(true);
  return eNoProblem;
}

NumberFormatting::eProblem
NumberFormatting::formatNumber(const NumberFormattingInteger &number, const KestroDOMChar *token,
                               size_type tokenLength, const KestroDOMString *letterValue,
                               KestroNumberFormat &formatter, KestroDOMString &result) {
  using Sequences = NumberFormattingSequences;
  size_type width = 0;
  // Decimal tokens are tried first because they may have several characters, such as "001",
  // whereas the switch below deals only with tokens of a single unit.
  const char32_t zero = decimalTokenZero(token, tokenLength, width);
  if (zero != NumberFormattingCharacters::s_notADigit) {
    Sequences::appendDecimal(number, zero, width, formatter, result);
    return eNoProblem;
  }
  // A longer token such as "AA" or "ii" skips the switch and is written in decimal by the fallback
  // at the end.
  if (tokenLength == 1) {
    switch (token[0]) {
    case u'A':
    case u'a':
      Sequences::appendAlphabetic(number, Sequences::s_latinAlphabet,
                                  Sequences::s_latinAlphabetLength, token[0] == u'a', result);
      return eNoProblem;
    case u'I':
    case u'i':
      Sequences::appendRoman(number, token[0] == u'i', result);
      return eNoProblem;
    // The only token for which letterValue is looked at; with "A" or "i" an invalid value goes
    // unnoticed.
    case s_greekSmallAlpha:
      // Without letter-value the alphabetic sequence is the natural reading of the
      // token; only a value that is neither name is an error.
      if (letterValue == nullptr || letterValue->empty() ||
          KestroDOMString::equals(*letterValue, s_alphabetic)) {
        Sequences::appendAlphabetic(number, Sequences::s_greekAlphabet,
                                    Sequences::s_greekAlphabetLength, false, result);
        return eNoProblem;
      }
      if (KestroDOMString::equals(*letterValue, s_traditional)) {
        Sequences::appendGreekTraditional(number, result);
        return eNoProblem;
      }
      // Nothing has been appended for this number yet, but earlier numbers of the list and the
      // leader are already in the result.
      return eLetterValueInvalid;
    default:
      break;
    }
  }
  // A sequence this processor does not offer is written as with the token "1".
  Sequences::appendDecimal(number, u'0', 1, formatter, result);
  return eNoProblem;
}

NumberFormatting::eProblem
NumberFormatting::formatNumberList(const NumberFormattingInteger *numbers, size_type count,
                                   const Settings &settings, KestroNumberFormat &formatter,
                                   KestroDOMString &result) {
  // Done before the leader is written, so a grouping problem leaves the result untouched.
  const eProblem grouping =
      configureGrouping(settings.groupingSeparator, settings.groupingSize, formatter);
  if (grouping != eNoProblem) {
    return grouping;
  }
  MemoryManager &manager = formatter.getMemoryManager();
  const KestroDOMString defaultFormat(s_defaultFormat, manager);
  // An absent format and an empty one are treated alike: both become "1".
  const bool useDefault = settings.format == nullptr || settings.format->empty();
  const NumberFormattingTokens tokens(useDefault ? defaultFormat : *settings.format, manager);

  const NumberFormattingTokens::Piece leader = tokens.getLeader();
  // Leader and trailer are written outside the loop, so they appear even when count is 0.
  result.append(leader.units, leader.length);
  for (size_type index = 0; index < count; ++index) {
    // Separators stand only between numbers: three numbers ask for the ones before index 1 and
    // index 2.
    if (index != 0) {
      const NumberFormattingTokens::Piece separator = tokens.getSeparatorBefore(index);
      result.append(separator.units, separator.length);
    }
    const NumberFormattingTokens::Piece token = tokens.getFormatToken(index);
    const eProblem problem = formatNumber(numbers[index], token.units, token.length,
                                          settings.letterValue, formatter, result);
    if (problem != eNoProblem) {
      // Leaves at the first problem, so later numbers and the trailer are not written.
      return problem;
    }
  }
  const NumberFormattingTokens::Piece trailer = tokens.getTrailer();
  result.append(trailer.units, trailer.length);
  return eNoProblem;
}

NumberFormatting::eProblem NumberFormatting::formatValue(double value, const Settings &settings,
                                                         KestroNumberFormat &formatter,
                                                         KestroDOMString &result) {
  // NaN needs its own test, since NaN < 0.5 is false and it would go on to be rounded. The value
  // 0.5 itself passes and rounds up to 1, so no zero reaches the list from here. The settings are
  // not examined on this path, so it cannot report a problem.
  if (DoubleSupport::isNaN(value) || DoubleSupport::isPositiveInfinity(value) ||
      DoubleSupport::isNegativeInfinity(value) || value < 0.5) {
    NumberToDOMString(value, result);
    return eNoProblem;
  }
  const NumberFormattingInteger number = NumberFormattingInteger::fromRoundedDouble(
      DoubleSupport::round(value), formatter.getMemoryManager());
  return formatNumberList(&number, 1, settings, formatter, result);
}

} // namespace kestro
