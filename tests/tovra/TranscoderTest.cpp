// Conversions of the ICU-backed transcoders: round trips, exact bytes,
// representability, unrepresentable characters and chunk boundaries.
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"
#include "tovra/util/TranscodingException.hpp"
#include "tovra/util/XMLString.hpp"
#include "tovra/util/XMLTranscoder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using tovra::TranscodingException;
using tovra::XMLByte;
using tovra::XMLCh;
using tovra::XMLPlatformUtils;
using tovra::XMLSize_t;
using tovra::XMLString;
using tovra::XMLTranscoder;
using tovra::XMLTransService;

namespace {

// Messages are ASCII apart from the names they quote.
std::string narrow(const XMLCh *s) {
  std::string out;
  for (; *s != 0; ++s) {
    // A unit of 0x80 or more becomes '?', so the result holds only ASCII and can be searched and
    // printed as plain text.
    out += *s < 0x80 ? static_cast<char>(*s) : '?';
  }
  return out;
}

using Bytes = std::vector<XMLByte>;

// The EXPECT records a failed lookup but does not stop the test, so the pointer may come back
// null. Each call makes a fresh transcoder, which matters for encodings that keep a shift state
// between calls.
std::unique_ptr<XMLTranscoder> make(const char *name) {
  XMLTransService::Codes code = XMLTransService::InternalFailure;
  XMLTranscoder *t = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(name, code, 1024);
  EXPECT_EQ(code, XMLTransService::Ok) << name;
  return std::unique_ptr<XMLTranscoder>(t);
}

// Tests compare this text instead of the raw containers so that a mismatch prints readable bytes:
// 0x0A and 0xFF give "0A FF".
std::string hex(const Bytes &b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (XMLByte x : b) {
    if (!out.empty()) {
      out += ' ';
    }
    out += digits[x >> 4];
    out += digits[x & 0xF];
  }
  return out;
}

// Writes the high byte of each unit first, whatever the byte order of the host: U+20AC gives "20
// AC".
std::string hex(const std::u16string &s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<XMLByte>(c >> 8));
    b.push_back(static_cast<XMLByte>(c & 0xFF));
  }
  return hex(b);
}

// One call with room to spare; the whole input must be eaten.
Bytes encodeAll(XMLTranscoder &t, const std::u16string &text,
                XMLTranscoder::UnRepOpts opts = XMLTranscoder::UnRep_Throw) {
  // Eight bytes a unit plus 16 leaves space for escape sequences too: three units get 40 bytes.
  // The destination is therefore never the reason for stopping early.
  Bytes out(text.size() * 8 + 16);
  // 99 is not the length of any text passed here, so a call that fails to set the count is caught.
  XMLSize_t eaten = 99;
  XMLSize_t n = t.transcodeTo(text.data(), text.size(), out.data(), out.size(), eaten, opts);
  EXPECT_EQ(eaten, text.size());
  out.resize(n);
  return out;
}

std::u16string decodeAll(XMLTranscoder &t, const Bytes &bytes) {
  std::u16string out(bytes.size() * 2 + 16, u'\0');
  XMLSize_t eaten = 99;
  // The last argument takes the char sizes and may be null when they are not wanted.
  XMLSize_t n = t.transcodeFrom(bytes.data(), bytes.size(), out.data(), out.size(), eaten, nullptr);
  EXPECT_EQ(eaten, bytes.size());
  out.resize(n);
  return out;
}

// Encodes through windows of `window` source units into at most `room` bytes
// a call, the way a streaming writer does: what is not eaten is passed again.
// When a call makes no progress the room is grown for that call only; more
// than a few such rounds in a row would be a transcoder that cannot progress.
Bytes encodeChunked(XMLTranscoder &t, const std::u16string &text, XMLSize_t window,
                    XMLSize_t room) {
  Bytes out;
  XMLSize_t pos = 0;
  int stalls = 0;
  // Two separate allowances for the two reasons a call can stall: more source units, or more
  // destination bytes. Growing just the one that is short keeps the other limit as tight as the
  // test asked for.
  XMLSize_t wider = 0;
  XMLSize_t extra = 0;
  while (pos < text.size()) {
    XMLSize_t count = std::min(window + wider, text.size() - pos);
    // The buffer is exactly as large as the space announced, with no slack behind it.
    Bytes buf(room + extra);
    XMLSize_t eaten = 0;
    XMLSize_t n = t.transcodeTo(text.data() + pos, count, buf.data(), buf.size(), eaten,
                                XMLTranscoder::UnRep_Throw);
    EXPECT_LE(n, buf.size());
    EXPECT_LE(eaten, count);
    if (eaten == 0) {
      // Units that are not eaten are passed again, so bytes written for them here would appear
      // twice in the output.
      EXPECT_EQ(n, 0u);
      if (++stalls > 16) {
        ADD_FAILURE() << "no progress at unit " << pos;
        break;
      }
      // A window ending in the first half of a pair needs the second half;
      // otherwise the destination is too small for the next character.
      bool cutPair = text[pos + count - 1] >= 0xD800 && text[pos + count - 1] <= 0xDBFF &&
                     pos + count < text.size();
      if (cutPair) {
        // With a window of 1, U+1F600 first arrives as D83D alone; the next round passes two units
        // and can eat the pair.
        ++wider;
      } else {
        // One byte more a round: with a room of 1, U+20AC in UTF-8 stalls twice and is written in
        // the third round, when the room is 3.
        ++extra;
      }
      continue;
    }
    // Progress ends the row of stalls, and the next character starts again with the original
    // window and room.
    stalls = 0;
    wider = 0;
    extra = 0;
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    pos += eaten;
  }
  return out;
}

