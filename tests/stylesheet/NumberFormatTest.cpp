// xsl:number's conversion of numbers into text: format tokens, the numbering sequences,
// grouping, numbers beyond 32 and 64 bits, and the decimal writer.
#include "kestro/stylesheet/DecimalToRoman.hpp"
#include "kestro/stylesheet/KestroNumberFormat.hpp"
#include "kestro/stylesheet/NumberFormatting.hpp"
#include "kestro/stylesheet/NumberFormattingCharacters.hpp"
#include "kestro/stylesheet/NumberFormattingInteger.hpp"
#include "kestro/stylesheet/NumberFormattingTokens.hpp"

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

#include "tests/support/CountingMemoryManager.hpp"
#include "../support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kestro::KestroDOMString;
using kestro::KestroMemMgrs;
using kestro::KestroMessages;
using kestro::KestroNumberFormat;
using kestro::NumberFormatting;
using kestro::NumberFormattingCharacters;
using kestro::NumberFormattingInteger;
using kestro::NumberFormattingTokens;
using kestro::testing::narrow;

namespace {

using Text = std::optional<std::u16string>;

// Copies by length instead of stopping at a terminator, so the comparison sees each unit the
// string holds.
std::u16string toU16(const KestroDOMString &text) {
  return std::u16string(text.c_str(), text.length());
}

// Passes the length explicitly. An empty input becomes a string of length zero, which the tests
// keep apart from an attribute that is absent.
KestroDOMString toDOM(const std::u16string &text) {
  return KestroDOMString(text.c_str(), KestroMemMgrs::getDefault(),
                         static_cast<KestroDOMString::size_type>(text.size()));
}

/// The attributes of one xsl:number, absent where not given.
struct Attributes {
  // With nullopt the matching pointer in Settings is left untouched, while an empty string is
  // passed on as a given but empty attribute. The tables below test both, for example in the rows
  // of the token lists that expect 4.5.
  Text format;
  Text letterValue;
  // Grouping takes effect only when this and the size are both given and usable; one alone leaves
  // the digits ungrouped.
  Text groupingSeparator;
  Text groupingSize;
};

/// Runs the list formatting with owned strings for every given attribute.
struct Outcome {
  // Overwritten with the return value of the formatting call, so a test can check the problem and
  // the text of the same run.
  NumberFormatting::eProblem problem = NumberFormatting::eNoProblem;
  std::u16string text;
};

// Drives the list entry point from start to end: turns the values into integers, the attributes
// into strings, and hands both to formatNumberList. Most tables below come through here, either
// directly or by way of formatOne.
Outcome formatList(const std::vector<std::uint64_t> &values, const Attributes &attributes) {
  kestro::MemoryManager &manager = KestroMemMgrs::getDefault();
  std::vector<NumberFormattingInteger> numbers;
  for (const std::uint64_t value : values) {
    numbers.emplace_back(value, manager);
  }
  // These optionals own the strings that the settings point to, so they must live until the
  // formatting call has returned. Moving one into an if block below would leave a dangling
  // pointer.
  std::optional<KestroDOMString> format;
  std::optional<KestroDOMString> letterValue;
  std::optional<KestroDOMString> separator;
  std::optional<KestroDOMString> size;
  NumberFormatting::Settings settings;
  if (attributes.format) {
    // emplace returns a reference to the string stored inside the optional, so its address stays
    // valid as long as the optional is neither reset nor filled again.
    settings.format = &format.emplace(toDOM(*attributes.format));
  }
  if (attributes.letterValue) {
    settings.letterValue = &letterValue.emplace(toDOM(*attributes.letterValue));
  }
  if (attributes.groupingSeparator) {
    settings.groupingSeparator = &separator.emplace(toDOM(*attributes.groupingSeparator));
  }
  if (attributes.groupingSize) {
    settings.groupingSize = &size.emplace(toDOM(*attributes.groupingSize));
  }
  // A new formatter for each run, so grouping switched on by one table row cannot carry over to
  // the next.
  KestroNumberFormat formatter(manager);
  KestroDOMString result(manager);
  Outcome run;
  // An empty list is a valid input: data() may then be null, but the count passed with it is 0.
  // The leader and trailer are still written, as the row expecting () shows.
  run.problem = NumberFormatting::formatNumberList(
      numbers.data(), static_cast<NumberFormatting::size_type>(numbers.size()), settings, formatter,
      result);
  // Read even when a problem was reported, which lets a test check that nothing was written in
  // that case.
  run.text = toU16(result);
  return run;
}

// Shortcut for one number without grouping. It expects no problem, but with a non-fatal check, so
// the text is still returned and compared by the caller.
std::u16string formatOne(std::uint64_t value, const std::u16string &format,
                         Text letterValue = std::nullopt) {
  const Outcome run = formatList({value}, {format, std::move(letterValue), {}, {}});
  EXPECT_EQ(run.problem, NumberFormatting::eNoProblem) << narrow(format);
  return run.text;
}

// The counterpart of formatList for a double. It passes the value unrounded, so rounding, NaN,
// infinities and numbers too small for a numbering sequence are left to
// NumberFormatting::formatValue. The strings must outlive the call here too.
Outcome formatValue(double value, const Attributes &attributes) {
  kestro::MemoryManager &manager = KestroMemMgrs::getDefault();
  std::optional<KestroDOMString> format;
  std::optional<KestroDOMString> letterValue;
  std::optional<KestroDOMString> separator;
  std::optional<KestroDOMString> size;
  NumberFormatting::Settings settings;
  if (attributes.format) {
    settings.format = &format.emplace(toDOM(*attributes.format));
  }
  if (attributes.letterValue) {
    settings.letterValue = &letterValue.emplace(toDOM(*attributes.letterValue));
  }
  if (attributes.groupingSeparator) {
    settings.groupingSeparator = &separator.emplace(toDOM(*attributes.groupingSeparator));
  }
  if (attributes.groupingSize) {
    settings.groupingSize = &size.emplace(toDOM(*attributes.groupingSize));
  }
  KestroNumberFormat formatter(manager);
  KestroDOMString result(manager);
  Outcome run;
  run.problem = NumberFormatting::formatValue(value, settings, formatter, result);
  run.text = toU16(result);
  return run;
}

// One row for the tables that need no letter-value. The traditional Greek table leaves the format
// empty, because its loop passes the token itself.
struct OneNumberCase {
  std::u16string format;
  std::uint64_t value;
  std::u16string expected;
};

// ---------------------------------------------------------------------------------------
// Each kind of format token, one number at a time.

TEST(NumberFormatTokenKinds, DecimalTokensPadToTheTokenLength) {
  // The token's length is a minimum width. Under 01 the number 7 is padded to 07 and 0 to 00,
  // while 123 is already wider and is written whole, not cut.
  const OneNumberCase cases[] = {
      {u"1", 1, u"1"},      {u"1", 1234567, u"1234567"}, {u"01", 7, u"07"}, {u"001", 7, u"007"},
      {u"01", 123, u"123"}, {u"0001", 10, u"0010"},      {u"1", 0, u"0"},   {u"01", 0, u"00"},
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, c.format), c.expected) << narrow(c.format) << " " << c.value;
  }
}

