// Encoding names and properties, the library's own transcoders, the parser-library wrapper
// and the encoding property cache.
#include "kestro/serializer/KestroEncodingPropertyCache.hpp"
#include "kestro/serializer/KestroOutputTranscoder.hpp"
#include "kestro/serializer/KestroSingleByteTranscoder.hpp"
#include "kestro/serializer/KestroToTovraTranscoderWrapper.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroUTF16Transcoder.hpp"
#include "kestro/serializer/KestroUTF8Transcoder.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TransService.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;
using Services = KestroTranscodingServices;
using XMLByte = Services::XMLByte;

KestroDOMString ds(const char16_t *text) { return KestroDOMString(text); }

// Transcoders go back through the service that made them, not through plain delete. unique_ptr
// skips the deleter when it holds null, so a refused encoding needs no special handling.
struct Deleter {
  void operator()(KestroOutputTranscoder *t) const { Services::destroyTranscoder(t); }
};
using TranscoderPtr = std::unique_ptr<KestroOutputTranscoder, Deleter>;

// Failure shows in two ways that belong together: the pointer is null and code says why. Tests
// that reuse one code variable must read it before the next call overwrites it.
TranscoderPtr make(const char16_t *encoding, Services::eCode &code) {
  return TranscoderPtr(
      Services::makeNewTranscoder(KestroMemMgrs::getDefault(), ds(encoding), code, 1024));
}

// Gives two upper-case digits per byte with single spaces between: 0xC3 has the high half 12 and
// the low half 3, so it reads "C3". A count of zero gives an empty string, which the cases that
// expect no output compare with.
std::string hex(const XMLByte *bytes, std::size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (!out.empty()) {
      out += ' ';
    }
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// --- names and properties ---------------------------------------------------------------

TEST(TranscodingServices, NameClasses) {
  struct Case {
    const char16_t *name;
    bool utf8, utf16, utf32;
  };
  // Case is ignored but the whole name must match: "utf-8" is accepted, while "UTF8" without the
  // hyphen and "UTF-16X" are not. The LE and BE names count as UTF-16. Each name is put to all
  // three questions, so one falling into two classes would be noticed.
  const Case cases[] = {
      {u"UTF-8", true, false, false},    {u"utf-8", true, false, false},
      {u"UTF8", false, false, false},    {u"UTF-16", false, true, false},
      {u"utf-16le", false, true, false}, {u"Utf-16BE", false, true, false},
      {u"UTF-16X", false, false, false}, {u"UTF-32", false, false, true},
      {u"utf-32", false, false, true},   {u"", false, false, false},
  };
  for (const auto &c : cases) {
    const KestroDOMString name = ds(c.name);
    EXPECT_EQ(Services::encodingIsUTF8(name), c.utf8) << narrow(c.name);
    EXPECT_EQ(Services::encodingIsUTF16(name), c.utf16) << narrow(c.name);
    EXPECT_EQ(Services::encodingIsUTF32(name), c.utf32) << narrow(c.name);
  }
  // The cast picks the overload that takes a character pointer. A null name is answered with false
  // and is not an error.
  EXPECT_FALSE(Services::encodingIsUTF8(static_cast<const KestroDOMChar *>(nullptr)));
}

TEST(TranscodingServices, MaximumCharacterValues) {
  // The value is a cautious bound, not the exact repertoire: windows-1252 has characters above
  // 0x7F and still gets 0x7F, as does the invented x-anything. Multi-byte Shift_JIS gets the full
  // 0xFFFF.
  const std::map<std::u16string, unsigned> cases = {
      {u"UTF-8", 0xFFFF},  {u"utf-16", 0xFFFF},     {u"UTF-16LE", 0xFFFF},   {u"UTF-16BE", 0xFFFF},
      {u"UTF-32", 0xFFFF}, {u"iso-8859-1", 0xFF},   {u"ISO-8859-1", 0xFF},   {u"Shift_JIS", 0xFFFF},
      {u"ASCII", 0x7F},    {u"WINDOWS-1250", 0x7F}, {u"windows-1252", 0x7F}, {u"x-anything", 0x7F},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Services::getMaximumCharacterValue(ds(c.first.c_str())), c.second) << narrow(c.first);
  }
  EXPECT_EQ(Services::getMaximumCharacterValue(), 0x7F);
}