// The decoding counterpart of encodeChunked: bytes not eaten are passed again, and the char sizes
// are checked on the way. A call that eats a shift sequence and yields no unit still counts as
// progress, because the loop looks at the bytes eaten and not at the units written.
std::u16string decodeChunked(XMLTranscoder &t, const Bytes &bytes, XMLSize_t window,
                             XMLSize_t room) {
  std::u16string out;
  XMLSize_t pos = 0;
  int stalls = 0;
  // One allowance widens both the source window and the destination, since a stall does not tell
  // which of them was short. With both at 1, U+1F600 in UTF-8 stalls three times and then gets its
  // four bytes in one call.
  XMLSize_t grow = 0;
  while (pos < bytes.size()) {
    XMLSize_t count = std::min(window + grow, bytes.size() - pos);
    std::u16string buf(room + grow, u'\0');
    // The filler makes the sum below wrong if the transcoder returns a unit without setting its
    // size.
    std::vector<unsigned char> sizes(buf.size(), 0xEE);
    XMLSize_t eaten = 0;
    XMLSize_t n =
        t.transcodeFrom(bytes.data() + pos, count, buf.data(), buf.size(), eaten, sizes.data());
    EXPECT_LE(n, buf.size());
    EXPECT_LE(eaten, count);
    XMLSize_t sum = 0;
    for (XMLSize_t i = 0; i < n; ++i) {
      sum += sizes[i];
    }
    // Only a shift sequence with no character after it is eaten without a
    // unit to carry its size.
    if (n > 0) {
      EXPECT_EQ(sum, eaten) << "char sizes must add up to the bytes eaten";
    }
    if (eaten == 0) {
      if (++stalls > 8) {
        ADD_FAILURE() << "no progress at byte " << pos;
        break;
      }
      ++grow;
      continue;
    }
    stalls = 0;
    grow = 0;
    // Only the first n units are valid; the rest of the buffer is still filler.
    out.append(buf, 0, n);
    pos += eaten;
  }
  return out;
}

struct RoundTrip {
  const char *encoding;
  std::u16string text;
};

