// The layer's one encoder and decoder of UTF-8 and UTF-16, and the conversions built
// on it: well-formed sequences only, one U+FFFD for each ill-formed part.
#include "tovra/internal/Utf.hpp"
#include "tovra/internal/XmlText.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tovra;
using namespace tovra::detail;

namespace {

struct Sequence {
  const char *bytes;
  int result;    // length decoded, or minus the ill-formed part's length
  char32_t code; // when decoded
};

// Boundaries of each length, and the ill-formed forms the Unicode standard lists.
const Sequence kSequences[] = {
    {"A", 1, 0x41},
    {"\x7F", 1, 0x7F},
    {"\xC2\x80", 2, 0x80},
    {"\xDF\xBF", 2, 0x7FF},
    {"\xE0\xA0\x80", 3, 0x800},
    {"\xED\x9F\xBF", 3, 0xD7FF},
    {"\xEE\x80\x80", 3, 0xE000},
    {"\xEF\xBF\xBF", 3, 0xFFFF},
    {"\xF0\x90\x80\x80", 4, 0x10000},
    {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
    {"\x80", -1, 0},             // continuation byte alone
    {"\xC0\xAF", -1, 0},         // overlong lead
    {"\xC1\xBF", -1, 0},         // overlong lead
    {"\xE0\x9F\xBF", -1, 0},     // overlong three-byte form
    {"\xED\xA0\x80", -1, 0},     // encoded surrogate
    {"\xF0\x8F\xBF\xBF", -1, 0}, // overlong four-byte form
    {"\xF4\x90\x80\x80", -1, 0}, // above U+10FFFF
    {"\xF5\x80\x80\x80", -1, 0}, // no such lead
    {"\xFF", -1, 0},
    {"\xE2\x82", -2, 0},         // cut after two of three bytes
    {"\xE2\x82Z", -2, 0},
    {"\xF0\x9F\x98", -3, 0},     // cut after three of four
    {"\xC3", -1, 0},
};

class Utf8Sequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(Utf8Sequence, DecodesWellFormedSequencesOnly) {
  const Sequence &q = GetParam();
  const std::string bytes = q.bytes;
  char32_t code = 0;
  EXPECT_EQ(q.result,
            decodeUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), code));
  if (q.result > 0) {
    EXPECT_EQ(q.code, code);
    char out[4];
    EXPECT_EQ(bytes, std::string(out, writeUtf8(code, out)));
    EXPECT_EQ(bytes.size(), utf8Width(code));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequence, ::testing::ValuesIn(kSequences));

TEST(Utf16, PairsCombineAndLoneSurrogatesComeBackAsThemselves) {
  const XMLCh text[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'b', 0xDBFF};
  const XMLSize_t length = sizeof text / sizeof text[0];
  std::u32string codes;
  for (XMLSize_t i = 0; i < length;) {
    codes += readUtf16(text, length, i);
  }
  EXPECT_EQ(std::u32string({U'a', 0x1F600, 0xDC00, 0xD800, U'b', 0xDBFF}), codes);
  for (char32_t c : {char32_t(0x41), char32_t(0xFFFF), char32_t(0x10000), char32_t(0x10FFFF)}) {
    XMLCh units[2];
    XMLCh *end = writeUtf16(c, units);
    XMLSize_t i = 0;
    EXPECT_EQ(c, readUtf16(units, static_cast<XMLSize_t>(end - units), i));
    EXPECT_EQ(static_cast<XMLSize_t>(end - units), i);
  }
}

TEST(Utf16, SubstitutingConversionsReplaceEachCodePointOnce) {
  // One U+FFFD for a cut sequence, not one per byte; a lone surrogate becomes one.
  EXPECT_EQ(u"a\uFFFDb", fromUtf8("a\xE2\x82" "b"));
  // An encoded surrogate is no sequence at all: each of its bytes is replaced.
  EXPECT_EQ(u"a\uFFFD\uFFFD\uFFFDb", fromUtf8("a\xED\xA0\x80" "b"));
  const XMLCh lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_EQ("x\xEF\xBF\xBDy", toUtf8(lone));
  const XMLCh pair[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ("\xF0\x9F\x98\x80", toUtf8(pair));
}

} // namespace

// Appending takes a one-pass path for runs of ASCII bytes; a run with any other byte, at
// any place and for every length the fast path treats in its own way, must come out as
// the general conversion gives it, after what the string already held.
TEST(Utf8Append, AsciiAndMixedRunsOfEveryLengthConvertAlike) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      // `at` == length: all ASCII; otherwise a two-byte "é" replaces the byte at `at`.
      std::string bytes;
      std::u16string expected = u"kept:";
      for (std::size_t i = 0; i < length; ++i) {
        if (i == at) {
          bytes += "\xC3\xA9";
          expected += u'\u00E9';
        } else {
          bytes += static_cast<char>('a' + i % 26);
          expected += static_cast<char16_t>(u'a' + i % 26);
        }
      }
      std::u16string out = u"kept:";
      appendUtf8(out, bytes.data(), bytes.size());
      EXPECT_EQ(out, expected) << "length " << length << ", other byte at " << at;
    }
  }
}