TEST(TranscodingServices, BytesEqualCharsIsAnExactMatch) {
  // Unlike the name classes above, this lookup depends on case: "US-ASCII" matches and "us-ascii"
  // does not. ISO-8859-1 is answered with false although it also uses one byte per character.
  const std::map<std::u16string, bool> cases = {
      {u"ASCII", true},  {u"US-ASCII", true},      {u"WINDOWS-1250", true}, {u"us-ascii", false},
      {u"ascii", false}, {u"windows-1250", false}, {u"ISO-8859-1", false},  {u"UTF-8", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Services::getBytesEqualChars(ds(c.first.c_str())), c.second) << narrow(c.first);
  }
}

TEST(TranscodingServices, StreamPrologOnlyForUTF16) {
  // The odd starting value shows that the call really sets length: it must turn 99 into 2, or hex
  // would read past the mark.
  std::size_t length = 99;
  const XMLByte *prolog = Services::getStreamProlog(ds(u"utf-16"), length);
  EXPECT_EQ(hex(prolog, length), "FF FE");
  // The LE and BE names already state the byte order, so they get no mark. Plain UTF-16 does, and
  // its FF FE is U+FEFF in little-endian order, which agrees with the transcoder that
  // MakeNewTranscoderCodes gets for that name.
  for (const char16_t *name : {u"UTF-16LE", u"UTF-16BE", u"UTF-8", u"UTF-32", u""}) {
    Services::getStreamProlog(ds(name), length);
    EXPECT_EQ(length, 0u) << narrow(name);
  }
  EXPECT_EQ(hex(Services::s_UTF8ByteOrderMark, Services::s_UTF8ByteOrderMarkLength), "EF BB BF");
  EXPECT_EQ(Services::s_UTF16ByteOrderMark[0], 0xFEFF);
  // No size is passed, so the count depends on a terminating zero stored after the three bytes of
  // the mark.
  EXPECT_EQ(Services::length(Services::s_UTF8ByteOrderMark), 3u);
  EXPECT_EQ(Services::length(nullptr), 0u);
}

TEST(TranscodingServices, MakeNewTranscoderCodes) {
  // Starts as a failure, so reading OK afterwards proves that the call set it.
  Services::eCode code = Services::InternalFailure;
  auto utf16 = make(u"utf-16be", code);
  EXPECT_EQ(code, Services::OK);
  auto *asUTF16 = dynamic_cast<KestroUTF16Transcoder *>(utf16.get());
  ASSERT_NE(asUTF16, nullptr);
  EXPECT_TRUE(asUTF16->isBigEndian());
  // The temporary owner lives until the end of the full expression, so the object is still there
  // when isBigEndian is called. Plain UTF-16 means little-endian here.
  EXPECT_FALSE(dynamic_cast<KestroUTF16Transcoder &>(*make(u"UTF-16", code)).isBigEndian());

  EXPECT_NE(dynamic_cast<KestroUTF8Transcoder *>(make(u"UTF-8", code).get()), nullptr);
  for (const char16_t *name : {u"ISO-8859-1", u"iso-8859-1", u"US-ASCII", u"ascii"}) {
    EXPECT_NE(dynamic_cast<KestroSingleByteTranscoder *>(make(name, code).get()), nullptr)
        << narrow(name);
    EXPECT_EQ(code, Services::OK);
  }
  // ISO-8859-2 has no transcoder of the library's own, so the request goes on to the parser
  // library and comes back inside the wrapper. The casts in this test tell which of the
  // implementations was chosen.
  EXPECT_NE(dynamic_cast<KestroToTovraTranscoderWrapper *>(make(u"ISO-8859-2", code).get()),
            nullptr);
  EXPECT_EQ(code, Services::OK);

  auto none = make(u"x-not-an-encoding", code);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(code, Services::UnsupportedEncoding);
  none = make(u"", code);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(code, Services::UnsupportedEncoding);
}

// --- the library's own transcoders ----------------------------------------------------

