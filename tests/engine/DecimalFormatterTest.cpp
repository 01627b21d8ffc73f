// format-number's pattern formatting and the decimal-format symbol set: tables of
// pattern x number x symbols, malformed patterns, and the formatter as the hook an
// execution context calls.
#include "kestro/engine/FormatNumberFunctor.hpp"
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/engine/KestroDecimalFormatter.hpp"

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"

#include "tests/support/CountingMemoryManager.hpp"
#include "../support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using kestro::KestroDecimalFormatSymbols;
using kestro::KestroDecimalFormatter;
using kestro::KestroDOMString;
using kestro::KestroMemMgrs;
using kestro::testing::narrow;

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Copies by length, so the comparison covers exactly the units the string reports, and the result
// is a type the test macros can compare with u"" literals.
std::u16string toU16(const KestroDOMString &text) {
  return std::u16string(text.c_str(), text.length());
}

KestroDOMString toDOM(const std::u16string &text) {
  return KestroDOMString(text.c_str(), KestroMemMgrs::getDefault(),
                         static_cast<KestroDOMString::size_type>(text.size()));
}

// Each call builds a fresh set, so a test can change its own symbols without affecting the other
// tests.
KestroDecimalFormatSymbols defaultSymbols() {
  return KestroDecimalFormatSymbols(KestroMemMgrs::getDefault());
}

// The text stays empty when the pattern does not compile, so it says something only when the error
// is eNoError.
struct Formatted {
  KestroDecimalFormatter::ePatternError error = KestroDecimalFormatter::eNoError;
  std::u16string text;
};

// Compiles and formats in two steps, as format needs a pattern that compiled without error. The
// same symbols must go to both: compile reads the pattern in their notation and format writes with
// them. Pattern and result are new on each call, so no table row can depend on an earlier one.
Formatted formatWith(const std::u16string &pattern, double number,
                     const KestroDecimalFormatSymbols &symbols) {
  KestroDecimalFormatter::CompiledPattern compiled(KestroMemMgrs::getDefault());
  Formatted formatted;
  formatted.error = KestroDecimalFormatter::compile(toDOM(pattern), symbols, compiled);
  if (formatted.error == KestroDecimalFormatter::eNoError) {
    KestroDOMString result(KestroMemMgrs::getDefault());
    KestroDecimalFormatter::format(number, compiled, symbols, result);
    formatted.text = toU16(result);
  }
  return formatted;
}