// The token's digits choose the family, and each decimal digit is written as that family's zero
// plus the digit. With U+0661 the zero is U+0660, so the 4 of 1234 becomes U+0664. For the bold
// digits, 7 gives U+1D7CE plus 7, which is U+1D7D5.
TEST(NumberFormatTokenKinds, OtherDigitFamiliesWriteTheirOwnDigits) {
  const OneNumberCase cases[] = {
      // Arabic-Indic
      {u"\u0661", 5, u"\u0665"},
      {u"\u0661", 1234, u"\u0661\u0662\u0663\u0664"},
      // Fullwidth, with padding
      {u"\uFF10\uFF11", 5, u"\uFF10\uFF15"},
      {u"\uFF10\uFF11", 15, u"\uFF11\uFF15"},
      // Devanagari
      {u"\u0967", 90, u"\u096F\u0966"},
      // Thai digit one is a digit family, not an unsupported sequence
      {u"\u0E51", 42, u"\u0E54\u0E52"},
      // Mathematical bold digits, outside the BMP: written as surrogate pairs, and the
      // width counts characters, not units.
      {u"\U0001D7CE\U0001D7CF", 7, u"\U0001D7CE\U0001D7D5"},
      {u"\U0001D7CF", 20, u"\U0001D7D0\U0001D7CE"},
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, c.format), c.expected) << narrow(c.format) << " " << c.value;
  }
}

// There is no letter for zero, so each step takes one off before dividing by 26. For 28: 27 is 1
// times 26 with remainder 1, giving B; then 1 less one is 0, giving A, so AB. For 702: 701 leaves
// 25, giving Z, with quotient 26, which gives Z again. Zero itself yields an empty string.
TEST(NumberFormatTokenKinds, LatinAlphabeticIsBijectiveBase26) {
  const OneNumberCase cases[] = {
      {u"A", 1, u"A"},
      {u"A", 26, u"Z"},
      {u"A", 27, u"AA"},
      {u"A", 28, u"AB"},
      {u"A", 52, u"AZ"},
      {u"A", 53, u"BA"},
      {u"A", 702, u"ZZ"},
      {u"A", 703, u"AAA"},
      {u"a", 1, u"a"},
      {u"a", 28, u"ab"},
      {u"a", 702, u"zz"},
      {u"A", 0, u""},
      {u"A", 18446744073709551615ULL, u"GKGWBYLWRXTLPO"},
      {u"A", 4294967297ULL, u"MWLQKWW"},
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, c.format), c.expected) << narrow(c.format) << " " << c.value;
  }
}