TEST(UTF16Transcoder, ByteOrderAndRoomForWholeUnits) {
  KestroUTF16Transcoder little(KestroMemMgrs::getDefault());
  KestroUTF16Transcoder big(KestroMemMgrs::getDefault(), true);
  // Four units: one ASCII, one that needs both bytes, and a surrogate pair, which is copied half
  // by half. U+20AC comes out as AC 20 in little-endian order and as 20 AC in big-endian order.
  // The array also holds a terminator, which the count of 4 leaves out.
  const char16_t units[] = u"A\u20AC\xD83D\xDE00";
  XMLByte bytes[16];
  std::size_t eaten = 0, produced = 0;
  EXPECT_EQ(little.transcode(units, 4, bytes, sizeof bytes, eaten, produced), Services::OK);
  EXPECT_EQ(hex(bytes, produced), "41 00 AC 20 3D D8 00 DE");
  EXPECT_EQ(eaten, 4u);
  big.transcode(units, 4, bytes, sizeof bytes, eaten, produced);
  EXPECT_EQ(hex(bytes, produced), "00 41 20 AC D8 3D DE 00");

  // An odd amount of room takes only whole units.
  little.transcode(units, 4, bytes, 5, eaten, produced);
  EXPECT_EQ(eaten, 2u);
  EXPECT_EQ(produced, 4u);

  // And back.
  const XMLByte in[] = {0x00, 0x41, 0x20, 0xAC, 0xFF};
  char16_t out[4] = {};
  unsigned char sizes[4] = {};
  EXPECT_EQ(big.transcode(in, 5, out, 4, eaten, produced, sizes), Services::OK);
  EXPECT_EQ(produced, 2u);
  EXPECT_EQ(eaten, 4u); // the odd byte waits
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(out[1], u'\u20AC');
  // The sizes array tells how many input bytes each decoded unit came from, which is two for a
  // UTF-16 unit.
  EXPECT_EQ(sizes[0], 2);
  EXPECT_TRUE(little.canTranscodeTo(0x10FFFF));
}

TEST(UTF8Transcoder, EncodesStrictly) {
  KestroUTF8Transcoder utf8(KestroMemMgrs::getDefault());
  struct Case {
    std::u16string units;
    std::string bytes;
    std::size_t eaten;
    Services::eCode code;
  };
  // A refusal still reports the progress before it: for "a" followed by a lone surrogate, one unit
  // is eaten, "61" is written and the code is already UnrepresentableCharacter. A high half
  // followed by 'x' can no longer pair up, and a low half with nothing before it never could, so
  // neither of them waits.
  const Case cases[] = {
      {u"a\u00E9\u20AC", "61 C3 A9 E2 82 AC", 3, Services::OK},
      {u"\U0001F600", "F0 9F 98 80", 2, Services::OK},
      {u"\U0010FFFF", "F4 8F BF BF", 2, Services::OK},
      {u"ab\xD800", "61 62", 2, Services::OK}, // the high half waits for its partner
      {u"a\xD800x", "61", 1, Services::UnrepresentableCharacter},
      {u"a\xDC00", "61", 1, Services::UnrepresentableCharacter},
  };
  for (const auto &c : cases) {
    XMLByte bytes[32];
    std::size_t eaten = 0, produced = 0;
    EXPECT_EQ(utf8.transcode(c.units.c_str(), c.units.size(), bytes, sizeof bytes, eaten, produced),
              c.code)
        << c.bytes;
    EXPECT_EQ(hex(bytes, produced), c.bytes);
    EXPECT_EQ(eaten, c.eaten) << c.bytes;
  }
  // Never half a character for want of room.
  XMLByte bytes[4];
  std::size_t eaten = 0, produced = 0;
  EXPECT_EQ(utf8.transcode(u"a\u20AC", 2, bytes, 3, eaten, produced), Services::OK);
  EXPECT_EQ(eaten, 1u);
  EXPECT_EQ(produced, 1u);
  // 0xDFFF is the last surrogate and 0x110000 lies one past the end of Unicode; neither is a
  // character that UTF-8 may carry.
  EXPECT_FALSE(utf8.canTranscodeTo(0xDFFF));
  EXPECT_FALSE(utf8.canTranscodeTo(0x110000));
  EXPECT_TRUE(utf8.canTranscodeTo(0x10FFFF));
}

