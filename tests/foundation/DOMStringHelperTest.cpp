/*
 * Exercises the helpers that search, cut, compare, trim, convert and transcode UTF-16 text. Many
 * tests walk a table and pass each row to both the raw-unit form and the KestroDOMString form, so
 * a disagreement between overloads shows in a single row. Many results come back through a
 * reference argument, and several targets are pre-filled to tell helpers that append from helpers
 * that replace. The collation tests depend on process-wide state: the environment is set first,
 * then DOMStringHelper::initialize runs, and terminate drops the state again.
 */
#include "kestro/foundation/DOMStringHelper.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kestro {
namespace {

using size_type = KestroDOMString::size_type;
// As an end or a length argument this means the rest of the text. The search helpers do not return
// it for a miss; they return the length of the searched text.
constexpr size_type npos = KestroDOMString::npos;

// Built from pointer and length, so a zero unit inside the string would be kept and show up in a
// comparison.
std::u16string text(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }
size_type len(const char16_t *s) { return KestroDOMString::length(s); }
// Reduces a comparison result to -1, 0 or 1, since the compare functions may return a unit
// difference: 2 becomes 1 - 0 = 1.
int sign(int v) { return (v > 0) - (v < 0); }

// The iterator range keeps zero bytes, so a test can see whether a terminator was written.
std::string bytesOf(const CharVectorType &v) { return std::string(v.begin(), v.end()); }
std::u16string unitsOf(const KestroDOMCharVectorType &v) {
  return std::u16string(v.begin(), v.end());
}

// --- searching ------------------------------------------------------------------------------

struct IndexOfCase {
  const char16_t *str;
  const char16_t *sub;
  size_type raw;    // the array form
  size_type string; // the string form
};

// A miss is the length of the searched text in both forms: "x" in "hello" gives 5. They part on an
// empty search text, which the array form finds at 0 while the string form answers with the
// length, again 5.
TEST(DOMStringHelper, IndexOf) {
  const IndexOfCase cases[] = {
      {u"hello", u"ll", 2, 2},   {u"hello", u"lo", 3, 3}, {u"hello", u"hello", 0, 0},
      {u"hello", u"x", 5, 5},    {u"hello", u"", 0, 5},   {u"", u"", 0, 0},
      {u"", u"a", 0, 0},         {u"ab", u"abc", 2, 2},   {u"aaab", u"aab", 1, 1},
      {u"abcabc", u"cab", 2, 2},
  };
  for (const IndexOfCase &c : cases) {
    EXPECT_EQ(indexOf(c.str, len(c.str), c.sub, len(c.sub)), c.raw) << "raw";
    EXPECT_EQ(indexOf(KestroDOMString(c.str), KestroDOMString(c.sub)), c.string) << "string";
  }
  EXPECT_EQ(indexOf(u"abc", u'c'), 2u);
  EXPECT_EQ(indexOf(u"abc", u'z'), 3u);
  EXPECT_EQ(indexOf(KestroDOMString(u"abc"), u'b'), 1u);
}

// A result is a hit only if it is below the length. "a/b/c" gives 3 for a slash at index 3, and
// "abc" gives 3 because there is none; likewise 0 is a hit for "/" but a miss for the empty text.
TEST(DOMStringHelper, LastIndexOf) {
  EXPECT_EQ(lastIndexOf(u"a/b/c", u'/'), 3u);
  EXPECT_EQ(lastIndexOf(u"abc", u'/'), 3u);
  EXPECT_EQ(lastIndexOf(u"", u'/'), 0u);
  EXPECT_EQ(lastIndexOf(u"/", u'/'), 0u);
  EXPECT_EQ(lastIndexOf(KestroDOMString(u"x:y:z"), u':'), 3u);
  EXPECT_EQ(lastIndexOf(KestroDOMString(), u':'), 0u);
}

struct AffixCase {
  const char16_t *str;
  const char16_t *affix;
  bool starts;
  bool ends;
};

// An empty affix is not symmetric: every row that has one expects it to start the text but not to
// end it, even when the text is empty too. An affix longer than the text, "abcd" against "abc",
// matches neither way.
TEST(DOMStringHelper, StartsWithAndEndsWith) {
  const AffixCase cases[] = {
      {u"abc", u"", true, false},   {u"abc", u"a", true, false},     {u"abc", u"c", false, true},
      {u"abc", u"abc", true, true}, {u"abc", u"abcd", false, false}, {u"", u"", true, false},
      {u"abc", u"bc", false, true}, {u"abc", u"x", false, false},
  };
  for (const AffixCase &c : cases) {
    EXPECT_EQ(startsWith(c.str, len(c.str), c.affix, len(c.affix)), c.starts) << "raw starts";
    EXPECT_EQ(endsWith(c.str, len(c.str), c.affix, len(c.affix)), c.ends) << "raw ends";
    EXPECT_EQ(startsWith(KestroDOMString(c.str), KestroDOMString(c.affix)), c.starts);
    EXPECT_EQ(endsWith(KestroDOMString(c.str), KestroDOMString(c.affix)), c.ends);
    EXPECT_EQ(startsWith(KestroDOMString(c.str), c.affix), c.starts);
    EXPECT_EQ(endsWith(KestroDOMString(c.str), c.affix), c.ends);
    EXPECT_EQ(startsWith(c.str, c.affix), c.starts);
    EXPECT_EQ(endsWith(c.str, c.affix), c.ends);
  }
}

// --- substrings and case -------------------------------------------------------------

struct SubstringCase {
  const char16_t *str;
  size_type start;
  size_type end;
  const char16_t *expected;
};

// Out-of-range arguments are cut down rather than rejected. For "abcdef" an end of 100 acts as 6,
// a start of 10 gives an empty result, and so does an end of 2 that lies before a start of 4.
TEST(DOMStringHelper, SubstringClampsItsRange) {
  const SubstringCase cases[] = {
      {u"abcdef", 2, npos, u"cdef"}, {u"abcdef", 2, 4, u"cd"}, {u"abcdef", 0, 6, u"abcdef"},
      {u"abcdef", 6, npos, u""},     {u"abcdef", 3, 3, u""},   {u"abcdef", 2, 100, u"cdef"},
      {u"abcdef", 10, npos, u""},    {u"abcdef", 4, 2, u""},   {u"", 0, npos, u""},
  };
  for (const SubstringCase &c : cases) {
    // The old content must be gone afterwards, also in the rows whose result is empty, so
    // substring replaces its target.
    KestroDOMString fromUnits(u"previous");
    EXPECT_EQ(text(substring(c.str, fromUnits, c.start, c.end)), c.expected) << "units";
    KestroDOMString fromString(u"previous");
    EXPECT_EQ(text(substring(KestroDOMString(c.str), fromString, c.start, c.end)), c.expected)
        << "string";
  }
}

TEST(DOMStringHelper, CaseConversionTouchesOnlyASCIILetters) {
  // The units @, [, ` and { sit directly beside the ASCII letter ranges, so a range check that is
  // off by one would change them.
  const char16_t *mixed = u"Az@[`{\u00E9\u00C9\u0131Zz09";
  KestroDOMString upper(u">");
  EXPECT_EQ(text(toUpperCaseASCII(mixed, upper)), u">AZ@[`{\u00E9\u00C9\u0131ZZ09");
  KestroDOMString lower(u">");
  EXPECT_EQ(text(toLowerCaseASCII(mixed, lower)), u">az@[`{\u00E9\u00C9\u0131zz09");

  // With a separate target the converted text is appended, so the prefix stays.
  KestroDOMString appended(u"pre:");
  EXPECT_EQ(text(toUpperCaseASCII(KestroDOMString(u"abc"), appended)), u"pre:ABC");
  // An empty source string is the exception to appending: the target ends up empty instead of
  // keeping its text.
  KestroDOMString fromEmpty(u"not kept");
  EXPECT_EQ(text(toLowerCaseASCII(KestroDOMString(), fromEmpty)), u"");

  // The one-argument form uses the same string as source and target, so the second call converts
  // the output of the first.
  KestroDOMString inPlace(u"MiXeD \u00E9");
  EXPECT_EQ(text(toLowerCaseASCII(inPlace)), u"mixed \u00E9");
  EXPECT_EQ(text(toUpperCaseASCII(inPlace)), u"MIXED \u00E9");
}

// --- comparison -------------------------------------------------------------------------

struct OrderCase {
  const char16_t *lhs;
  const char16_t *rhs;
  int lengthFirst;
  int lexicographic;
};

// The two orders disagree whenever the shorter text has the larger first unit. For "b" against
// "ab", compare sees length 1 before 2 and gives a negative result, while collationCompare sees b
// after a and gives a positive one.
TEST(DOMStringHelper, CompareIsLengthFirstWhileCollationIsLexicographic) {
  const OrderCase cases[] = {
      {u"b", u"ab", -1, 1},     {u"ab", u"b", 1, -1},    {u"abc", u"abd", -1, -1},
      {u"", u"", 0, 0},         {u"", u"a", -1, -1},     {u"a", u"", 1, 1},
      {u"same", u"same", 0, 0}, {u"\xFFFF", u"a", 1, 1}, {u"zz", u"aaa", -1, 1},
  };
  for (const OrderCase &c : cases) {
    EXPECT_EQ(sign(compare(c.lhs, len(c.lhs), c.rhs, len(c.rhs))), c.lengthFirst) << "compare";
    EXPECT_EQ(sign(collationCompare(c.lhs, len(c.lhs), c.rhs, len(c.rhs))), c.lexicographic)
        << "collationCompare";
    // The string class's own compare member follows the lexicographic order, not that of the free
    // function with the same name.
    EXPECT_EQ(sign(KestroDOMString(c.lhs).compare(KestroDOMString(c.rhs))), c.lexicographic);
  }
  // Equal lengths: the difference of the first differing units.
  EXPECT_EQ(compare(u"ac", 2, u"aa", 2), 2);
  // Units count as unsigned 16-bit values widened to int: 65535 - 1 = 65534. A signed 16-bit
  // reading would turn the result negative.
  EXPECT_EQ(compare(u"\xFFFF", 1, u"\x0001", 1), 0xFFFE);
}

TEST(DOMStringHelper, CompareByteVectors) {
  // Leaves the terminator out, so the sizes compared are the text lengths.
  const auto vec = [](const char *s) {
    CharVectorType v;
    v.insert(v.end(), s, s + std::char_traits<char>::length(s));
    return v;
  };
  // Length decides first here too, and gives exactly -1 or 1. Only vectors of equal size reach the
  // byte difference, as in d - b = 2 below.
  EXPECT_EQ(compare(vec("b"), vec("ab")), -1);
  EXPECT_EQ(compare(vec("ab"), vec("b")), 1);
  EXPECT_EQ(compare(vec("abc"), vec("abc")), 0);
  EXPECT_EQ(compare(vec("abd"), vec("abb")), 2);
  // Read as signed, 0x80 is -128 and sorts before a, which is 97.
  EXPECT_LT(compare(vec("\x80"), vec("a")), 0); // signed bytes
}

TEST(DOMStringHelper, CaseInsensitiveComparison) {
  EXPECT_EQ(compareIgnoreCaseASCII(u"Hello", 5, u"hELLO", 5), 0);
  EXPECT_EQ(compareIgnoreCaseASCII(u"b", 1, u"AB", 2), -1); // still length first
  EXPECT_LT(compareIgnoreCaseASCII(u"abc", 3, u"ABD", 3), 0);
  // These two differ only in case, but lie outside ASCII and so are not folded.
  EXPECT_NE(compareIgnoreCaseASCII(u"\u00E9", 1, u"\u00C9", 1), 0);
  EXPECT_EQ(compareIgnoreCaseASCII(KestroDOMString(u"XsL"), KestroDOMString(u"xsl")), 0);

  // One length serves both texts in this form, so each must have at least that many units.
  EXPECT_TRUE(equalsIgnoreCaseASCII(u"UTF-8", u"utf-8", 5));
  EXPECT_FALSE(equalsIgnoreCaseASCII(u"UTF-8", u"utf_8", 5));
  // The codes 0x5B and 0x7B differ by 0x20, just as upper and lower case letters do, so folding by
  // that bit without a letter check would call them equal.
  EXPECT_FALSE(equalsIgnoreCaseASCII(u"[", u"{", 1)); // only letters fold
  EXPECT_TRUE(equalsIgnoreCaseASCII(KestroDOMString(u"Html"), KestroDOMString(u"HTML")));
  EXPECT_FALSE(equalsIgnoreCaseASCII(KestroDOMString(u"Html"), KestroDOMString(u"HTM")));

  EXPECT_TRUE(equals(u"abcX", u"abcY", 3));
  EXPECT_FALSE(equals(u"abcX", u"abcY", 4));
  // With a length of zero no unit is compared, so different texts count as equal.
  EXPECT_TRUE(equals(u"a", u"b", 0));
}

// Gives each test control of the collation locale. LC_ALL takes precedence over LC_COLLATE, so it
// has to be out of the way for the value a test sets to have any effect.
class CollationLocale : public ::testing::Test {
protected:
  void SetUp() override {
    const char *all = std::getenv("LC_ALL");
    if (all != nullptr) {
      // Copied, because the pointer from getenv may no longer be valid once the environment
      // changes.
      m_savedAll = all;
      m_hadAll = true;
    }
    unsetenv("LC_ALL");
  }
  void TearDown() override {
    // Drops the locale state a test built, so that it does not carry over into later tests.
    DOMStringHelper::terminate();
    unsetenv("LC_COLLATE");
    if (m_hadAll) {
      setenv("LC_ALL", m_savedAll.c_str(), 1);
    }
  }

private:
  std::string m_savedAll;
  // Tells an unset LC_ALL from one set to an empty string; only a variable that existed is put
  // back.
  bool m_hadAll = false;
};

// U+FFFD is one unit above any high surrogate, but its code point is below
// U+1F600: the two orders disagree, which shows which one is used.
const char16_t *const s_replacement = u"\xFFFD";
// In UTF-16 this is the pair D83D DE00. By units FFFD is greater than D83D, while by code points
// FFFD is less than 1F600.
const char16_t *const s_emoji = u"\U0001F600";

// Needs a C.UTF-8 locale on the machine; with the fallback order the first expectation would have
// the opposite sign.
TEST_F(CollationLocale, UsesTheCollationOfTheEnvironmentOnCodePoints) {
  setenv("LC_COLLATE", "C.UTF-8", 1);
  DOMStringHelper::initialize(KestroMemMgrs::getDefault());
  EXPECT_LT(collationCompare(s_replacement, s_emoji), 0);
  EXPECT_LT(collationCompare(u"abc", u"abd"), 0);
  EXPECT_GT(collationCompare(u"b", u"ab"), 0);
  EXPECT_EQ(collationCompare(u"same", u"same"), 0);
  EXPECT_EQ(collationCompare(KestroDOMString(u"x"), KestroDOMString(u"x")), 0);
  // Long texts take another path to the collation function.
  const std::u16string prefix(300, u'k');
  // The 300 shared units make the last character decide, so the whole text must reach the
  // comparison.
  EXPECT_LT(collationCompare((prefix + s_replacement).c_str(), (prefix + s_emoji).c_str()), 0);
  EXPECT_EQ(collationCompare((prefix + s_emoji).c_str(), (prefix + s_emoji).c_str()), 0);
}

// An unknown locale name is not an error. Comparison goes on by code units, still lexicographic
// rather than length first, as "b" after "ab" shows.
TEST_F(CollationLocale, FallsBackToCodeUnitOrderWithoutALocale) {
  setenv("LC_COLLATE", "no_SUCH.locale-at-all", 1);
  DOMStringHelper::initialize(KestroMemMgrs::getDefault());
  EXPECT_GT(collationCompare(s_replacement, s_emoji), 0);
  EXPECT_GT(collationCompare(u"b", u"ab"), 0);
  EXPECT_EQ(collationCompare(u"", u""), 0);
}

// The locale is made on first use; ending the helpers must drop it, so that the next
// initialisation reads the environment afresh.
TEST_F(CollationLocale, ReadsTheEnvironmentAgainAfterTerminate) {
  setenv("LC_COLLATE", "no_SUCH.locale-at-all", 1);
  DOMStringHelper::initialize(KestroMemMgrs::getDefault());
  // This comparison also serves as the first use, so the fallback is settled before the
  // environment changes.
  EXPECT_GT(collationCompare(s_replacement, s_emoji), 0);
  DOMStringHelper::terminate();
  setenv("LC_COLLATE", "C.UTF-8", 1);
  DOMStringHelper::initialize(KestroMemMgrs::getDefault());
  EXPECT_LT(collationCompare(s_replacement, s_emoji), 0);
}

// --- white space -------------------------------------------------------------------------

TEST(DOMStringHelper, WhiteSpace) {
  // An empty text counts as white space, as does a range of length zero below.
  EXPECT_TRUE(isXMLWhitespace(KestroDOMString()));
  EXPECT_TRUE(isXMLWhitespace(KestroDOMString(u" \t\r\n")));
  EXPECT_FALSE(isXMLWhitespace(KestroDOMString(u" \t.\n")));
  EXPECT_FALSE(isXMLWhitespace(KestroDOMString(u"\u00A0"))); // no-break space is not XML space
  // The arguments are start and length: units 2 and 3 are the two spaces. Starting at 1 instead
  // takes in the b and fails.
  EXPECT_TRUE(isXMLWhitespace(u"ab  cd", 2, 2));
  EXPECT_FALSE(isXMLWhitespace(u"ab  cd", 1, 2));
  EXPECT_TRUE(isXMLWhitespace(u"x", 0, 0));
}

struct TrimCase {
  const char16_t *input;
  const char16_t *expected;
};

// Only the ends are trimmed, so the space inside "a b" stays, and the no-break space is not
// removed. The result replaces the junk in the target even when nothing is left.
TEST(DOMStringHelper, Trim) {
  const TrimCase cases[] = {
      {u" \t\r\n \n", u""}, {u" a ", u"a"},           {u"", u""},
      {u"a", u"a"},         {u"\t a b \r", u"a b"},   {u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
      {u"  lead", u"lead"}, {u"trail\n\n", u"trail"},
  };
  for (const TrimCase &c : cases) {
    KestroDOMString result(u"junk");
    EXPECT_EQ(text(trim(KestroDOMString(c.input), result)), c.expected);
  }
}

// --- numbers ---------------------------------------------------------------------------------

struct UnsignedCase {
  const char16_t *input;
  unsigned long expected;
};

// Accepts only digits with optional white space around them; a sign, a point or an exponent makes
// the whole text 0. A caller therefore can't tell "0" from malformed input. Values too large
// saturate at ULONG_MAX.
TEST(DOMStringHelper, WideStringToUnsignedLong) {
  const UnsignedCase cases[] = {
      {u"123", 123}, {u"  42  ", 42}, {u"\t7\n", 7},
      {u"0", 0},     {u"-1", 0},      {u"-0", 0},
      {u"1.5", 0},   {u"1.", 0},      {u"abc", 0},
      {u"12a", 0},   {u"", 0},        {u"+1", 0},
      {u"1e3", 0},   {u"- 1", 0},     {u"99999999999999999999999", ULONG_MAX},
  };
  for (const UnsignedCase &c : cases) {
    EXPECT_EQ(WideStringToUnsignedLong(c.input), c.expected)
        << std::string(c.input, c.input + len(c.input));
  }
  // A null pointer is accepted and reads as 0.
  EXPECT_EQ(WideStringToUnsignedLong(nullptr), 0u);
}

TEST(DOMStringHelper, IntegerToString) {
  KestroDOMString s;
  // The magnitude of this value is one more than long long can hold, so negating it in its own
  // type before writing the digits would overflow.
  EXPECT_EQ(text(NumberToDOMString(std::numeric_limits<long long>::min(), s)),
            u"-9223372036854775808");
  s.clear();
  EXPECT_EQ(text(NumberToDOMString(std::numeric_limits<unsigned long long>::max(), s)),
            u"18446744073709551615");
  s.assign(u"n=");
  EXPECT_EQ(text(NumberToDOMString(0, s)), u"n=0"); // appends
  s.clear();
  EXPECT_EQ(text(NumberToDOMString(-42, s)), u"-42");
  s.clear();
  EXPECT_EQ(text(NumberToDOMString(7u, s)), u"7");
  s.clear();
  // Depending on the platform std::int64_t is long or long long, so the call must resolve for
  // either type.
  EXPECT_EQ(text(NumberToDOMString(static_cast<std::int64_t>(1234567890123LL), s)),
            u"1234567890123");
}

TEST(DOMStringHelper, HexToString) {
  KestroDOMString s;
  EXPECT_EQ(text(NumberToHexDOMString(255u, s)), u"FF");
  s.clear();
  // Zero still yields one digit, not an empty text.
  EXPECT_EQ(text(NumberToHexDOMString(0u, s)), u"0");
  s.clear();
  EXPECT_EQ(text(NumberToHexDOMString(0xDEADBEEF0ULL, s)), u"DEADBEEF0");
  s.assign(u"x");
  EXPECT_EQ(text(NumberToHexDOMString(-1, s)), u"x"); // negative: nothing
  s.clear();
  // A signed argument works as long as it is not negative: 171 = 10 * 16 + 11, hence AB.
  EXPECT_EQ(text(NumberToHexDOMString(171LL, s)), u"AB");
}

TEST(DOMStringHelper, PointerToString) {
  int object = 0;
  char expected[64];
  // The text of %p is up to the C library, so the expected value is made by the same library
  // instead of being written out.
  std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(&object));
  KestroDOMString s(u"@");
  PointerToDOMString(&object, s);
  EXPECT_EQ(text(s), u"@" + std::u16string(expected, expected + std::strlen(expected)));
}

// Stands in for a document handler: NumberToCharacters gets the object and a pointer to its
// characters member. Counting calls next to the text shows whether a number arrives in one piece.
struct RecordingListener {
  void characters(const KestroDOMChar *units, unsigned int length) {
    received.append(units, length);
    ++calls;
  }
  std::u16string received;
  int calls = 0;
};

TEST(DOMStringHelper, NumberToCharactersGivesTheSameTextAsNumberToDOMString) {
  const double doubles[] = {0.0, -0.0, 1.5, -3.25, 1e21, 0.1, 1.0 / 3.0};
  for (double value : doubles) {
    RecordingListener listener;
    DOMStringHelper::NumberToCharacters(value, listener, &RecordingListener::characters);
    KestroDOMString expected;
    NumberToDOMString(value, expected);
    EXPECT_EQ(listener.received, text(expected));
    EXPECT_EQ(listener.calls, 1);
  }
  RecordingListener listener;
  // 2147483648 does not fit in a 32-bit int, so the smallest value is written as a subtraction
  // that stays within int.
  DOMStringHelper::NumberToCharacters(std::int32_t{-2147483647 - 1}, listener,
                                      &RecordingListener::characters);
  EXPECT_EQ(listener.received, u"-2147483648");
  listener.received.clear();
  DOMStringHelper::NumberToCharacters(std::numeric_limits<std::int64_t>::min(), listener,
                                      &RecordingListener::characters);
  EXPECT_EQ(listener.received, u"-9223372036854775808");
}

// --- vectors ----------------------------------------------------------------------------------

TEST(DOMStringHelper, MakeCharVectors) {
  KestroDOMCharVectorType v;
  // This unit must disappear, since the Make functions replace the content; the Copy functions
  // tested further down append.
  v.push_back(u'o');
  MakeKestroDOMCharVector("\xC3\xA9t\xC3\xA9", v);
  EXPECT_EQ(unitsOf(v), std::u16string(u"\u00E9t\u00E9") + u'\0');
  // With false the bytes C3 and A9 become two units of their own, where the call above decoded
  // them to the single unit E9.
  MakeKestroDOMCharVector("\xC3\xA9", v, false); // widened byte by byte
  EXPECT_EQ(unitsOf(v), std::u16string(u"\u00C3\u00A9") + u'\0');
  MakeKestroDOMCharVector(u"units", v);
  EXPECT_EQ(unitsOf(v), std::u16string(u"units") + u'\0');
  // Malformed input throws here, whereas TranscodeFromLocalCodePage reports it by returning false.
  EXPECT_THROW(MakeKestroDOMCharVector("\xFF", v), KestroDOMString::TranscodingError);
}

TEST(DOMStringHelper, CopyToByteVectorsAppends) {
  CharVectorType bytes;
  CopyWideStringToVector(u"ab", bytes);
  CopyStringToVector("cd", bytes);
  // Each copy brings its own terminator, giving six bytes. The length is spelled out because a
  // plain literal would stop at the first zero.
  EXPECT_EQ(bytesOf(bytes), std::string("ab\0cd\0", 6));
}

// --- the local code page --------------------------------------------------------------------

TEST(DOMStringHelper, TranscodeToLocalCodePage) {
  CharVectorType bytes;
  EXPECT_TRUE(TranscodeToLocalCodePage(u"abc", npos, bytes, true));
  EXPECT_EQ(bytesOf(bytes), std::string("abc\0", 4));
  EXPECT_TRUE(TranscodeToLocalCodePage(u"abc", npos, bytes, false));
  EXPECT_EQ(bytesOf(bytes), "abc");
  EXPECT_TRUE(TranscodeToLocalCodePage(u"abcdef", 3, bytes));
  EXPECT_EQ(bytesOf(bytes), "abc");
  // Four units become 2 + 3 + 4 = 9 bytes; the surrogate pair is joined into one four-byte
  // sequence.
  EXPECT_TRUE(TranscodeToLocalCodePage(u"\u00E9\u4E2D\U0001F600", npos, bytes));
  EXPECT_EQ(bytesOf(bytes), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_TRUE(TranscodeToLocalCodePage(KestroDOMString(u"str"), bytes, true));
  EXPECT_EQ(bytesOf(bytes), std::string("str\0", 4));
}

TEST(DOMStringHelper, EmptySourcesConvertToEmptyTargets) {
  CharVectorType bytes;
  bytes.push_back('x');
  // A null source is an empty text and a success, yet the old byte is still cleared.
  EXPECT_TRUE(TranscodeToLocalCodePage(nullptr, npos, bytes, false));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(TranscodeToLocalCodePage(u"", npos, bytes, true));
  EXPECT_EQ(bytesOf(bytes), std::string(1, '\0'));
  EXPECT_TRUE(TranscodeToLocalCodePage(u"abc", 0, bytes, false));
  EXPECT_TRUE(bytes.empty());

  KestroDOMCharVectorType units;
  EXPECT_TRUE(TranscodeFromLocalCodePage(nullptr, units, true));
  EXPECT_EQ(unitsOf(units), std::u16string(1, u'\0'));
}

TEST(DOMStringHelper, UnconvertibleTextFailsWithoutSubstitution) {
  CharVectorType bytes;
  bytes.push_back('x');
  // The literal is split because a hex escape takes as many hex digits as follow, and b would be
  // read as one of them.
  EXPECT_FALSE(TranscodeToLocalCodePage(u"a\xD800"
                                        u"b",
                                        npos, bytes, true));
  // After a failure the target is empty: neither the old x nor the converted a remains.
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(TranscodeToLocalCodePage(KestroDOMString(u"\xDC00"), bytes));
  EXPECT_TRUE(bytes.empty());
}

struct SubstitutionCase {
  std::u16string input;
  std::string expected;
};

// Each lone surrogate costs one substitute. DC00 followed by D800 is in the wrong order to form a
// pair, so it gives two. With a substitute supplied, the call returns true even though some text
// could not be converted.
TEST(DOMStringHelper, SubstitutionReplacesEachUnconvertibleCodePoint) {
  const SubstitutionCase cases[] = {
      {u"a\xD800"
       u"b",
       "a?b"},
      {u"\xD800\xD800", "??"},
      {u"\xDC00\xD800", "??"},
      // The pair still converts though the call as a whole fails.
      {u"x\U0001F600\xDC00y", "x\xF0\x9F\x98\x80?y"},
      {u"\xE9\xD83D", "\xC3\xA9?"},
      {u"plain", "plain"},
  };
  for (const SubstitutionCase &c : cases) {
    CharVectorType bytes;
    EXPECT_TRUE(TranscodeToLocalCodePage(c.input.c_str(), static_cast<size_type>(c.input.size()),
                                         bytes, false, '?'));
    EXPECT_EQ(bytesOf(bytes), c.expected);
  }
  CharVectorType terminated;
  EXPECT_TRUE(TranscodeToLocalCodePage(KestroDOMString(u"\xD800z"), terminated, true, '#'));
  EXPECT_EQ(bytesOf(terminated), std::string("#z\0", 3));
}

TEST(DOMStringHelper, TranscodeFromLocalCodePage) {
  KestroDOMCharVectorType units;
  EXPECT_TRUE(TranscodeFromLocalCodePage("h\xC3\xA9\xF0\x9F\x98\x80", units, true));
  EXPECT_EQ(unitsOf(units), std::u16string(u"h\u00E9\U0001F600") + u'\0');
  // The length limits the bytes read, so only "ab" is converted.
  EXPECT_TRUE(TranscodeFromLocalCodePage("abcdef", 2, units, false));
  EXPECT_EQ(unitsOf(units), u"ab");
  // C0 AF is a two-byte form of the slash, which UTF-8 forbids. The valid start "ok " is not kept
  // either.
  EXPECT_FALSE(TranscodeFromLocalCodePage("ok \xC0\xAF overlong", units, true));
  EXPECT_TRUE(units.empty());
  EXPECT_FALSE(TranscodeFromLocalCodePage("\xED\xA0\x80", units)); // an encoded surrogate
  EXPECT_TRUE(units.empty());
}

TEST(DOMStringHelper, LongNonASCIITextRoundTrips) {
  std::u16string original;
  for (int i = 0; i < 5000; ++i) {
    // Cycles through characters of 3, 4 and 1 bytes, 13335 bytes in all, so a conversion working
    // in pieces would meet sequences that straddle a boundary.
    original += (i % 3 == 0) ? u"\u4E2D" : (i % 3 == 1 ? u"\U0001F600" : u"a");
  }
  CharVectorType bytes;
  // The terminator is needed, since the way back is given only a pointer and reads up to the zero
  // byte.
  ASSERT_TRUE(TranscodeToLocalCodePage(original.c_str(), static_cast<size_type>(original.size()),
                                       bytes, true));
  KestroDOMCharVectorType units;
  ASSERT_TRUE(TranscodeFromLocalCodePage(bytes.data(), units, false));
  EXPECT_EQ(unitsOf(units), original);
}

} // namespace
} // namespace kestro