TEST(NumberFormatTokenKinds, RomanNumeralsUpToThreeThousandNineHundredNinetyNine) {
  // The rows cover the subtractive forms and both ends of the range. 1994 splits into 1000, 900,
  // 90 and 4, hence m, cm, xc, iv. From 4000 the result is the text #error with no problem
  // reported, and 0 falls back to a plain 0.
  const OneNumberCase cases[] = {
      {u"i", 1, u"i"},
      {u"i", 4, u"iv"},
      {u"i", 9, u"ix"},
      {u"I", 14, u"XIV"},
      {u"I", 40, u"XL"},
      {u"I", 90, u"XC"},
      {u"I", 400, u"CD"},
      {u"I", 900, u"CM"},
      {u"i", 1994, u"mcmxciv"},
      {u"I", 2024, u"MMXXIV"},
      {u"I", 3888, u"MMMDCCCLXXXVIII"},
      {u"I", 3999, u"MMMCMXCIX"},
      {u"I", 4000, u"#error"},
      {u"i", 4000, u"#error"},
      {u"I", 0, u"0"},
      {u"I", 18446744073709551615ULL, u"#error"},
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, c.format), c.expected) << narrow(c.format) << " " << c.value;
  }
}

TEST(NumberFormatTokenKinds, GreekAlphabeticUsesTheTwentyFiveLetterTable) {
  // letterValue is optional here so that the rows can tell an absent attribute from an empty one;
  // both give the alphabetic reading.
  struct Case {
    Text letterValue;
    std::uint64_t value;
    std::u16string expected;
  };
  // Works like the Latin letters, but in base 25, as final sigma has its own place. For 50: 49 is
  // 1 times 25 with remainder 24, which is omega, and the quotient 1 gives alpha in front. For
  // 626: 625 leaves 0, giving alpha, and the quotient 25 gives omega.
  const Case cases[] = {
      // Without letter-value the alphabetic reading is taken, not an error.
      {std::nullopt, 1, u"\u03B1"},
      {std::nullopt, 2, u"\u03B2"},
      {std::nullopt, 17, u"\u03C1"},
      {std::nullopt, 18, u"\u03C2"}, // final sigma is a letter of the table
      {std::nullopt, 19, u"\u03C3"},
      {std::nullopt, 24, u"\u03C8"},
      {std::nullopt, 25, u"\u03C9"},
      {std::nullopt, 26, u"\u03B1\u03B1"},
      {u"alphabetic", 25, u"\u03C9"},
      {u"alphabetic", 26, u"\u03B1\u03B1"},
      {u"alphabetic", 50, u"\u03B1\u03C9"},
      {u"alphabetic", 626, u"\u03C9\u03B1"},
      {u"", 3, u"\u03B3"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(formatOne(c.value, u"\u03B1", c.letterValue), c.expected) << c.value;
  }
}

// Here letters stand for values, not positions: separate letters for units, tens and hundreds,
// with zero digits left out. 123 is written as 100, 20 and 3. 2024 becomes the sign with 2, then
// 20 and 4, with nothing for the missing hundreds.
TEST(NumberFormatTokenKinds, GreekTraditionalWritesEveryDigit) {
  // Put before each letter of a higher group of three digits, once for each factor of 1000. In
  // 12345 both the 10 and the 2 of the thousands carry one sign, while 300, 40 and 5 carry none.
  const std::u16string mark = u"\u03D9";
  const OneNumberCase cases[] = {
      {u"", 1, u"\u03B1"},
      {u"", 6, u"\u03DB"},
      {u"", 9, u"\u03B8"},
      {u"", 10, u"\u03B9"},
      {u"", 90, u"\u03DF"},
      {u"", 100, u"\u03C1"},
      {u"", 123, u"\u03C1\u03BA\u03B3"},
      {u"", 200, u"\u03C2"},
      {u"", 300, u"\u03C4"},
      {u"", 999, u"\u03E1\u03DF\u03B8"},
      {u"", 1000, mark + u"\u03B1"},
      {u"", 2024, mark + u"\u03B2\u03BA\u03B4"},
      // Two thousands digits: both are written.
      {u"", 12345, mark + u"\u03B9" + mark + u"\u03B2\u03C4\u03BC\u03B5"},
      // From a million on, each further factor of 1000 adds a sign.
      {u"", 1000000, mark + mark + u"\u03B1"},
      {u"", 1001001, mark + mark + u"\u03B1" + mark + u"\u03B1\u03B1"},
      {u"", 0, u""},
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, u"\u03B1", u"traditional"), c.expected) << c.value;
  }
}