TEST(UTF8Transcoder, DecodesStrictly) {
  KestroUTF8Transcoder utf8(KestroMemMgrs::getDefault());
  struct Case {
    std::vector<XMLByte> bytes;
    std::u16string units;
    std::size_t eaten;
    Services::eCode code;
  };
  // Input that may still become valid waits, and input that cannot is refused at once. E2 82 lacks
  // its third byte and is left uneaten with OK, but in E2 41 the second byte is no continuation
  // byte, so more input would not help. C0 AF would be '/' written in two bytes, and ED A0 80
  // would be U+D800.
  const Case cases[] = {
      {{0x61, 0xC3, 0xA9}, u"a\u00E9", 3, Services::OK},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600", 4, Services::OK},
      {{0x61, 0xE2, 0x82}, u"a", 1, Services::OK},             // incomplete: waits
      {{0xC0, 0xAF}, u"", 0, Services::InternalFailure},       // overlong
      {{0xED, 0xA0, 0x80}, u"", 0, Services::InternalFailure}, // a surrogate
      {{0xE2, 0x41}, u"", 0, Services::InternalFailure},       // broken and short
      {{0xFF}, u"", 0, Services::InternalFailure},
  };
  for (const auto &c : cases) {
    char16_t units[8] = {};
    unsigned char sizes[8] = {};
    std::size_t eaten = 0, produced = 0;
    EXPECT_EQ(utf8.transcode(c.bytes.data(), c.bytes.size(), units, 8, eaten, produced, sizes),
              c.code);
    EXPECT_EQ(std::u16string(units, produced), c.units);
    EXPECT_EQ(eaten, c.eaten);
  }
}

// The library's single-byte transcoders must answer exactly as the parser library's
// converters for the same encodings do: every unit, every pair, both directions.
KestroToTovraTranscoderWrapper parserLibraryTranscoder(const char16_t *encoding) {
  tovra::XMLTransService::Codes result = tovra::XMLTransService::Ok;
  // Asks the parser library directly, because makeNewTranscoder answers these names with the
  // library's own single-byte class and the test would compare that class with itself.
  // fgTransService is dereferenced here, so it has to be set up before the test runs.
  tovra::XMLTranscoder *const transcoder =
      tovra::XMLPlatformUtils::fgTransService->makeNewTranscoderFor(encoding, result, 1024,
                                                                    &KestroMemMgrs::getDefault());
  EXPECT_EQ(result, tovra::XMLTransService::Ok);
  // Returned as an unnamed temporary, so the wrapper is built directly in the caller's variable
  // and no second wrapper ever holds the same transcoder.
  return KestroToTovraTranscoderWrapper(KestroMemMgrs::getDefault(), transcoder);
}

// Two answers are equal when result code, units eaten and bytes all agree. Matching bytes are not
// enough, since a caller resumes from the eaten count.
struct Encoded {
  Services::eCode code;
  std::size_t eaten;
  std::string bytes;
  bool operator==(const Encoded &other) const {
    return code == other.code && eaten == other.eaten && bytes == other.bytes;
  }
};

// Makes a single call, so the result shows where the transcoder stops of its own accord. The
// string is built with produced as its length, which keeps the zero byte that unit 0 encodes to.
Encoded encode(KestroOutputTranscoder &transcoder, const std::u16string &text) {
  XMLByte bytes[16];
  std::size_t eaten = 0, produced = 0;
  const Services::eCode code =
      transcoder.transcode(text.c_str(), text.size(), bytes, sizeof bytes, eaten, produced);
  return {code, eaten, std::string(reinterpret_cast<char *>(bytes), produced)};
}