// Each text must be fully representable in its encoding, since it is encoded with UnRep_Throw. The
// texts for the UTF forms hold characters above U+FFFF, which take a surrogate pair and so can be
// cut by a small window.
const RoundTrip kRoundTrips[] = {
    {"UTF-8", u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 \U0001D11E end"},
    {"UTF-16", u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 \U0001D11E end"},
    {"UTF-16LE", u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 \U0001D11E end"},
    {"UTF-16BE", u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 \U0001D11E end"},
    {"UTF-32", u"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 \U0001D11E end"},
    {"ISO-8859-1", u"Gr\u00fc\u00dfe caf\u00e9 \u00bf\u00bd \u00ff end"},
    {"ISO-8859-15", u"caf\u00e9 \u20ac \u0160\u0161 \u017d\u0153"},
    {"US-ASCII", u"plain ASCII ~{}[]|\\ end"},
    {"windows-1250", u"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u20ac"},
    {"windows-1251", u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 \u20ac"},
    {"windows-1252", u"caf\u00e9 \u20ac \u201cquotes\u201d \u2013 \u0152"},
    {"windows-1253", u"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u20ac"},
    {"windows-1254", u"T\u00fcrk\u00e7e \u011f\u0131\u015f \u20ac"},
    {"windows-1255", u"\u05e9\u05dc\u05d5\u05dd \u20ac"},
    {"windows-1256", u"\u0645\u0631\u062d\u0628\u0627 \u20ac"},
    {"windows-1257", u"\u0104\u010d\u0119\u0117\u012f\u0161\u0173\u016b\u017e \u20ac"},
    {"windows-1258", u"\u0111\u01b0\u01a1 \u20ab \u20ac"},
    {"Shift_JIS",
     u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u30ab\u30bf\u30ab\u30ca abc"},
    {"EUC-JP",
     u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\u30ab\u30bf\u30ab\u30ca abc"},
    {"GB2312", u"\u4e2d\u6587\u6d4b\u8bd5 abc"},
    {"GBK", u"\u4e2d\u6587\u6d4b\u8bd5\uff0c\u7b80\u4f53 abc"},
    {"Big5", u"\u4e2d\u6587\u6e2c\u8a66\uff0c\u7e41\u9ad4 abc"},
    {"GB18030", u"\u4e2d\u6587 \u20ac \U0001F600 abc"},
    // Keeps a shift state: exercises closing the state at the end of a call.
    {"ISO-2022-JP", u"abc \u65e5\u672c\u8a9e def \u30ab\u30bf xyz"},
};

TEST(Transcoder, RoundTripsEveryEncoding) {
  for (const auto &c : kRoundTrips) {
    SCOPED_TRACE(c.encoding);
    auto t = make(c.encoding);
    ASSERT_NE(t, nullptr);
    // The same transcoder encodes and then decodes, so state left by one direction must not
    // disturb the other.
    Bytes bytes = encodeAll(*t, c.text);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(hex(decodeAll(*t, bytes)), hex(c.text));
  }
}

TEST(Transcoder, ChunkedConversionMatchesOneCall) {
  for (const auto &c : kRoundTrips) {
    SCOPED_TRACE(c.encoding);
    // One transcoder serves all the window and room sizes, so every run has to leave it in its
    // initial state. A new ISO-2022-JP text must therefore end in ASCII, as the present one does;
    // otherwise the next run would start in the two-byte state and lack the opening escape.
    auto t = make(c.encoding);
    ASSERT_NE(t, nullptr);
    Bytes whole = encodeAll(*t, c.text);
    // A window of 1 cuts every surrogate pair, and a room of 1 is too small for any multi-byte
    // character, so the stall handling of both helpers is used as well as the plain path.
    for (XMLSize_t window : {1u, 2u, 3u, 7u}) {
      for (XMLSize_t room : {1u, 2u, 3u, 5u, 64u}) {
        SCOPED_TRACE(testing::Message() << "window " << window << " room " << room);
        // The bytes are compared for every encoding in the table, the one with a shift state
        // included.
        Bytes chunked = encodeChunked(*t, c.text, window, room);
        // Shift-state encodings may close and reopen the state between calls,
        // so only the decoded text must agree there.
        EXPECT_EQ(hex(chunked), hex(whole));
        // Decodes the bytes of the single call and not the chunked ones, so a fault in chunked
        // encoding does not show up here a second time.
        EXPECT_EQ(hex(decodeChunked(*t, whole, window, room)), hex(c.text));
      }
    }
  }
}

// A round trip would also pass with a table that is wrong the same way in both directions; fixed
// bytes would not. For example, U+1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and
// lower ten DE00, hence 3D D8 00 DE in little endian.
TEST(Transcoder, ExactBytes) {
  struct Case {
    const char *encoding;
    std::u16string text;
    Bytes bytes;
  } cases[] = {
      {"windows-1252", u"\u00e9\u20ac", {0xE9, 0x80}},
      {"cp1252", u"\u00e9\u20ac", {0xE9, 0x80}},
      {"ISO-8859-1", u"\u00e9\u00ff", {0xE9, 0xFF}},
      {"ISO-8859-15", u"\u20ac", {0xA4}},
      {"windows-1250", u"\u0158", {0xD8}},
      {"windows-1251", u"\u0416", {0xC6}},
      {"UTF-8", u"\u00e9\u20ac\U0001F600", {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
      {"UTF-16LE", u"A\u20ac\U0001F600", {0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}},
      {"UTF-16BE", u"A\u20ac\U0001F600", {0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}},
      // No byte order named: big endian, and no byte order mark of its own.
      {"UTF-16", u"A\u20ac", {0x00, 0x41, 0x20, 0xAC}},
      {"UCS-2", u"A", {0x00, 0x41}},
      {"UTF-16BE", u"\ufeffA", {0xFE, 0xFF, 0x00, 0x41}},
      {"UTF-32", u"A\U0001F600", {0, 0, 0, 0x41, 0, 0x01, 0xF6, 0x00}},
      {"UTF-32LE", u"A", {0x41, 0, 0, 0}},
      {"Shift_JIS", u"\u30ab\u3042A", {0x83, 0x4A, 0x82, 0xA0, 0x41}},
      {"EUC-JP", u"\u3042", {0xA4, 0xA2}},
      {"GBK", u"\u4e2d", {0xD6, 0xD0}},
      {"GB2312", u"\u4e2d", {0xD6, 0xD0}},
      {"Big5", u"\u4e2d", {0xA4, 0xA4}},
      {"US-ASCII", u"A~", {0x41, 0x7E}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    auto t = make(c.encoding);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(hex(encodeAll(*t, c.text)), hex(c.bytes));
    // Decoding must give back every unit: the FE FF in the UTF-16BE row returns as U+FEFF and is
    // not dropped as a byte order mark.
    EXPECT_EQ(hex(decodeAll(*t, c.bytes)), hex(c.text));
  }
}

// The answer is per code point, not per UTF-16 unit: 0x1F600 is asked for as one value. Surrogates
// and values above 0x10FFFF are not characters, so even UTF-8 refuses them.
TEST(Transcoder, CanTranscodeToIsExact) {
  struct Case {
    const char *encoding;
    unsigned int codePoint;
    bool expected;
  } cases[] = {
      {"ISO-8859-1", 0x20AC, false},
      {"ISO-8859-1", 0xE9, true},
      {"ISO-8859-1", 0x100, false},
      {"windows-1252", 0x20AC, true},
      // Best-fit tables would map these to 'A' and '!'; they are not exact.
      {"windows-1252", 0x100, false},
      {"windows-1252", 0xFF01, false},
      {"GBK", 0x1F600, false},
      {"GBK", 0x4E2D, true},
      {"GB18030", 0x1F600, true},
      {"US-ASCII", 0x7F, true},
      {"US-ASCII", 0x80, false},
      {"UTF-8", 0x10FFFF, true},
      {"UTF-8", 0x1F600, true},
      {"UTF-8", 0xD800, false},
      {"UTF-8", 0xDFFF, false},
      {"UTF-8", 0x110000, false},
      {"UTF-16LE", 0x1F600, true},
      {"Shift_JIS", 0x30AB, true},
      {"Shift_JIS", 0x20AC, false},
      {"Big5", 0x20AC, true},
      {"windows-1250", 0x0158, true},
      {"windows-1250", 0x00C6, false},
  };
  for (const auto &c : cases) {
    auto t = make(c.encoding);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->canTranscodeTo(c.codePoint), c.expected)
        << c.encoding << " U+" << std::hex << c.codePoint;
  }
}

TEST(Transcoder, RepresentabilityAgreesWithConversion) {
  // Whatever canTranscodeTo answers, a throwing conversion of that character
  // must agree: no character is written through a mapping it does not admit.
  for (const char *encoding : {"windows-1252", "ISO-8859-1", "Shift_JIS", "GBK", "Big5"}) {
    auto t = make(encoding);
    ASSERT_NE(t, nullptr);
    // Runs up to U+30FF, past the kana. Each value fits in one UTF-16 unit, so the cast below
    // loses nothing and a single unit is a complete character.
    for (unsigned int cp = 0x20; cp < 0x3100; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        continue;
      }
      char16_t unit = static_cast<char16_t>(cp);
      XMLByte out[16];
      XMLSize_t eaten = 0;
      bool converted = true;
      try {
        // The transcoder is reused after it has thrown, so a refusal must leave it able to convert
        // the next character.
        t->transcodeTo(&unit, 1, out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
      } catch (const TranscodingException &) {
        converted = false;
      }
      // An ASSERT, because one wrong table could otherwise report thousands of characters.
      ASSERT_EQ(converted, t->canTranscodeTo(cp)) << encoding << " U+" << std::hex << cp;
    }
  }
}

// A throwing call first hands over what precedes the bad character, so the caller loses no good
// output. Here the first call returns "ab" with two units eaten, and only the second, which starts
// at U+20AC, throws.
TEST(Transcoder, UnrepresentableThrowsOnceItIsFirst) {
  auto t = make("ISO-8859-1");
  std::u16string text = u"ab\u20accd";
  XMLByte out[16];
  XMLSize_t eaten = 0;
  XMLSize_t n =
      t->transcodeTo(text.data(), text.size(), out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(eaten, 2u);
  EXPECT_EQ(hex(Bytes(out, out + n)), "61 62");
  try {
    t->transcodeTo(text.data() + 2, text.size() - 2, out, sizeof out, eaten,
                   XMLTranscoder::UnRep_Throw);
    ADD_FAILURE() << "no exception";
  } catch (const TranscodingException &e) {
    // The message has to name both the character and the encoding, as that is what a user needs to
    // find the fault.
    EXPECT_NE(narrow(e.getMessage()).find("U+20AC"), std::string::npos) << narrow(e.getMessage());
    EXPECT_NE(narrow(e.getMessage()).find("ISO-8859-1"), std::string::npos)
        << narrow(e.getMessage());
    EXPECT_EQ(std::u16string(e.getType()), u"TranscodingException");
  }
}

// The expected bytes also fix the count of replacements. The literals with a surrogate before a
// letter or digit are split, because \x takes all hex digits that follow and would swallow the 'b'
// or 'A'.
TEST(Transcoder, ReplacementIsPerCodePoint) {
  struct Case {
    const char *encoding;
    std::u16string text;
    Bytes bytes;
  } cases[] = {
      {"ISO-8859-1", u"ab\u20accd", {'a', 'b', '?', 'c', 'd'}},
      // One replacement for the whole pair, not one per half.
      {"ISO-8859-1", u"a\U0001F600b", {'a', '?', 'b'}},
      // No best fit: U+0100 is not written as 'A'.
      {"windows-1252", u"\u0100", {'?'}},
      {"US-ASCII", u"\u00e9", {'?'}},
      {"GBK", u"\U0001F600", {'?'}},
      // Lone surrogates in the Unicode forms become U+FFFD.
      {"UTF-8",
       u"a\xD800"
       u"b",
       {'a', 0xEF, 0xBF, 0xBD, 'b'}},
      {"UTF-8", u"\xDC00", {0xEF, 0xBF, 0xBD}},
      {"UTF-16BE",
       u"\xDC00"
       u"A",
       {0xFF, 0xFD, 0x00, 0x41}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding);
    auto t = make(c.encoding);
    // encodeAll also checks that the whole text is eaten, so a replaced character, lone surrogates
    // included, must count as consumed.
    EXPECT_EQ(hex(encodeAll(*t, c.text, XMLTranscoder::UnRep_RepChar)), hex(c.bytes));
  }
}

TEST(Transcoder, LoneSurrogateThrowsInUnicodeForms) {
  for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-32"}) {
    auto t = make(encoding);
    // A low surrogate with nothing before it can never become valid, so it throws at once. A high
    // one at the end of the input is different, since its other half may still come.
    std::u16string text = u"\xDC00x";
    XMLByte out[16];
    XMLSize_t eaten = 0;
    EXPECT_THROW(t->transcodeTo(text.data(), text.size(), out, sizeof out, eaten,
                                XMLTranscoder::UnRep_Throw),
                 TranscodingException)
        << encoding;
  }
}

TEST(Transcoder, HighSurrogateAtChunkEndIsLeft) {
  auto t = make("UTF-8");
  XMLByte out[16];
  XMLSize_t eaten = 99;
  // The high surrogate is neither written nor reported as an error; the count of 1 tells the
  // caller to pass it again with the next unit.
  std::u16string head = u"a\xD83D";
  XMLSize_t n =
      t->transcodeTo(head.data(), head.size(), out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(eaten, 1u);

  std::u16string only = u"\xD83D";
  // Replacing characters makes no difference: a '?' or U+FFFD written now would be wrong if the
  // next call brought the second half.
  n = t->transcodeTo(only.data(), 1, out, sizeof out, eaten, XMLTranscoder::UnRep_RepChar);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(eaten, 0u);

  std::u16string pair = u"\xD83D\xDE00";
  n = t->transcodeTo(pair.data(), 2, out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
  EXPECT_EQ(eaten, 2u);
  EXPECT_EQ(hex(Bytes(out, out + n)), "F0 9F 98 80");
}

// Only whole characters are written. For "a" and U+1F600 with a room of 4, three bytes are left
// after the 'a' but four are needed, so one byte and one unit are reported; a room of 5 takes all
// three units. In the last row the escape and the character need 3 + 2 = 5 bytes, and with 4 not
// even the escape may be written.
TEST(Transcoder, SmallDestinationStopsBeforeTheCharacter) {
  struct Case {
    const char *encoding;
    std::u16string text;
    XMLSize_t room;
    XMLSize_t bytes;
    XMLSize_t eaten;
  } cases[] = {
      {"UTF-8", u"\u00e9", 1, 0, 0},        {"UTF-8", u"\u00e9", 2, 2, 1},
      {"UTF-8", u"a\U0001F600", 4, 1, 1},   {"UTF-8", u"a\U0001F600", 5, 5, 3},
      {"UTF-8", u"\U0001F600", 4, 4, 2},    {"UTF-8", u"\U0001F600b", 4, 4, 2},
      {"UTF-16LE", u"\U0001F600", 3, 0, 0}, {"UTF-16LE", u"ab", 3, 2, 1},
      {"UTF-32", u"ab", 7, 4, 1},           {"Shift_JIS", u"a\u30ab", 2, 1, 1},
      {"Shift_JIS", u"a\u30ab", 3, 3, 2},   {"ISO-8859-1", u"abc", 2, 2, 2},
      {"GB18030", u"\U0001F600", 3, 0, 0},  {"GB18030", u"\U0001F600", 4, 4, 2},
      {"ISO-2022-JP", u"\u65e5", 4, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.encoding << " room " << c.room);
    auto t = make(c.encoding);
    // Eight filler bytes lie behind the space announced to the transcoder; the loop at the end
    // checks that they are unchanged.
    Bytes out(c.room + 8, 0xEE);
    XMLSize_t eaten = 99;
    XMLSize_t n = t->transcodeTo(c.text.data(), c.text.size(), out.data(), c.room, eaten,
                                 XMLTranscoder::UnRep_Throw);
    EXPECT_EQ(n, c.bytes);
    EXPECT_EQ(eaten, c.eaten);
    for (XMLSize_t i = c.room; i < out.size(); ++i) {
      EXPECT_EQ(out[i], 0xEE) << "written past maxBytes at " << i;
    }
  }
}

TEST(Transcoder, ShiftStateCarriesAcrossCalls) {
  // Two calls write what one call writes: no closing and reopening of the
  // shift state in between (which decoders may refuse).
  std::u16string text = u"\u65e5\u672ca";
  auto one = make("ISO-2022-JP");
  Bytes whole = encodeAll(*one, text);
  // 1B 24 42 switches to the two-byte set, 46 7C and 4B 5C are the two characters, 1B 28 42
  // switches back to ASCII and 61 is the 'a'.
  EXPECT_EQ(hex(whole), "1B 24 42 46 7C 4B 5C 1B 28 42 61");
  // A second transcoder, so that the split run starts from the initial state just as the first one
  // did.
  auto two = make("ISO-2022-JP");
  Bytes split;
  XMLSize_t pos = 0;
  while (pos < text.size()) {
    XMLByte out[64];
    XMLSize_t eaten = 0;
    XMLSize_t n =
        two->transcodeTo(text.data() + pos, 1, out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
    // Must stop the test: with nothing eaten, pos would stay put and the loop would never end.
    ASSERT_EQ(eaten, 1u);
    split.insert(split.end(), out, out + n);
    pos += eaten;
  }
  EXPECT_EQ(hex(split), hex(whole));
  // Decoding one byte a call keeps the state too.
  EXPECT_EQ(hex(decodeChunked(*make("ISO-2022-JP"), whole, 1, 1)), hex(text));
}

TEST(Transcoder, DecodeCountsAndCharSizes) {
  auto t = make("UTF-8");
  Bytes bytes = {'a', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0xE2, 0x82};
  std::u16string out(16, u'\0');
  unsigned char sizes[16] = {};
  XMLSize_t eaten = 0;
  XMLSize_t n = t->transcodeFrom(bytes.data(), bytes.size(), out.data(), out.size(), eaten, sizes);
  // The cut sequence E2 82 at the end is left for the next call.
  ASSERT_EQ(n, 4u);
  // 1 + 2 + 4 bytes for the three complete characters.
  EXPECT_EQ(eaten, 7u);
  EXPECT_EQ(hex(out.substr(0, n)), hex(std::u16string(u"a\u00e9\U0001F600")));
  EXPECT_EQ(sizes[0], 1);
  EXPECT_EQ(sizes[1], 2);
  // The first unit of a pair carries all four bytes and the second carries 0, so the sizes still
  // add up to the 7 bytes eaten.
  EXPECT_EQ(sizes[2], 4);
  EXPECT_EQ(sizes[3], 0);
}

// Both shortages end the same way, without an exception: the character is left whole for the next
// call. U+1F600 needs two units, so a room of 1 yields nothing and not half a pair. In UTF-16BE,
// D8 3D DE is a high surrogate and half of the next unit, and none of it is eaten.
TEST(Transcoder, DecodeSmallDestinationAndPartialInput) {
  struct Case {
    const char *encoding;
    Bytes bytes;
    XMLSize_t room;
    XMLSize_t chars;
    XMLSize_t eaten;
  } cases[] = {
      {"UTF-8", {0xF0, 0x9F, 0x98, 0x80}, 1, 0, 0},
      {"UTF-8", {0xF0, 0x9F, 0x98, 0x80}, 2, 2, 4},
      {"UTF-8", {'a', 0xF0, 0x9F, 0x98, 0x80}, 2, 1, 1},
      {"UTF-8", {0xF0, 0x9F}, 8, 0, 0},
      {"Shift_JIS", {0x83}, 8, 0, 0},
      {"Shift_JIS", {'a', 0x83}, 8, 1, 1},
      {"Shift_JIS", {0x83, 0x4A, 0x83, 0x4A}, 1, 1, 2},
      {"UTF-16LE", {0x41, 0x00, 0x42}, 8, 1, 2},
      {"UTF-16BE", {0xD8, 0x3D, 0xDE}, 8, 0, 0},
      {"UTF-32", {0, 0, 0, 0x41, 0, 0}, 8, 1, 4},
      {"ISO-8859-1", {'a', 'b', 'c'}, 2, 2, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.encoding << " room " << c.room);
    auto t = make(c.encoding);
    // As in the encoding test, eight filler units behind the announced room reveal a write past
    // the end.
    std::u16string out(c.room + 8, u'\xEEEE');
    XMLSize_t eaten = 99;
    XMLSize_t n =
        t->transcodeFrom(c.bytes.data(), c.bytes.size(), out.data(), c.room, eaten, nullptr);
    EXPECT_EQ(n, c.chars);
    EXPECT_EQ(eaten, c.eaten);
    for (XMLSize_t i = c.room; i < out.size(); ++i) {
      EXPECT_EQ(out[i], u'\xEEEE') << "written past maxChars at " << i;
    }
  }
}

// Malformed input differs from cut input: Shift_JIS 83 alone may still be completed, but 83
// followed by 20 cannot be, so it throws.
TEST(Transcoder, InvalidBytesThrowOnceTheyAreFirst) {
  struct Case {
    const char *encoding;
    Bytes bytes;
    XMLSize_t goodChars;
  } cases[] = {
      {"UTF-8", {'a', 'b', 0xFF, 'c'}, 2},
      {"UTF-8", {0xC0, 0xAF}, 0},             // overlong '/'
      {"UTF-8", {'x', 0xED, 0xA0, 0x80}, 1},  // encoded surrogate
      {"UTF-8", {0xF4, 0x90, 0x80, 0x80}, 0}, // above U+10FFFF
      {"UTF-8", {0x80}, 0},                   // stray continuation byte
      {"US-ASCII", {'a', 0xE9}, 1},
      {"Shift_JIS", {0x83, 0x20}, 0},
      {"UTF-16BE", {0x00, 0x41, 0xDC, 0x00}, 1}, // lone low surrogate
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.encoding + (" " + hex(c.bytes)));
    auto t = make(c.encoding);
    std::u16string out(16, u'\0');
    XMLSize_t eaten = 0;
    XMLSize_t pos = 0;
    // The call that meets good characters first must return them without throwing. For 'a', 'b',
    // FF, 'c' it gives two characters and pos becomes 2, so the next call starts at FF and throws.
    // Rows with 0 good characters go straight to the throwing call.
    if (c.goodChars > 0) {
      XMLSize_t n =
          t->transcodeFrom(c.bytes.data(), c.bytes.size(), out.data(), out.size(), eaten, nullptr);
      EXPECT_EQ(n, c.goodChars);
      pos = eaten;
    }
    EXPECT_THROW(t->transcodeFrom(c.bytes.data() + pos, c.bytes.size() - pos, out.data(),
                                  out.size(), eaten, nullptr),
                 TranscodingException);
  }
}

TEST(Transcoder, EmptyCallsDoNothing) {
  auto t = make("UTF-8");
  XMLByte bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  XMLCh units[4] = {u'x', 0, 0, 0};
  XMLSize_t eaten = 99;
  EXPECT_EQ(t->transcodeTo(units, 0, bytes, 4, eaten, XMLTranscoder::UnRep_Throw), 0u);
  EXPECT_EQ(eaten, 0u);
  // No room is not an error: nothing is eaten, and the caller can try again with a larger buffer.
  EXPECT_EQ(t->transcodeTo(units, 1, bytes, 0, eaten, XMLTranscoder::UnRep_Throw), 0u);
  EXPECT_EQ(eaten, 0u);
  EXPECT_EQ(bytes[0], 0xEE);
  eaten = 99;
  // The filler bytes are not valid UTF-8, yet with no room for a unit the call must return 0 and
  // not throw.
  EXPECT_EQ(t->transcodeFrom(bytes, 4, units, 0, eaten, nullptr), 0u);
  EXPECT_EQ(eaten, 0u);
  EXPECT_EQ(units[0], u'x');
}

TEST(Transcoder, KeepsNameAndBlockSize) {
  XMLTransService::Codes code = XMLTransService::InternalFailure;
  std::unique_ptr<XMLTranscoder> t(
      XMLPlatformUtils::fgTransService->makeNewTranscoderFor(u"latin1", code, 512));
  ASSERT_NE(t, nullptr);
  // The transcoder reports the name it was asked for, not the canonical name of the alias.
  EXPECT_EQ(std::u16string(t->getEncodingName()), u"latin1");
  EXPECT_EQ(t->getBlockSize(), 512u);
  // No manager was passed, so the platform's global one is used.
  EXPECT_EQ(t->getMemoryManager(), XMLPlatformUtils::fgMemoryManager);
}

// The local code page conversions and the UTF-8 transcoder are written
// separately; on random input both must accept and refuse the same texts and
// agree on the result.
TEST(Transcoder, Utf8AgreesWithLocalCodePage) {
  auto t = make("UTF-8");
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 rng(20261222);
  // Bytes at the edges of the UTF-8 rules: C0 and C1 start only overlong forms, ED can lead to
  // surrogates, F4 and F5 lie on either side of U+10FFFF, and 8F, 90, 9F and A0 are limits for
  // second bytes. Zero is left out because the local conversion reads a terminated string.
  const XMLByte interesting[] = {0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED,
                                 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x90, 0xA0, 0x8F, 0x9F};
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(1 + rng() % 6, '\0');
    for (char &b : bytes) {
      b = static_cast<char>(interesting[rng() % sizeof interesting]);
    }
    // UTF-8 never decodes to more units than it has bytes, so one unit a byte plus the terminator
    // is enough.
    std::vector<XMLCh> local(bytes.size() + 1);
    bool localOk = XMLString::transcode(bytes.c_str(), local.data(), bytes.size());

    std::u16string viaTranscoder;
    bool transcoderOk = true;
    XMLSize_t pos = 0;
    while (pos < bytes.size()) {
      XMLCh out[16];
      XMLSize_t eaten = 0;
      try {
        XMLSize_t n = t->transcodeFrom(reinterpret_cast<const XMLByte *>(bytes.data()) + pos,
                                       bytes.size() - pos, out, 16, eaten, nullptr);
        viaTranscoder.append(out, n);
      } catch (const TranscodingException &) {
        transcoderOk = false;
        break;
      }
      // The transcoder leaves a cut sequence for a later call, but the local conversion sees the
      // complete text. Here no more bytes will come, so no progress counts as a refusal.
      if (eaten == 0) {
        transcoderOk = false; // cut short at the end
        break;
      }
      pos += eaten;
    }
    // Whether the text is accepted is compared first; after a refusal there is no complete result
    // to compare.
    ASSERT_EQ(localOk, transcoderOk) << hex(Bytes(bytes.begin(), bytes.end()));
    if (localOk) {
      ASSERT_EQ(hex(std::u16string(local.data())), hex(viaTranscoder));
    }
  }
}

TEST(Transcoder, Utf8OutputAgreesWithLocalCodePage) {
  auto t = make("UTF-8");
  std::mt19937 rng(7);
  // Values on both sides of the limits between one, two and three UTF-8 bytes (7F and 80, 7FF and
  // 800), and both ends of the two surrogate ranges. Random neighbours form valid pairs as well as
  // lone halves.
  const XMLCh interesting[] = {u'a',   0x7F,   0x80,   0x7FF,  0x800,  0xFFFF, 0xD800,
                               0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0x20AC, 0xFFFD};
  for (int round = 0; round < 20000; ++round) {
    std::u16string text(1 + rng() % 5, u'a');
    for (char16_t &c : text) {
      c = interesting[rng() % (sizeof interesting / sizeof interesting[0])];
    }
    // A single unit takes at most three bytes, and a pair takes four for two units, so three a
    // unit plus the terminator is enough.
    std::vector<char> local(text.size() * 3 + 1);
    bool localOk = XMLString::transcode(text.c_str(), local.data(), text.size() * 3);

    Bytes viaTranscoder;
    bool transcoderOk = true;
    XMLSize_t pos = 0;
    while (pos < text.size()) {
      // At most five units at three bytes each make 15, so the space never runs out and a call
      // that eats nothing can only mean a cut pair.
      XMLByte out[16];
      XMLSize_t eaten = 0;
      try {
        XMLSize_t n = t->transcodeTo(text.data() + pos, text.size() - pos, out, sizeof out, eaten,
                                     XMLTranscoder::UnRep_Throw);
        viaTranscoder.insert(viaTranscoder.end(), out, out + n);
      } catch (const TranscodingException &) {
        transcoderOk = false;
        break;
      }
      if (eaten == 0) {
        transcoderOk = false; // a high surrogate that nothing follows
        break;
      }
      pos += eaten;
    }
    ASSERT_EQ(localOk, transcoderOk) << hex(text);
    if (localOk) {
      // The length is taken up to the terminator, which works because none of the units above is
      // zero.
      ASSERT_EQ(hex(Bytes(local.data(), local.data() + std::string(local.data()).size())),
                hex(viaTranscoder));
    }
  }
}

} // namespace