TEST(NumberFormatTokenKinds, UnofferedSequencesAreWrittenAsTokenOne) {
  // The values are chosen so that a wrong reading shows. 28 would come out as ab or AB if only the
  // last letter were judged. 5 has a single digit, so 11 or 10 would give 05 if their length were
  // still used as a width.
  const OneNumberCase cases[] = {
      {u"ab", 28, u"28"}, // judged by the whole token, not its last letter
      {u"xA", 28, u"28"},     {u"Ii", 28, u"28"},
      {u"\u0391", 28, u"28"}, // Greek capital alpha: no table offered
      {u"\u0430", 5, u"5"},   // Cyrillic, Hebrew, Georgian, kana, CJK
      {u"\u05D0", 5, u"5"},   {u"\u10D0", 5, u"5"},
      {u"\u3042", 5, u"5"},   {u"\u30A2", 5, u"5"},
      {u"\u4E00", 5, u"5"},   {u"\u58F9", 5, u"5"},
      {u"11", 5, u"5"}, // not zeros followed by one
      {u"0", 5, u"5"},        {u"2", 5, u"5"},
      {u"10", 5, u"5"},       {u"0\u0661", 5, u"5"}, // two digit families in one token
      {u"\u2460", 5, u"5"},                          // circled one (category No) is alphanumeric
      {u"1\u00B2", 5, u"5"},                         // superscript two (No) joins the token
  };
  for (const OneNumberCase &c : cases) {
    EXPECT_EQ(formatOne(c.value, c.format), c.expected) << narrow(c.format) << " " << c.value;
  }
}

TEST(NumberFormatTokenKinds, IllegalLetterValueForTheGreekTokenIsAProblem) {
  // The Greek alpha is the token for which letter-value chooses between two sequences, so an
  // unknown value cannot be resolved there.
  const Outcome run = formatList({3}, {u"\u03B1", u"numeric", {}, {}});
  EXPECT_EQ(run.problem, NumberFormatting::eLetterValueInvalid);
  EXPECT_EQ(NumberFormatting::getMessageCode(run.problem), KestroMessages::LetterValueInvalid);
  // Letter-value decides nothing for the Latin tokens and is not checked there.
  EXPECT_EQ(formatOne(3, u"a", u"numeric"), u"c");
  // Stays Roman despite the alphabetic letter-value. formatOne also checks that no problem was
  // reported.
  EXPECT_EQ(formatOne(3, u"i", u"alphabetic"), u"iii");
}

// ---------------------------------------------------------------------------------------
// Token lists: leader, trailer, separators, reuse of the last token.

TEST(NumberFormatTokenLists, SeparatorsLeaderAndTrailer) {
  struct Case {
    Text format;
    std::vector<std::uint64_t> values;
    std::u16string expected;
  };
  // The format is split into alternating runs of alphanumeric and other characters. With 1-1.1 and
  // four numbers, the first three use their own tokens, and the fourth takes the last token again
  // with the full stop before it. A format with one token has no separator to reuse, so a full
  // stop joins the numbers. In a)b the token b is not offered, so 2 and 3 appear as digits.
  const Case cases[] = {
      {u"1. ", {3}, u"3. "},
      {u"(a)", {3}, u"(c)"},
      {u"1.1", {2, 5}, u"2.5"},
      {u"1", {1, 2, 3}, u"1.2.3"},
      {std::nullopt, {4, 5}, u"4.5"},
      {u"", {4, 5}, u"4.5"},
      {u"1-1.1", {1, 2, 3, 4}, u"1-2.3.4"}, // the last token's own separator is reused
      {u"A.1", {1, 2, 3}, u"A.2.3"},
      {u"[1]", {1, 2}, u"[1.2]"},
      {u"1)a", {1, 2}, u"1)b"},
      {u"--", {5}, u"--5"}, // one separator run is a leader only
      {u"--", {5, 6}, u"--5.6"},
      {u"#1", {3}, u"#3"},
      {u"1a", {3}, u"3"}, // one alphanumeric token, not offered
      {u"a)b", {1, 2, 3}, u"a)2)3"},
      {u"1\u0301", {5}, u"5\u0301"},               // a combining mark separates
      {u"1\U0001F600I", {1, 4}, u"1\U0001F600IV"}, // a surrogate-pair separator
      {u"1.A.i.", {2, 3, 4}, u"2.C.iv."},
      {u"I-01", {3, 4, 5}, u"III-04-05"},
      {u"1", {}, u""},
      {u"(1)", {}, u"()"},
  };
  for (const Case &c : cases) {
    const Outcome run = formatList(c.values, {c.format, {}, {}, {}});
    EXPECT_EQ(run.problem, NumberFormatting::eNoProblem);
    EXPECT_EQ(run.text, c.expected) << narrow(c.format.value_or(u"<absent>"));
  }
}