TEST(SingleByteTranscoder, AnswersAsTheParserLibraryDoes) {
  struct Case {
    const char16_t *name;
    KestroDOMChar highest;
  };
  for (const Case c : {Case{u"ISO-8859-1", 0xFF}, Case{u"US-ASCII", 0x7F}}) {
    SCOPED_TRACE(narrow(c.name));
    KestroToTovraTranscoderWrapper reference = parserLibraryTranscoder(c.name);
    KestroSingleByteTranscoder ours(KestroMemMgrs::getDefault(), c.highest);
    int differences = 0;
    // Goes through all 65536 units, surrogates included, and gives up after five differences to
    // keep the failure log short.
    for (unsigned unit = 0; unit <= 0xFFFF && differences < 5; ++unit) {
      // The neighbours show where a refusal stops: with U+20AC in ISO-8859-1 the answer is OK with
      // one unit eaten and "a" written. The braces build exactly three units, also when the middle
      // one is zero.
      const std::u16string text{u'a', static_cast<char16_t>(unit), u'b'};
      const Encoded mine = encode(ours, text), theirs = encode(reference, text);
      if (!(mine == theirs)) {
        ADD_FAILURE() << "unit " << unit << ": " << mine.code << "/" << mine.eaten << "/"
                      << mine.bytes << " against " << theirs.code << "/" << theirs.eaten << "/"
                      << theirs.bytes;
        ++differences;
      }
      if (ours.canTranscodeTo(unit) != reference.canTranscodeTo(unit)) {
        ADD_FAILURE() << "can encode " << unit;
        ++differences;
      }
    }
    // What the unit loop cannot form: a whole pair between other characters, a high half at the
    // very end, a low half at the start, a high half before an ordinary character, and no text at
    // all.
    for (const std::u16string &text :
         {std::u16string(u"a\U0001F600b"), std::u16string(u"ab\xD83D"), std::u16string(u"\xDE00"),
          std::u16string(u"\xD83Dx"), std::u16string()}) {
      EXPECT_TRUE(encode(ours, text) == encode(reference, text)) << narrow(text);
    }
    // The loop above ends at 0xFFFF, so a code point beyond it is asked about separately.
    EXPECT_EQ(ours.canTranscodeTo(0x1F600), reference.canTranscodeTo(0x1F600));
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
      // The leading 'a' always decodes, so a refused second byte leaves one unit produced and an
      // accepted one leaves two.
      const XMLByte in[] = {0x61, static_cast<XMLByte>(byte)};
      char16_t ourUnits[4] = {}, referenceUnits[4] = {};
      std::size_t ourEaten = 0, ourProduced = 0, referenceEaten = 0, referenceProduced = 0;
      const Services::eCode ourCode =
          ours.transcode(in, 2, ourUnits, 4, ourEaten, ourProduced, nullptr);
      const Services::eCode referenceCode = reference.transcode(
          in, 2, referenceUnits, 4, referenceEaten, referenceProduced, nullptr);
      // A refused byte may be reported at once or by the next call: compare what is decoded.
      EXPECT_EQ(std::u16string(ourUnits, ourProduced),
                std::u16string(referenceUnits, referenceProduced))
          << "byte " << byte;
      // Two units mean that both bytes were accepted and no refusal is pending, so the codes have
      // to agree. With fewer, one side may already report the failure while the other returns OK
      // first.
      if (ourProduced == 2) {
        EXPECT_EQ(ourCode, referenceCode) << "byte " << byte;
      }
    }
  }
}