struct Case {
  std::u16string pattern;
  double number;
  std::u16string expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch; pattern and number are
// printed because the rows have no names.
void expectTable(const std::vector<Case> &cases, const KestroDecimalFormatSymbols &symbols) {
  for (const Case &c : cases) {
    const Formatted formatted = formatWith(c.pattern, c.number, symbols);
    EXPECT_EQ(formatted.error, KestroDecimalFormatter::eNoError)
        << narrow(c.pattern) << " " << c.number;
    EXPECT_EQ(formatted.text, c.expected) << narrow(c.pattern) << " " << c.number;
  }
}

// The value has 301 digits: the leading 1 and 100 groups of three zeros. The double nearest to
// 1e300 is not exactly that power of ten, so the zeros hold only for a formatter that pads the
// shortest digits instead of writing out the binary value.
std::u16string grouped1e300() {
  std::u16string text = u"1";
  for (int group = 0; group < 100; ++group) {
    text += u",000";
  }
  return text;
}

// ---------------------------------------------------------------------------------------
// The symbol set.

TEST(DecimalFormatSymbolsTest, DefaultsAreThoseOfXslt) {
  const KestroDecimalFormatSymbols symbols = defaultSymbols();
  EXPECT_EQ(toU16(symbols.getCurrencySymbol()), u"$");
  EXPECT_EQ(symbols.getDecimalSeparator(), u'.');
  EXPECT_EQ(symbols.getDigit(), u'#');
  EXPECT_EQ(symbols.getGroupingSeparator(), u',');
  EXPECT_EQ(toU16(symbols.getInfinity()), u"Infinity");
  EXPECT_EQ(toU16(symbols.getInternationalCurrencySymbol()), u"");
  EXPECT_EQ(symbols.getMinusSign(), u'-');
  EXPECT_EQ(symbols.getMonetaryDecimalSeparator(), u'.');
  EXPECT_EQ(toU16(symbols.getNaN()), u"NaN");
  EXPECT_EQ(symbols.getPatternSeparator(), u';');
  EXPECT_EQ(symbols.getPercent(), u'%');
  EXPECT_EQ(symbols.getPerMill(), u'\u2030');
  EXPECT_EQ(symbols.getZeroDigit(), u'0');
}

// Each entry changes one field to something other than its default. A comparison that left this
// field out would still find the two sets equal, and the index in the message tells which entry it
// was. A field added to the symbol set needs an entry here, or nothing checks that it is compared
// and assigned.
TEST(DecimalFormatSymbolsTest, EveryFieldTakesPartInEquality) {
  const KestroDecimalFormatSymbols base = defaultSymbols();
  const std::vector<std::function<void(KestroDecimalFormatSymbols &)>> changes = {
      [](KestroDecimalFormatSymbols &s) { s.setCurrencySymbol(u"EUR"); },
      [](KestroDecimalFormatSymbols &s) { s.setDecimalSeparator(u','); },
      [](KestroDecimalFormatSymbols &s) { s.setDigit(u'x'); },
      [](KestroDecimalFormatSymbols &s) { s.setGroupingSeparator(u'.'); },
      [](KestroDecimalFormatSymbols &s) { s.setInfinity(u"inf"); },
      [](KestroDecimalFormatSymbols &s) { s.setInternationalCurrencySymbol(u"EUR"); },
      [](KestroDecimalFormatSymbols &s) { s.setMinusSign(u'~'); },
      [](KestroDecimalFormatSymbols &s) { s.setMonetaryDecimalSeparator(u','); },
      [](KestroDecimalFormatSymbols &s) { s.setNaN(KestroDOMString(u"nan")); },
      [](KestroDecimalFormatSymbols &s) { s.setPatternSeparator(u'|'); },
      [](KestroDecimalFormatSymbols &s) { s.setPercent(u'p'); },
      [](KestroDecimalFormatSymbols &s) { s.setPerMill(u'm'); },
      [](KestroDecimalFormatSymbols &s) { s.setZeroDigit(u'\u0660'); },
  };
  for (std::size_t index = 0; index < changes.size(); ++index) {
    KestroDecimalFormatSymbols changed = defaultSymbols();
    // Two sets built separately must be equal before the change, or the inequality below would
    // prove nothing.
    EXPECT_TRUE(changed == base);
    changes[index](changed);
    EXPECT_TRUE(changed != base) << "field " << index;
    EXPECT_FALSE(changed == base) << "field " << index;
    // Assignment is judged by operator==, so this check is only as good as the comparisons just
    // above: a field that equality ignored could be lost here unnoticed.
    KestroDecimalFormatSymbols assigned = defaultSymbols();
    assigned = changed;
    EXPECT_TRUE(assigned == changed) << "field " << index;
  }
}

// A plain copy takes over the memory manager of its source, while the two-argument copy uses the
// one it is given and still carries the values across.
TEST(DecimalFormatSymbolsTest, CopiesBindToTheirManager) {
  kestro::test::CountingMemoryManager counting;
  {
    // The inner scope destroys all three sets before the counters are read; otherwise live strings
    // would count as allocations without a matching release.
    KestroDecimalFormatSymbols original(counting);
    original.setNaN(u"not a number");
    // A null character pointer is accepted and reads back as the empty string. The cast gives the
    // null the pointer type the setter is meant to receive.
    original.setInfinity(static_cast<const kestro::KestroDOMChar *>(nullptr));
    EXPECT_EQ(toU16(original.getInfinity()), u"");
    const KestroDecimalFormatSymbols copy(original);
    EXPECT_EQ(&copy.getMemoryManager(), &counting);
    EXPECT_TRUE(copy == original);
    const KestroDecimalFormatSymbols elsewhere(original, KestroMemMgrs::getDefault());
    EXPECT_EQ(&elsewhere.getMemoryManager(), &KestroMemMgrs::getDefault());
    EXPECT_EQ(toU16(elsewhere.getNaN()), u"not a number");
  }
  // Without this check the balance below would also hold as zero against zero, if the sets never
  // used the counting manager.
  EXPECT_GT(counting.allocations(), 0U);
  EXPECT_EQ(counting.allocations(), counting.deallocations());
  EXPECT_EQ(counting.foreignFrees(), 0U);
}

// ---------------------------------------------------------------------------------------
// Patterns with the default symbols.

TEST(DecimalFormatterPatterns, IntegerAndFractionDigits) {
  // A '0' sets the least number of digits and each '#' in the fraction allows one more: "#0.0#"
  // writes one or two fraction digits, so 3 gives "3.0" and 3.14159 gives "3.14". In "abc" the
  // whole pattern is a prefix and the number follows it, rounded to an integer: 12.7 becomes
  // "abc13".
  expectTable(
      {
          {u"#,##0.00", 1234567.891, u"1,234,567.89"},
          {u"#,##0.00", -1234567.891, u"-1,234,567.89"},
          {u"#,##0.00", 0, u"0.00"},
          {u"00000", 12, u"00012"},
          {u"0", 12345, u"12345"}, // no maximum integer digits
          {u"#0.0#", 3.14159, u"3.14"},
          {u"#0.0#", 3.1, u"3.1"},
          {u"#0.0#", 3, u"3.0"},
          {u"0.000", 1.5, u"1.500"},
          {u"#", 0, u"0"}, // a number that shows no digit shows one zero
          {u"#", 123.4, u"123"},
          {u"#.##", 0.5, u"0.5"}, // without a zero digit one integer digit is kept
          {u"#.##", 0, u"0"},
          {u"##.###", 12.3456, u"12.346"},
          {u".###", 0.25, u".25"}, // ".###" reads as ".0##"
          {u".###", 1, u"1.0"},
          {u".##", 0, u".0"},
          {u"#.", 5, u"5."}, // a trailing decimal separator is always shown
          {u"0.", 0, u"0."},
          {u"# apples", 5, u"5 apples"},
          {u"abc", 12.7, u"abc13"}, // no number part: integers only
          {u"", 1234.5, u"1234.5"}, // the empty pattern writes every digit
          {u"", 0.125, u".125"},
      },
      defaultSymbols());
}

// A tie goes to the even neighbour, and whether there is a tie is decided on the shortest decimal
// digits that identify the double. So 0.125 keeps its even 2 and gives 0.12, while 0.135 has an
// odd 3 and gives 0.14. 1.005 is a tie that falls to 1.00, and "#.##" then drops both zeros.
// 0.00051 lies past the half, so it rounds up to 0.001 where 0.0005 goes to 0.
TEST(DecimalFormatterPatterns, RoundingIsHalfEvenOnTheShortestDigits) {
  expectTable(
      {
          {u"#", 0.5, u"0"},
          {u"#", 1.5, u"2"},
          {u"#", 2.5, u"2"},
          {u"#", 3.5, u"4"},
          {u"#", 2.5000001, u"3"},
          {u"#", -2.5, u"-2"},
          {u"0.00", 0.125, u"0.12"},
          {u"0.00", 0.135, u"0.14"},
          {u"0.00", 0.375, u"0.38"},
          // 2.675 is stored just below 2.675, but its shortest digits are 2.675.
          {u"0.00", 2.675, u"2.68"},
          {u"#.##", 1.005, u"1"},
          {u"0.0", 9.95, u"10.0"}, // the carry runs into a new digit
          {u"#", 999.5, u"1000"},
          {u"#,##0", 999999.5, u"1,000,000"},
          {u"#,##0.###", 0.0005, u"0"},
          {u"#,##0.###", 0.0015, u"0.002"},
          {u"#,##0.###", 0.00051, u"0.001"},
          {u"0.##", 0.006, u"0.01"},
          {u"0.##", 0.004, u"0"},
      },
      defaultSymbols());
}

// The sign is chosen after rounding: -0.04 at one fraction digit is zero and loses its sign, while
// -0.06 becomes -0.1 and keeps it. The same holds for a negative sub-pattern, so -0.4 with "#;(#)"
// gets no parentheses.
TEST(DecimalFormatterPatterns, NegativeZeroAndNumbersThatRoundToZeroHaveNoSign) {
  expectTable(
      {
          {u"0", -0.0, u"0"},
          {u"#.##", -0.001, u"0"},
          {u"0.0", -0.04, u"0.0"},
          {u"#;(#)", -0.4, u"0"},
          {u"0.0", -0.06, u"-0.1"},
      },
      defaultSymbols());
}

// The group size is the number of digit places between the last separator and the end of the
// integer part, and it is used for all groups. "#,###,##" ends in two places, so 123456789 splits
// into 1,23,45,67,89; the three places in its middle have no effect.
TEST(DecimalFormatterPatterns, GroupingUsesTheLastGroupSize) {
  expectTable(
      {
          {u"#,##,###", 123456789, u"123,456,789"},
          {u"#,###,##", 123456789, u"1,23,45,67,89"},
          {u"#,##", 123456, u"12,34,56"},
          {u"#,###", 12, u"12"},
          {u"#,##0", 0, u"0"},
          {u"0,000", 5, u"0,005"}, // zero padding is grouped too
          {u",##0", 1234, u"1,234"},
          {u"#,##0.00", 1000, u"1,000.00"},
          {u"#,#", 1234, u"1,2,3,4"},
      },
      defaultSymbols());
}

// The sign shifts the decimal point of the digits by two places, or three for per mille, and
// rounding comes after the shift. 0.00015 per mille is 0.15, a tie at one fraction digit, which
// goes to the even 0.2. The sign works in the prefix as well: "%#" turns 0.5 into "%50".
TEST(DecimalFormatterPatterns, PercentAndPerMilleMultiplyExactly) {
  expectTable(
      {
          {u"#%", 0.07, u"7%"},
          // A multiplication of the double would show 7.000000000000001 here.
          {u"#.################%", 0.07, u"7%"},
          {u"#\u2030", 0.0123, u"12\u2030"},
          {u"%#", 0.5, u"%50"},
          {u"00.00%", -0.1234, u"-12.34%"},
          {u"#'%'", 5, u"5%"}, // a quoted sign is text and does not multiply
          {u"#%", 0, u"0%"},
          {u"0.0\u2030", 0.00015, u"0.2\u2030"},
      },
      defaultSymbols());
}

// Two apostrophes stand for one, inside quotes and outside. In "'#,##0.00'0" the quoted part is
// plain prefix and only the last 0 is a digit place, so 7 is appended to it. A '-' in the pattern
// is text as well: "-#" shows it for a positive 5, and "#-" with -5 gets the real minus sign in
// front besides its own suffix. The last row needs both units of a surrogate pair to be kept.
TEST(DecimalFormatterPatterns, PrefixesSuffixesAndQuotes) {
  expectTable(
      {
          {u"$#,##0.00", 1234.5, u"$1,234.50"},
          {u"'#'#", 5, u"#5"},
          {u"''#", 5, u"'5"},
          {u"'it''s' #", 5, u"it's 5"},
          {u"# 'o''clock'", 3, u"3 o'clock"},
          {u"'#,##0.00'0", 7, u"#,##0.007"},
          {u"-#", 5, u"-5"},
          {u"#-", -5, u"-5-"},
          {u"\U0001F600#", 5, u"\U0001F6005"},
      },
      defaultSymbols());
}

// Digit counts, grouping and multiplier come from the positive sub-pattern even when the negative
// one looks different: "(#)" still yields 1,234.50 with its group and two decimals. In "#;-#%"
// nothing is multiplied, so -1.5 is rounded to the even 2 and printed between "-" and "%".
TEST(DecimalFormatterPatterns, NegativeSubpatternLendsOnlyPrefixAndSuffix) {
  expectTable(
      {
          {u"#;(#)", -5, u"(5)"},
          {u"#;(#)", 5, u"5"},
          {u"#,##0.00;(#)", -1234.5, u"(1,234.50)"},
          {u"#,##0.00;'minus '0", -1234.5, u"minus 1,234.50"},
          {u"#;", -5, u"5"},        // an empty negative sub-pattern gives no sign at all
          {u"#;-#%", -1.5, u"-2%"}, // its percent is text: the multiplier is the positive one's
          {u"#", -5, u"-5"},
          {u"$#", -5, u"-$5"}, // the default negative form: minus sign, then the positive form
      },
      defaultSymbols());
}

TEST(DecimalFormatterPatterns, VeryLargeAndVerySmallNumbers) {
  // The largest double has 309 integer digits: 17 significant ones and a zero make up the 18
  // written here, and 97 groups of three zeros supply the other 291.
  const std::u16string maxDigits = u"179,769,313,486,231,570" + [] {
    std::u16string zeros;
    for (int group = 0; group < 97; ++group) {
      zeros += u",000";
    }
    return zeros;
  }() + u".00";
  // These rows would break a fixed-size digit buffer or a conversion through an integer type. For
  // the empty pattern the smallest denormal needs 324 fraction places, 323 zeros and the 5. In the
  // last row the percent sign adds two zeros to the 300 of 1e300.
  expectTable(
      {
          {u"#,##0", 1e300, grouped1e300()},
          {u"#,##0", -1e300, u"-" + grouped1e300()},
          {u"#", 1e21, u"1" + std::u16string(21, u'0')},
          {u"#,##0.00", std::numeric_limits<double>::max(), maxDigits},
          {u"0.###", 1e-300, u"0"},
          {u"0.000", 1e-300, u"0.000"},
          {u"0.###", -1e-300, u"0"},
          {u"0.0##", 1.5e-3, u"0.002"},
          {u"0.#################################", 5e-324, u"0"},
          {u"", 5e-324, u"." + std::u16string(323, u'0') + u"5"},
          {u"", 1e300, u"1" + std::u16string(300, u'0')},
          {u"0.00%", 1e300, u"1" + std::u16string(302, u'0') + u".00%"},
      },
      defaultSymbols());
}

// Infinity takes the place of the digits only, so prefix, suffix, minus sign and negative
// sub-pattern apply as for a finite number. NaN replaces the whole output.
TEST(DecimalFormatterPatterns, NaNAndTheInfinities) {
  expectTable(
      {
          {u"#", inf, u"Infinity"},
          {u"#", -inf, u"-Infinity"},
          {u"#", nan, u"NaN"},
          {u"$#%", inf, u"$Infinity%"},
          {u"$#%", nan, u"NaN"}, // NaN takes no prefix or suffix
          {u"#;(#)", -inf, u"(Infinity)"},
          {u"$#", -inf, u"-$Infinity"},
      },
      defaultSymbols());
}

// ---------------------------------------------------------------------------------------
// Other symbols: the pattern is read in their notation, and the text uses them.

TEST(DecimalFormatterSymbols, EuropeanSeparators) {
  KestroDecimalFormatSymbols symbols = defaultSymbols();
  symbols.setDecimalSeparator(u',');
  symbols.setGroupingSeparator(u'.');
  expectTable(
      {
          {u"#.##0,00", 1234567.891, u"1.234.567,89"},
          {u"#.##0,00", -0.5, u"-0,50"},
          {u"#", 1234567, u"1234567"},
      },
      symbols);
  // Here ',' opens the fraction, so the later '.' is a grouping separator in the wrong place. The
  // '0' after '#' in that fraction breaks the digit order too, as "#.##0" does by default; the
  // grouping error is the one that must be reported.
  EXPECT_EQ(formatWith(u"#,##0.00", 1, symbols).error,
            KestroDecimalFormatter::eGroupingSeparatorPosition);
}

// Each digit is written as the zero digit plus its value, so with U+0660 as zero a 5 becomes
// U+0665. The pattern has to use the same zero for its required places. In the ASCII pattern the
// '0' begins the suffix, and the '.' after it is then a special character out of place.
TEST(DecimalFormatterSymbols, ZeroDigitShiftsEveryDigit) {
  KestroDecimalFormatSymbols arabic = defaultSymbols();
  arabic.setZeroDigit(u'\u0660');
  expectTable(
      {
          {u"#,##\u0660.\u0660\u0660", 1234.5, u"\u0661,\u0662\u0663\u0664.\u0665\u0660"},
          {u"#", 90, u"\u0669\u0660"},
          {u"\u0660\u0660\u0660", 7, u"\u0660\u0660\u0667"},
      },
      arabic);
  // In that notation an ASCII '0' is text, so the default pattern is malformed.
  EXPECT_EQ(formatWith(u"#,##0.00", 1, arabic).error,
            KestroDecimalFormatter::eSpecialCharacterInSuffix);

  KestroDecimalFormatSymbols fullwidth = defaultSymbols();
  fullwidth.setZeroDigit(u'\uFF10');
  expectTable({{u"#\uFF10", 42, u"\uFF14\uFF12"}}, fullwidth);
}

// With 'a' as zero, the letters b to j stand for 1 to 9, so "~b_cde!fa" is -1,234.50 in this
// notation. The other letters chosen as symbols lie outside a to j; one inside that range could
// not be told from a digit in the output.
TEST(DecimalFormatterSymbols, EverySymbolIsItsOwnCharacter) {
  KestroDecimalFormatSymbols odd = defaultSymbols();
  odd.setDigit(u'x');
  odd.setZeroDigit(u'a');
  odd.setPatternSeparator(u'|');
  odd.setPercent(u'p');
  odd.setPerMill(u'm');
  odd.setMinusSign(u'~');
  odd.setGroupingSeparator(u'_');
  odd.setDecimalSeparator(u'!');
  odd.setNaN(u"nan");
  odd.setInfinity(u"inf");
  expectTable(
      {
          {u"x_xxa!aa", -1234.5, u"~b_cde!fa"},
          {u"x|(x)", -5, u"(f)"},
          {u"xp", 0.5, u"fap"},
          {u"xm", 0.5, u"faam"},
          {u"x", nan, u"nan"},
          {u"x", -inf, u"~inf"},
          {u"#x", 5, u"#f"},   // '#' is plain text here
          {u"x;", -5, u"~f;"}, // and so is ';'
          {u"x%", 2, u"c%"},   // and '%' does not multiply
      },
      odd);
  // The minus sign of the symbols is used only where the formatter supplies the sign itself. In
  // "#;-#" the '-' is the prefix of the negative sub-pattern and is copied unchanged.
  KestroDecimalFormatSymbols minus = defaultSymbols();
  minus.setMinusSign(u'\u2212');
  expectTable({{u"#", -5, u"\u22125"}, {u"#;-#", -5, u"-5"}}, minus);
}

// ---------------------------------------------------------------------------------------
// Malformed patterns.

TEST(DecimalFormatterErrors, MalformedPatternsAreRejected) {
  struct ErrorCase {
    std::u16string pattern;
    KestroDecimalFormatter::ePatternError error;
  };
  // Digit order means '#' before '0' in the integer part and '0' before '#' in the fraction, so
  // "0#" and "0.#0" both fail. Percent and per mille share one allowance, and "#;%#%" shows that
  // the negative sub-pattern is checked as well. Once a suffix has begun, an unquoted digit place
  // is an error: in "#E0" the E is ordinary text, not an exponent, and the 0 after it is rejected.
  const ErrorCase cases[] = {
      {u"#.#.#", KestroDecimalFormatter::eMultipleDecimalSeparators},
      {u"0..0", KestroDecimalFormatter::eMultipleDecimalSeparators},
      {u"#%%", KestroDecimalFormatter::eMultiplePercentSigns},
      {u"%#%", KestroDecimalFormatter::eMultiplePercentSigns},
      {u"#%\u2030", KestroDecimalFormatter::eMultiplePercentSigns},
      {u"#;%#%", KestroDecimalFormatter::eMultiplePercentSigns},
      {u"0.#0", KestroDecimalFormatter::eDigitOrder},
      {u"#.##0", KestroDecimalFormatter::eDigitOrder},
      {u"0#", KestroDecimalFormatter::eDigitOrder},
      {u"0#.0", KestroDecimalFormatter::eDigitOrder},
      {u"#,##0,", KestroDecimalFormatter::eGroupingSeparatorPosition},
      {u"#,", KestroDecimalFormatter::eGroupingSeparatorPosition},
      {u"#.#,#", KestroDecimalFormatter::eGroupingSeparatorPosition},
      {u"#E0", KestroDecimalFormatter::eSpecialCharacterInSuffix},
      {u"# 0", KestroDecimalFormatter::eSpecialCharacterInSuffix},
      {u"#%0", KestroDecimalFormatter::eSpecialCharacterInSuffix},
      {u"#'abc", KestroDecimalFormatter::eUnterminatedQuote},
      {u"'", KestroDecimalFormatter::eUnterminatedQuote},
      {u"#;#;#", KestroDecimalFormatter::eMultiplePatternSeparators},
      {u"#;(#) 0", KestroDecimalFormatter::eSpecialCharacterInSuffix},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(formatWith(c.pattern, 1, defaultSymbols()).error, c.error) << narrow(c.pattern);
  }
}

// The whole message is compared, so a change in the wording of this error has to be made here too.
TEST(DecimalFormatterErrors, MessageNamesThePatternAndTheReason) {
  KestroDOMString message(KestroMemMgrs::getDefault());
  KestroDecimalFormatter::getErrorMessage(KestroDecimalFormatter::eMultipleDecimalSeparators,
                                          toDOM(u"#.#.#"), message);
  EXPECT_EQ(toU16(message), u"The call to 'format-number()' failed. pattern = '#.#.#': more "
                            u"than one decimal separator.");
}

// ---------------------------------------------------------------------------------------
// The formatter as a format-number hook.

class DecimalFormatterHook : public ::testing::Test {
protected:
  // The result starts with "[" because the hook has to append to what is already there; a functor
  // that overwrote the string would lose the bracket. Leaving out the symbols passes null, which
  // stands for the default set.
  std::u16string call(const kestro::FormatNumberFunctor &functor, double number,
                      const std::u16string &pattern,
                      const KestroDecimalFormatSymbols *symbols = nullptr) {
    KestroDOMString result(u"[", KestroMemMgrs::getDefault());
    functor(m_context, number, toDOM(pattern), symbols, result, nullptr, nullptr);
    return toU16(result);
  }