TEST(NumberFormatTokenLists, TokensOfTheSplitFormat) {
  const KestroDOMString format(u"<<1.a-A>>", KestroMemMgrs::getDefault());
  const NumberFormattingTokens tokens(format, KestroMemMgrs::getDefault());
  // A Piece is a pointer with a length, so the text has to be cut by the length and not read up to
  // a terminator.
  auto text = [](NumberFormattingTokens::Piece piece) {
    return std::u16string(piece.units, piece.length);
  };
  EXPECT_EQ(text(tokens.getLeader()), u"<<");
  EXPECT_EQ(text(tokens.getTrailer()), u">>");
  ASSERT_EQ(tokens.getFormatTokenCount(), 3U);
  EXPECT_EQ(text(tokens.getFormatToken(0)), u"1");
  EXPECT_EQ(text(tokens.getFormatToken(1)), u"a");
  EXPECT_EQ(text(tokens.getFormatToken(2)), u"A");
  // An index past the end gives the last token. This is what lets a list of numbers be longer than
  // the list of tokens, and separators below follow the same rule.
  EXPECT_EQ(text(tokens.getFormatToken(7)), u"A");
  EXPECT_EQ(text(tokens.getSeparatorBefore(1)), u".");
  EXPECT_EQ(text(tokens.getSeparatorBefore(2)), u"-");
  EXPECT_EQ(text(tokens.getSeparatorBefore(5)), u"-");
}

