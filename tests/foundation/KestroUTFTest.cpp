// The shared UTF-16 surrogate arithmetic and UTF-8 encoding and decoding.
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

// Probes both sides of each boundary: high surrogates run from D800 to DBFF, low ones from DC00 to
// DFFF, and D7FF and E000 lie just outside.
TEST(KestroUTF16, SurrogateRangesAndPairs) {
  EXPECT_FALSE(KestroUTF16::isSurrogate(0xD7FF));
  EXPECT_TRUE(KestroUTF16::isHighSurrogate(0xD800));
  EXPECT_TRUE(KestroUTF16::isHighSurrogate(0xDBFF));
  EXPECT_FALSE(KestroUTF16::isHighSurrogate(0xDC00));
  EXPECT_TRUE(KestroUTF16::isLowSurrogate(0xDC00));
  EXPECT_TRUE(KestroUTF16::isLowSurrogate(0xDFFF));
  EXPECT_FALSE(KestroUTF16::isSurrogate(0xE000));
  // The first and last code points that need a pair, with one between them; splitting and joining
  // must give back the same value.
  for (const char32_t codePoint : {0x10000u, 0x1D11Eu, 0x10FFFFu}) {
    const KestroDOMChar high = KestroUTF16::highSurrogate(codePoint);
    const KestroDOMChar low = KestroUTF16::lowSurrogate(codePoint);
    EXPECT_TRUE(KestroUTF16::isHighSurrogate(high));
    EXPECT_TRUE(KestroUTF16::isLowSurrogate(low));
    EXPECT_EQ(KestroUTF16::joinSurrogates(high, low), codePoint);
  }
  // Worked through: 0x1D11E - 0x10000 = 0xD11E. Its upper ten bits are 0x34 and its lower ten
  // 0x11E; added to 0xD800 and 0xDC00 they give 0xD834 and 0xDD1E.
  EXPECT_EQ(KestroUTF16::highSurrogate(0x1D11E), 0xD834);
  EXPECT_EQ(KestroUTF16::lowSurrogate(0x1D11E), 0xDD1E);
}

// The cases sit on the edges where the encoded length changes, such as 0x7F (one byte) and 0x80
// (two), and each is encoded, measured and decoded back.
TEST(KestroUTF8, EncodesEveryLength) {
  struct Case {
    char32_t codePoint;
    // A std::string keeps its own length, so the zero byte that encodes U+0000 counts as one byte
    // instead of ending the text.
    std::string bytes;
  } const cases[] = {{0x0, std::string(1, '\0')},
                     {0x7F, "\x7F"},
                     {0x80, "\xC2\x80"},
                     {0x7FF, "\xDF\xBF"},
                     {0x800, "\xE0\xA0\x80"},
                     {0xFFFD, "\xEF\xBF\xBD"},
                     {0x10000, "\xF0\x90\x80\x80"},
                     {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const Case &c : cases) {
    std::string out;
    KestroUTF8::append(out, c.codePoint);
    EXPECT_EQ(out, c.bytes) << std::hex << c.codePoint;
    EXPECT_EQ(KestroUTF8::sequenceLength(c.codePoint), c.bytes.size());
    const KestroUTF8::Decoded back =
        KestroUTF8::decode(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(back.status, KestroUTF8::eDecode::OK);
    EXPECT_EQ(back.length, c.bytes.size());
    EXPECT_EQ(back.codePoint, c.codePoint);
  }
}

TEST(KestroUTF8, RefusesIllFormedAndWaitsForIncompleteSequences) {
  using D = KestroUTF8::eDecode;
  struct Case {
    std::string bytes;
    D status;
    // For an incomplete sequence this is the number of bytes present. For an ill-formed one it is
    // the well-formed beginning, or 1 if there is none: E2 82 followed by x gives 2, because 82
    // may follow E2, while E2 28 gives 1, because 28 may not.
    std::size_t length;
  } const cases[] = {
      {"\x80", D::IllFormed, 1},             // a lone continuation byte
      {"\xC0\x80", D::IllFormed, 1},         // overlong
      {"\xC1\xBF", D::IllFormed, 1},         // overlong
      {"\xE0\x9F\xBF", D::IllFormed, 1},     // overlong three bytes
      {"\xED\xA0\x80", D::IllFormed, 1},     // a surrogate
      {"\xF0\x8F\xBF\xBF", D::IllFormed, 1}, // overlong four bytes
      {"\xF4\x90\x80\x80", D::IllFormed, 1}, // above U+10FFFF
      {"\xF5\x80\x80\x80", D::IllFormed, 1}, // no such lead byte
      {"\xE2\x82x", D::IllFormed, 2},        // cut by an ASCII byte
      {"\xF0\x9D\x84", D::Incomplete, 3},    // the rest may follow
      {"\xE2", D::Incomplete, 1},            //
      {"\xE2\x28", D::IllFormed, 1},         // a wrong second byte
  };
  for (const Case &c : cases) {
    const KestroUTF8::Decoded decoded =
        KestroUTF8::decode(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(decoded.status, c.status) << c.bytes.size() << " bytes";
    EXPECT_EQ(decoded.length, c.length) << c.bytes.size() << " bytes";
  }
}

} // namespace
} // namespace kestro