TEST(SingleByteTranscoder, RefusesWhatTheEncodingLacksAndWaitsForAPair) {
  KestroSingleByteTranscoder latin1(KestroMemMgrs::getDefault(), 0xFF);
  EXPECT_TRUE(encode(latin1, u"caf\u00E9") == (Encoded{Services::OK, 4, "caf\xE9"}));
  // Progress comes before the error: characters ahead of the refused one are written and the call
  // returns OK. The refusal is reported by a call that starts at that character and eats nothing,
  // as the next line shows. KestroUTF8Transcoder differs, giving the error together with the
  // progress.
  EXPECT_TRUE(encode(latin1, u"a\u20ACb") == (Encoded{Services::OK, 1, "a"}));
  EXPECT_TRUE(encode(latin1, u"\u20ACb") == (Encoded{Services::UnrepresentableCharacter, 0, ""}));
  // The high half at the end is left for the next call, which refuses the whole pair.
  EXPECT_TRUE(encode(latin1, u"ab\xD83D") == (Encoded{Services::OK, 2, "ab"}));
  EXPECT_TRUE(encode(latin1, u"\xD83D\xDE00") ==
              (Encoded{Services::UnrepresentableCharacter, 0, ""}));
  // Room for two of the four characters: the call fills it, returns OK and leaves the rest to the
  // caller.
  XMLByte small[2];
  std::size_t eaten = 0, produced = 0;
  EXPECT_EQ(latin1.transcode(u"abcd", 4, small, 2, eaten, produced), Services::OK);
  EXPECT_EQ(eaten, 2u);
  EXPECT_EQ(produced, 2u);

  KestroSingleByteTranscoder ascii(KestroMemMgrs::getDefault(), 0x7F);
  EXPECT_TRUE(encode(ascii, u"a\u00E9") == (Encoded{Services::OK, 1, "a"}));
  EXPECT_TRUE(encode(ascii, u"\u00E9") == (Encoded{Services::UnrepresentableCharacter, 0, ""}));
  // Decoding follows the same pattern. 0xE9 is above 0x7F, so the first call returns OK with just
  // "a", and a second call starting at that byte fails with nothing eaten. The code is
  // InternalFailure here, while encoding reports UnrepresentableCharacter.
  const XMLByte in[] = {0x61, 0xE9};
  char16_t out[4] = {};
  EXPECT_EQ(ascii.transcode(in, 2, out, 4, eaten, produced, nullptr), Services::OK);
  EXPECT_EQ(std::u16string(out, produced), u"a");
  EXPECT_EQ(ascii.transcode(in + 1, 1, out, 4, eaten, produced, nullptr),
            Services::InternalFailure);
  EXPECT_EQ(eaten, 0u);
}

// --- the wrapper over the parser library --------------------------------------------------

TEST(TovraTranscoderWrapper, StopsAtAnUnrepresentableCharacterWithNothingOfItEaten) {
  Services::eCode code = Services::InternalFailure;
  auto latin2 = make(u"ISO-8859-2", code);
  ASSERT_EQ(code, Services::OK);
  ASSERT_NE(dynamic_cast<KestroToTovraTranscoderWrapper *>(latin2.get()), nullptr);
  // ISO-8859-2 has no euro sign, so the text must stop after "ab" and the "c" must not be reached.
  const std::u16string text = u"ab\u20ACc";
  XMLByte bytes[16];
  std::size_t position = 0;
  std::string written;
  Services::eCode last = Services::OK;
  // The stream's loop, in small: call until done or refused.
  for (int guard = 0; guard < 10 && position < text.size(); ++guard) {
    std::size_t eaten = 0, produced = 0;
    last = latin2->transcode(text.c_str() + position, text.size() - position, bytes, sizeof bytes,
                             eaten, produced);
    written.append(reinterpret_cast<char *>(bytes), produced);
    position += eaten;
    if (last != Services::OK) {
      break;
    }
  }
  EXPECT_EQ(last, Services::UnrepresentableCharacter);
  EXPECT_EQ(written, "ab");
  EXPECT_EQ(position, 2u);
  // The size of a code point says nothing here: U+0102 is in ISO-8859-2 while the smaller U+00FF
  // is not.
  EXPECT_TRUE(latin2->canTranscodeTo(0x0102));
  EXPECT_FALSE(latin2->canTranscodeTo(0x00FF));
}

TEST(TovraTranscoderWrapper, SubstitutesOnlyWhenAsked) {
  Services::eCode code = Services::InternalFailure;
  // This is another name for US-ASCII, but makeNewTranscoder answers it with the parser library's
  // converter, which gives the test a wrapper to work on. The cast to a reference throws if it is
  // some other class.
  auto transcoder = make(u"ISO-646-US", code);
  ASSERT_EQ(code, Services::OK);
  auto &wrapper = dynamic_cast<KestroToTovraTranscoderWrapper &>(*transcoder);
  EXPECT_FALSE(wrapper.getSubstitute());
  wrapper.setSubstitute(true);
  XMLByte bytes[16];
  std::size_t eaten = 0, produced = 0;
  // With substitution on, the é becomes '?' and counts as eaten, so the call runs to the end and
  // returns OK. The text serializer's tests require that no such '?' appears in its output.
  EXPECT_EQ(wrapper.transcode(u"a\u00E9b", 3, bytes, sizeof bytes, eaten, produced), Services::OK);
  EXPECT_EQ(eaten, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), produced), "a?b");
}