TEST(NumberFormatTokenLists, AlphanumericFollowsTheUnicodeCategories) {
  struct Case {
    // A full code point, not a UTF-16 unit, because several rows lie outside the BMP.
    char32_t c;
    bool alphanumeric;
  };
  const Case cases[] = {
      {U'a', true},    {U'Z', true},      {U'5', true},     {U'.', false},
      {U' ', false},   {0x00B2, true},    {0x00BD, true},   {0x2160, true},  // No, No, Nl
      {0x02B0, true},  {0x3005, true},    {0x0301, false},  {0x00B7, false}, // Lm, Lm, Mn, Po
      {0x4E00, true},  {0x1D7CE, true},   {0x1F600, false}, {0x20000, true},
      {0xFFFF, false}, {0x10FFFF, false}, {0x0000, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(NumberFormattingCharacters::isAlphanumeric(c.c), c.alphanumeric)
        << std::hex << static_cast<unsigned long>(c.c);
  }
  EXPECT_EQ(NumberFormattingCharacters::decimalZero(U'7'), U'0');
  // The function returns the zero of the digit's own family, from which width and digits can be
  // worked out: U+0669 is nine, so its zero is U+0660.
  EXPECT_EQ(NumberFormattingCharacters::decimalZero(0x0669), 0x0660U);
  // The mathematical digits are five families of ten placed back to back from U+1D7CE, so a zero
  // does not fall on a round code point. U+1D7FF is the nine of the last family, and nine less is
  // U+1D7F6.
  EXPECT_EQ(NumberFormattingCharacters::decimalZero(0x1D7FF), 0x1D7F6U);
  EXPECT_EQ(NumberFormattingCharacters::decimalZero(U'a'), NumberFormattingCharacters::s_notADigit);
  EXPECT_EQ(NumberFormattingCharacters::decimalZero(0x00B2),
            NumberFormattingCharacters::s_notADigit); // superscripts are not Nd
}

// ---------------------------------------------------------------------------------------
// Grouping.

TEST(NumberFormatGrouping, BothAttributesSwitchGroupingOn) {
  struct Case {
    Text format;
    std::uint64_t value;
    Text separator;
    Text size;
    std::u16string expected;
  };
  // Groups are counted from the right, so size 2 turns 1234567 into 1,23,45,67. A size that is
  // empty, zero, negative or not a number switches grouping off without a problem, while blanks
  // around a valid size are accepted. With format 0001, 7 is first padded to 0007 and then grouped
  // to 0,007.
  const Case cases[] = {
      {u"1", 1234567, u",", u"3", u"1,234,567"},
      {u"1", 1234567, u",", u"2", u"1,23,45,67"},
      {u"1", 1234567, u",", u"1", u"1,2,3,4,5,6,7"},
      {u"1", 123456, u",", u"3", u"123,456"},
      {u"1", 123, u",", u"3", u"123"},
      {u"1", 1234567, u",", u"10", u"1234567"},
      {u"1", 1234567, u",", std::nullopt, u"1234567"},
      {u"1", 1234567, std::nullopt, u"3", u"1234567"},
      {u"1", 1234567, u"", u"3", u"1234567"},
      {u"1", 1234567, u",", u"", u"1234567"},
      {u"1", 1234567, u",", u"0", u"1234567"},
      {u"1", 1234567, u",", u"abc", u"1234567"},
      {u"1", 1234567, u",", u"-3", u"1234567"},
      {u"1", 1234567, u".", u" 3 ", u"1.234.567"},
      {u"1", 1234567, u"\u00A0", u"3", u"1\u00A0234\u00A0567"},
      {u"1", 1234567, u"\U0001F600", u"3", u"1\U0001F600234\U0001F600567"},
      // Padding comes before grouping.
      {u"0001", 7, u",", u"3", u"0,007"},
      {u"01", 7, u",", u"1", u"0,7"},
      {u"0001", 12345, u",", u"3", u"12,345"},
      // Other digit families group the same way.
      {u"\u0661", 1234567, u"\u066C", u"3",
       u"\u0661\u066C\u0662\u0663\u0664\u066C\u0665\u0666\u0667"},
      {u"\U0001D7CF", 12345, u",", u"2", u"\U0001D7CF,\U0001D7D0\U0001D7D1,\U0001D7D2\U0001D7D3"},
      // A separator that is itself a digit stays what it is in another family.
      {u"\u0661", 1234, u"5", u"3", u"\u06615\u0662\u0663\u0664"},
      // Grouping is for decimal sequences only.
      {u"A", 1234567, u",", u"3", u"BRFGI"},
  };
  for (const Case &c : cases) {
    const Outcome run = formatList({c.value}, {c.format, {}, c.separator, c.size});
    EXPECT_EQ(run.problem, NumberFormatting::eNoProblem);
    EXPECT_EQ(run.text, c.expected) << c.value << " sep " << narrow(c.separator.value_or(u"-"))
                                    << " size " << narrow(c.size.value_or(u"-"));
  }
}

TEST(NumberFormatGrouping, SeparatorLongerThanOneCharacterIsAProblem) {
  // The limit is counted in characters, not units: the last entry is a surrogate pair and a comma,
  // two characters in three units. The pair alone is accepted in the table above.
  for (const std::u16string separator : {u",,", u"ab", u"\U0001F600,"}) {
    const Outcome run = formatList({1234}, {u"1", {}, separator, u"3"});
    EXPECT_EQ(run.problem, NumberFormatting::eGroupingSeparatorLength) << narrow(separator);
    // The problem is found before anything is written, so the result stays empty.
    EXPECT_EQ(run.text, u"");
  }
  EXPECT_EQ(NumberFormatting::getMessageCode(NumberFormatting::eGroupingSeparatorLength),
            KestroMessages::GroupingSeparatorLength);
}

// ---------------------------------------------------------------------------------------
// The value attribute: special values, rounding, and numbers beyond 32 and 64 bits.

TEST(NumberFormatValues, SpecialAndSmallValuesAreWrittenAsXPathNumbers) {
  struct Case {
    double value;
    std::u16string format;
    std::u16string expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // NaN, infinities, negative values and those below 0.5 are written as plain numbers whatever the
  // token is, so 0.49 under A stays 0.49. From 0.5 on the value is rounded with halves going up:
  // 2.5 gives 3, and 27.5 becomes 28 and then AB, while 2.4999 falls to 2 and is padded to 02.
  const Case cases[] = {
      {0, u"1", u"0"},          {0.3, u"1", u"0.3"},
      {0.49, u"A", u"0.49"},    {-1, u"1", u"-1"},
      {-2, u"i", u"-2"},        {std::numeric_limits<double>::quiet_NaN(), u"1", u"NaN"},
      {inf, u"1", u"Infinity"}, {-inf, u"1", u"-Infinity"},
      {0.5, u"1", u"1"},        {2.5, u"1", u"3"},
      {2.4999, u"01", u"02"},   {27.5, u"A", u"AB"},
  };
  for (const Case &c : cases) {
    const Outcome run = formatValue(c.value, {c.format, {}, {}, {}});
    EXPECT_EQ(run.problem, NumberFormatting::eNoProblem);
    EXPECT_EQ(run.text, c.expected) << c.value;
  }
}

TEST(NumberFormatValues, LargeValuesAreNotWrapped) {
  struct Case {
    double value;
    Attributes attributes;
    std::u16string expected;
  };
  const std::u16string mark = u"\u03D9";
  // The inputs are exact doubles on or beyond the 32 and 64 bit limits, so a wrapped value would
  // show as a wrong text. 1e20 is 100 times 1000 to the sixth power, hence six signs in front of
  // the letter for 100.
  const Case cases[] = {
      {4294967296.0, {u"1", {}, {}, {}}, u"4294967296"},
      {4294967297.0, {u"A", {}, {}, {}}, u"MWLQKWW"},
      {9007199254740992.0, {u"A", {}, {}, {}}, u"BKTXHSOGHKKF"},
      {18446744073709551616.0, {u"1", {}, {}, {}}, u"18446744073709551616"},
      {1e20, {u"1", {}, u",", u"3"}, u"100,000,000,000,000,000,000"},
      {1e20, {u"A", {}, {}, {}}, u"ANGWJIRSMASUFQV"},
      {1e20, {u"I", {}, {}, {}}, u"#error"},
      {1e20,
       {u"\u03B1", u"traditional", {}, {}},
       mark + mark + mark + mark + mark + mark + u"\u03C1"},
      {1e21, {u"\uFF10\uFF11", {}, {}, {}}, u"\uFF11" + std::u16string(21, u'\uFF10')},
  };
  for (const Case &c : cases) {
    const Outcome run = formatValue(c.value, c.attributes);
    EXPECT_EQ(run.problem, NumberFormatting::eNoProblem);
    EXPECT_EQ(run.text, c.expected) << c.value;
  }
  // 1e300 is written with the digits of its XPath string, the exact value of the double.
  const Outcome huge = formatValue(1e300, {u"1", {}, {}, {}});
  EXPECT_EQ(narrow(huge.text),
            "1000000000000000052504760255204420248704468581108159154915854115511802457988908195"
            "7863713750804478640437044438328838781769425232353604305756447921847867069828483872"
            "0092657580373783023379478809005936895323497079994508111903896764088007465274278014"
            "2494579258788820056842838115669472196386865459400540160");
  const Outcome hugeGrouped = formatValue(1e300, {u"1", {}, u",", u"3"});
  // 1e300 has 301 digits: one leading digit and 100 groups of three, each with a separator before
  // it.
  EXPECT_EQ(hugeGrouped.text.size(), 301U + 100U);
  EXPECT_EQ(hugeGrouped.text.substr(0, 12), u"1,000,000,00");
  // The largest double: every letter and every numeral is written.
  const Outcome alphabetic = formatValue(std::numeric_limits<double>::max(), {u"A", {}, {}, {}});
  EXPECT_EQ(alphabetic.problem, NumberFormatting::eNoProblem);
  // The largest double lies between 26 to the power 217 and 26 to the power 218, which needs 218
  // letters.
  EXPECT_EQ(alphabetic.text.size(), 218U);
  const Outcome traditional =
      formatValue(std::numeric_limits<double>::max(), {u"\u03B1", u"traditional", {}, {}});
  EXPECT_EQ(traditional.problem, NumberFormatting::eNoProblem);
  // The largest double has 309 digits, or 103 full groups of three. The top group is therefore
  // scaled by 1000 to the power 102, and its leading digit 1 stands for 100, so 102 signs come
  // before rho.
  EXPECT_EQ(traditional.text.substr(0, 103), std::u16string(102, u'\u03D9') + u"\u03C1");
}

TEST(NumberFormatValues, IntegerArithmeticOnDigits) {
  kestro::MemoryManager &manager = KestroMemMgrs::getDefault();
  NumberFormattingInteger number = NumberFormattingInteger::fromRoundedDouble(1e20, manager);
  EXPECT_FALSE(number.fitsIn64Bits());
  // divide changes the number to the quotient and returns the remainder. 7 times
  // 14285714285714285714 is 99999999999999999998, which leaves 2.
  EXPECT_EQ(number.divide(7), 2U); // 10^20 mod 7
  EXPECT_EQ(toU16(number.digits()), u"14285714285714285714");
  // After the division the number is below 2 to the power 64 again, and this must be noticed
  // although it began as a wider one; value() is read only once that holds.
  EXPECT_TRUE(number.fitsIn64Bits());
  EXPECT_EQ(number.value(), 14285714285714285714ULL);

  NumberFormattingInteger thousand(1000, manager);
  // The borrow runs through all three zeros, and the leading digit disappears instead of staying
  // as 0999.
  thousand.decrement();
  EXPECT_EQ(toU16(thousand.digits()), u"999");
  EXPECT_EQ(thousand.value(), 999U);
  NumberFormattingInteger one(1, manager);
  one.decrement();
  EXPECT_TRUE(one.isZero());

  // Exactly 2 to the power 64, one more than the largest 64 bit value, so a single decrement has
  // to cross the limit.
  NumberFormattingInteger wide =
      NumberFormattingInteger::fromRoundedDouble(18446744073709551616.0, manager);
  EXPECT_FALSE(wide.fitsIn64Bits());
  wide.decrement();
  EXPECT_TRUE(wide.fitsIn64Bits());
  EXPECT_EQ(wide.value(), std::numeric_limits<std::uint64_t>::max());
}

TEST(NumberFormatValues, CopiesStayOnTheirManager) {
  kestro::test::CountingMemoryManager counting;
  {
    const NumberFormattingInteger number(12345, counting);
    const NumberFormattingInteger copy(number);
    // Compares addresses: the copy must use the very manager of its source, not the default one.
    EXPECT_EQ(&copy.digits().getMemoryManager(), &counting);
    EXPECT_EQ(toU16(copy.digits()), u"12345");
  }
  // Checked after the inner block, because both numbers must have been destroyed before the counts
  // can match.
  EXPECT_EQ(counting.allocations(), counting.deallocations());
}

// ---------------------------------------------------------------------------------------
// The decimal writer on its own.

TEST(KestroNumberFormatTest, DefaultsAndGroupingOfEveryForm) {
  // One formatter and one result serve the whole test, so settings made further down stay in force
  // for the calls after them.
  KestroNumberFormat formatter(KestroMemMgrs::getDefault());
  KestroDOMString result(KestroMemMgrs::getDefault());
  EXPECT_FALSE(formatter.isGroupingUsed());
  EXPECT_EQ(formatter.getGroupingSize(), 3UL);
  EXPECT_EQ(toU16(formatter.getGroupingSeparator()), u",");
  EXPECT_EQ(toU16(formatter.format(1234567ULL, result)), u"1234567");

  // Only the switch changes here; the separator and size used next are the defaults checked above.
  formatter.setGroupingUsed(true);
  EXPECT_EQ(toU16(formatter.format(1234567ULL, result)), u"1,234,567");
  EXPECT_EQ(toU16(formatter.format(-1234567LL, result)), u"-1,234,567");
  // The suffixes and types in these calls pick the different overloads. The sign is not counted as
  // a digit, so -123 gets no separator after the minus.
  EXPECT_EQ(toU16(formatter.format(-123L, result)), u"-123");
  EXPECT_EQ(toU16(formatter.format(1000UL, result)), u"1,000");
  // The smallest int has no positive counterpart in int, so its digits cannot be had by simply
  // negating it in that type.
  EXPECT_EQ(toU16(formatter.format(std::numeric_limits<int>::min(), result)), u"-2,147,483,648");
  EXPECT_EQ(toU16(formatter.format(4294967295U, result)), u"4,294,967,295");
  // Only the integer part is grouped. The fraction .25 is exact in binary, so the expected text
  // does not depend on rounding.
  EXPECT_EQ(toU16(formatter.format(1234567.25, result)), u"1,234,567.25");
  EXPECT_EQ(toU16(formatter.format(-0.5, result)), u"-0.5");
  EXPECT_EQ(toU16(formatter.format(std::numeric_limits<double>::quiet_NaN(), result)), u"NaN");
  // Each form replaces what the result held.
  EXPECT_EQ(toU16(formatter.format(0, result)), u"0");

  formatter.setGroupingSize(2);
  formatter.setGroupingSeparator(KestroDOMString(u"'", KestroMemMgrs::getDefault()));
  EXPECT_EQ(toU16(formatter.format(1234567LL, result)), u"1'23'45'67");
  // A size of zero means no grouping, even though grouping is still switched on.
  formatter.setGroupingSize(0);
  EXPECT_EQ(toU16(formatter.format(1234567LL, result)), u"1234567");
}

TEST(KestroNumberFormatTest, CreateAndDestroyUseTheGivenManager) {
  kestro::test::CountingMemoryManager counting;
  {
    // create takes the object from the given manager, so it must be released through the class's
    // own Deleter; a default delete would not match that allocation.
    std::unique_ptr<KestroNumberFormat, KestroNumberFormat::Deleter> formatter(
        KestroNumberFormat::create(counting));
    EXPECT_EQ(&formatter->getMemoryManager(), &counting);
    formatter->setGroupingUsed(true);
    // The result uses the counting manager as well, so its memory is part of the balance checked
    // after the block.
    KestroDOMString result(counting);
    EXPECT_EQ(toU16(formatter->format(98765, result)), u"98,765");
  }
  // Without this, the comparison below would also hold if the manager had never been used and both
  // counts were 0.
  EXPECT_GT(counting.allocations(), 0U);
  EXPECT_EQ(counting.allocations(), counting.deallocations());
}

TEST(KestroNumberFormatTest, RomanTableRows) {
  // An ASSERT, because the rows below are read by fixed indices up to 6, which a shorter table
  // would not have.
  ASSERT_EQ(kestro::DecimalToRoman::s_romanConvertTableSize, 7U);
  EXPECT_EQ(kestro::DecimalToRoman::s_romanConvertTable[0].m_postValue, 1000U);
  EXPECT_EQ(std::u16string(kestro::DecimalToRoman::s_romanConvertTable[0].m_preLetter), u"CM");
  EXPECT_EQ(kestro::DecimalToRoman::s_romanConvertTable[6].m_preValue, 1U);
}

} // namespace