  kestro::XPathExecutionContextDefault m_context{KestroMemMgrs::getDefault()};
};

TEST_F(DecimalFormatterHook, AppendsAndUsesDefaultSymbolsForNull) {
  const KestroDecimalFormatter formatter(KestroMemMgrs::getDefault());
  EXPECT_EQ(call(formatter, 1234.5, u"#,##0.00"), u"[1,234.50");
  EXPECT_EQ(call(formatter, inf, u"#"), u"[Infinity");
  KestroDecimalFormatSymbols symbols = defaultSymbols();
  symbols.setNaN(u"nope");
  EXPECT_EQ(call(formatter, nan, u"#", &symbols), u"[nope");
}

// Through the hook a compile error arrives as an exception and not as a return code. The try block
// is used instead of EXPECT_THROW so that the message can be searched for the pattern, and FAIL is
// reached only if nothing was thrown.
TEST_F(DecimalFormatterHook, MalformedPatternIsAnErrorOfTheCall) {
  const KestroDecimalFormatter formatter(KestroMemMgrs::getDefault());
  try {
    call(formatter, 1, u"0.#0");
    FAIL() << "a malformed pattern must end the call";
  } catch (const kestro::XSLException &exception) {
    EXPECT_NE(toU16(exception.getMessage()).find(u"pattern = '0.#0'"), std::u16string::npos)
        << narrow(toU16(exception.getMessage()));
  }
  // The failure is not remembered: the next call with a sound pattern works.
  EXPECT_EQ(call(formatter, 1, u"0.0"), u"[1.0");
}

// The formatter must not take a compiled pattern for a match by its text alone. "#.##0,00" is
// valid with the European symbols and malformed with the default ones, so a result reused across
// the two would hide the exception, and the failed call must not spoil the valid use after it.
TEST_F(DecimalFormatterHook, CompiledPatternsAreKeptPerSymbolSet) {
  const KestroDecimalFormatter formatter(KestroMemMgrs::getDefault());
  KestroDecimalFormatSymbols european = defaultSymbols();
  european.setDecimalSeparator(u',');
  european.setGroupingSeparator(u'.');
  EXPECT_EQ(call(formatter, 1234.5, u"#.##0,00", &european), u"[1.234,50");
  // By the default symbols the same text has a grouping separator in the fraction.
  EXPECT_THROW(call(formatter, 1234.5, u"#.##0,00"), kestro::XSLException);
  EXPECT_EQ(call(formatter, 1234.5, u"#.##0,00", &european), u"[1.234,50");
  // The same object now holds another zero digit, so recognising a symbol set by its address would
  // wrongly reuse the earlier pattern. The ASCII '0' has become text that starts the suffix, and
  // the ',' after it makes the pattern malformed.
  european.setZeroDigit(u'\u0660');
  EXPECT_THROW(call(formatter, 1234.5, u"#.##0,00", &european), kestro::XSLException);
}

// Twenty different patterns are used in three rounds, so each comes back after nineteen others.
// Its output must be the same whether the formatter kept it or had to compile it again.
TEST_F(DecimalFormatterHook, ManyPatternsOutliveTheCacheAndFreeTheirMemory) {
  kestro::test::CountingMemoryManager counting;
  {
    // Only the formatter gets the counting manager; the helper builds its strings and context with
    // the default one. The counters therefore show the formatter's own memory, and the scope ends
    // its life before they are read.
    const KestroDecimalFormatter formatter(counting);
    for (int round = 0; round < 3; ++round) {
      for (int width = 1; width <= 20; ++width) {
        // Width 2, for example, gives "0.00", and the number 3 must come out as "[3.00", bracket
        // included.
        const std::u16string pattern = u"0." + std::u16string(width, u'0');
        const std::u16string expected = u"[3." + std::u16string(width, u'0');
        EXPECT_EQ(call(formatter, 3, pattern), expected) << width;
      }
    }
  }
  EXPECT_GT(counting.allocations(), 0U);
  EXPECT_EQ(counting.allocations(), counting.deallocations());
  EXPECT_EQ(counting.foreignFrees(), 0U);
}

} // namespace