TEST(TovraTranscoderWrapper, DecodesThroughTheParserLibrary) {
  Services::eCode code = Services::InternalFailure;
  auto latin2 = make(u"ISO-8859-2", code);
  ASSERT_NE(dynamic_cast<KestroToTovraTranscoderWrapper *>(latin2.get()), nullptr);
  // 0xC3 is U+0102 in ISO-8859-2 but U+00C3 in ISO-8859-1, so the result shows that the right
  // table was used.
  const XMLByte in[] = {0x61, 0xC3};
  char16_t out[4] = {};
  std::size_t eaten = 0, produced = 0;
  EXPECT_EQ(latin2->transcode(in, 2, out, 4, eaten, produced, nullptr), Services::OK);
  EXPECT_EQ(std::u16string(out, produced), u"a\u0102");
}

// --- the property cache ---------------------------------------------------------------

/// Answers "can encode" for code points below a limit, counting the questions.
class CountingTranscoder : public KestroOutputTranscoder {
public:
  explicit CountingTranscoder(unsigned int limit)
      : KestroOutputTranscoder(KestroMemMgrs::getDefault()), m_limit(limit) {}
  // Both conversions just fail, since the cache is expected to put its questions through
  // canTranscodeTo.
  eCode transcode(const XMLByte *, size_type, KestroDOMChar *, size_type, size_type &, size_type &,
                  unsigned char *) override {
    return Services::InternalFailure;
  }
  eCode transcode(const KestroDOMChar *, size_type, XMLByte *, size_type, size_type &,
                  size_type &) override {
    return Services::InternalFailure;
  }
  bool canTranscodeTo(unsigned int codePoint) const override {
    ++asked[codePoint];
    return codePoint < m_limit;
  }
  // Mutable because canTranscodeTo is const and still has to count. Looking up a code point that
  // was never asked about gives 0.
  mutable std::map<unsigned int, int> asked;

private:
  const unsigned int m_limit;
};

TEST(EncodingPropertyCache, AsksEachCachedCharacterOnce) {
  // The limit lies inside the cached range, so encodable and unencodable characters are both
  // cached. A cache that remembered just the positive answers would ask about 0x100 three times.
  CountingTranscoder transcoder(0x100);
  // The second argument is the last character cached, not a count: 0x1FF is asked about once in
  // three rounds, 0x200 three times.
  KestroEncodingPropertyCache cache(KestroMemMgrs::getDefault(), 0x1FF, &transcoder);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(cache.canEncodeCharacter(0x41));
    EXPECT_TRUE(cache.canEncodeCharacter(0xFF));
    EXPECT_FALSE(cache.canEncodeCharacter(0x100));
    EXPECT_FALSE(cache.canEncodeCharacter(0x1FF)); // the last cached one
    EXPECT_FALSE(cache.canEncodeCharacter(0x200)); // above the cache: asked every time
  }
  EXPECT_EQ(transcoder.asked[0x41], 1);
  EXPECT_EQ(transcoder.asked[0xFF], 1);
  EXPECT_EQ(transcoder.asked[0x100], 1);
  EXPECT_EQ(transcoder.asked[0x1FF], 1);
  EXPECT_EQ(transcoder.asked[0x200], 3);

  // 0x42 has not been asked about yet. The old transcoder, with its limit of 0x100, would accept
  // it, while the new one accepts code points below 0x42, so the answer false must come from the
  // new one.
  CountingTranscoder other(0x42);
  cache.setTranscoder(&other);
  EXPECT_FALSE(cache.canEncodeCharacter(0x42));
  EXPECT_EQ(other.asked[0x42], 1);
}

TEST(EncodingPropertyCache, WithoutATranscoderEverythingEncodes) {
  // Covers both paths, 0x20AC above the cached range and 0x41 inside it. Without a transcoder to
  // ask, each must be answered with true and the null pointer must not be used.
  KestroEncodingPropertyCache cache(KestroMemMgrs::getDefault(), 0xFF, nullptr);
  EXPECT_TRUE(cache.canEncodeCharacter(0x20AC));
  EXPECT_TRUE(cache.canEncodeCharacter(0x41));
}

} // namespace
} // namespace kestro
