// Print writers and the XML serializers' buffering writers.
#include "kestro/foundation/ProblemListenerDefault.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/KestroOtherEncodingWriter.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroUTF16Writer.hpp"
#include "kestro/serializer/KestroUTF8Writer.hpp"
#include "kestro/serializer/NullPrintWriter.hpp"
#include "kestro/serializer/OutputString.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/sax/SAXException.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

// Follows text from the print writers and the XML serializers' buffering writers down to the
// string or bytes that come out. The buffering writers collect output in a fixed buffer and pass
// it to a Writer when it fills or when flushWriter() is called, so the tests flush before
// comparing. RecordingStream captures the bytes that leave a stream, while ChunkWriter keeps each
// piece separate to show where a buffer was cut. Much of the input is chosen around the 512-unit
// buffer size or around surrogates, which the writers encode, replace by a reference or refuse.
std::string str(const KestroDOMString &s) { return narrow(std::u16string(s.c_str(), s.length())); }
KestroDOMString ds(const char16_t *text) { return KestroDOMString(text); }

// A stream that keeps its output in memory and counts the calls that reach the device end. Its
// bytes have already been converted to the output encoding.
class RecordingStream : public KestroOutputStream {
public:
  RecordingStream() : KestroOutputStream(KestroMemMgrs::getDefault()) {}
  std::string bytes;
  int writes = 0;
  int flushes = 0;

protected:
  void writeData(const char *data, size_type count) override {
    ++writes;
    // Appends by count, since UTF-16 output contains zero bytes.
    bytes.append(data, count);
  }
  void doFlush() override { ++flushes; }
};

// Narrows the UTF-16 message so that it can be compared with a plain literal.
std::string saxMessage(const tovra::SAXException &e) {
  return narrow(std::u16string(e.getMessage()));
}

// --- print writers --------------------------------------------------------------------

TEST(PrintWriterTest, PrintsValuesAsText) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  writer.print(true);
  writer.print(' ');
  writer.print(false);
  writer.print(u'|');
  writer.print(42);
  writer.print(u'|');
  writer.print(-7L);
  writer.print(u'|');
  writer.print(1234567890123LL);
  writer.print(u'|');
  writer.print(1.5);
  writer.print(u'|');
  writer.print(2.0);
  writer.print(u'|');
  // Not-a-number and the infinities print in XPath's spelling, "NaN" and "-Infinity", not in that
  // of the C library.
  writer.print(std::numeric_limits<double>::quiet_NaN());
  writer.print(u'|');
  writer.print(-std::numeric_limits<double>::infinity());
  writer.print(u'|');
  // The second argument is a length here: 3 takes "byt" from "bytes", and the 2 below takes "un"
  // from "units".
  writer.print("bytes", 3);
  writer.print(u"units", 2);
  // A null byte string prints nothing: "bytun" is followed directly by "end".
  writer.print(static_cast<const char *>(nullptr));
  writer.println(ds(u"end"));
  EXPECT_EQ(str(text), "true false|42|-7|1234567890123|1.5|2|NaN|-Infinity|bytunend\n");
}

TEST(PrintWriterTest, PrintlnEndsWithNewlineAndFlushes) {
  RecordingStream stream;
  // The second argument turns on auto-flush, which is why each println() below adds one to the
  // flush count without an explicit flush().
  KestroOutputStreamPrintWriter writer(stream, true);
  EXPECT_TRUE(writer.getAutoFlush());
  EXPECT_FALSE(writer.checkError());
  writer.println(3);
  EXPECT_EQ(stream.bytes, "3\n");
  EXPECT_EQ(stream.flushes, 1);
  writer.println();
  EXPECT_EQ(stream.bytes, "3\n\n");
  EXPECT_EQ(stream.flushes, 2);
}

TEST(PrintWriterTest, LengthsAndStarts) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  // For write(), the second argument is the start and the third the length, unlike print() with a
  // length. Start 2 with npos gives "cdef"; start 1 with length 2 gives "bc".
  writer.write(u"abcdef", 2, Writer::npos); // from the start to the terminator
  writer.write(u"abcdef", 1, 2);
  writer.write(ds(u"xyz"), 1);      // to the end of the string
  writer.write(ds(u"xyz"), 1, 100); // clamped
  writer.write(ds(u"xyz"), 5, 1);   // past the end: nothing
  writer.write("0123", 1, Writer::npos);
  EXPECT_EQ(str(text), "cdefbcyzyz123");
}

TEST(PrintWriterTest, StreamWriterTakesTheSameLengthsAndStarts) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  writer.write(u"abcdef", 2, Writer::npos);
  writer.write(u"abcdef", 1, 2);
  writer.write(ds(u"xyz"), 1);
  writer.write(ds(u"xyz"), 1, 100);
  writer.write(ds(u"xyz"), 5, 1);
  // A start equal to the length is still valid and writes nothing, as does the start beyond the
  // end above it.
  writer.write(ds(u"xyz"), 3);
  writer.write("0123", 1, Writer::npos);
  // There is no auto-flush here, so the text has to be pushed to the stream before its bytes are
  // compared.
  writer.flush();
  EXPECT_EQ(stream.bytes, "cdefbcyzyz123");
}

TEST(PrintWriterTest, DOMStringWriterReadsBytesAsLocalCodePage) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  // Two bytes that form one UTF-8 character become the single unit 0xE9.
  writer.write("\xC3\xA9", 0, 2);
  // The literal is split because a hex escape takes every hex digit after it, and "b" is one. 0xFF
  // can never occur in UTF-8, so it is replaced and the bytes around it survive.
  writer.write("a\xFF"
               "b",
               0, 3);
  // One unit for the first write and three for "a", the replacement and "b".
  EXPECT_EQ(text.length(), 4u);
  EXPECT_EQ(text[0], 0xE9);
  // The accented letter takes two bytes once narrowed, so substr(2) starts at "a".
  EXPECT_EQ(str(text).substr(2), "a?b");
  writer.flush();
  writer.close();
  EXPECT_FALSE(writer.checkError());

  KestroDOMString other;
  // The writer refers to its target instead of owning a copy, so the new string must stay alive as
  // long as the writer prints to it.
  writer.setString(other);
  writer.print(ds(u"moved"));
  EXPECT_EQ(str(other), "moved");
  EXPECT_EQ(&writer.getString(), &other);
}

TEST(PrintWriterTest, ProblemListenersWriteThroughAPrintWriter) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  ProblemListenerDefault listener(KestroMemMgrs::getDefault(), &writer);
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING,
                   ds(u"careful"), nullptr);
  EXPECT_NE(str(text).find("careful"), std::string::npos) << str(text);
  EXPECT_NE(str(text).find("XSLT warning"), std::string::npos) << str(text);
  EXPECT_EQ(str(text).back(), '\n');

  // Into a stream as well.
  std::ostringstream memory;
  KestroStdOutputStream stream(memory, KestroMemMgrs::getDefault());
  KestroOutputStreamPrintWriter streamWriter(stream);
  listener.setPrintWriter(&streamWriter);
  listener.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, ds(u"bad"), nullptr);
  // The test never flushes, so the listener's message has to reach the stream by itself.
  EXPECT_NE(memory.str().find("bad"), std::string::npos) << memory.str();
}

TEST(PrintWriterTest, NullPrintWriterTakesEverything) {
  NullPrintWriter writer;
  PrintWriter &asPrintWriter = writer;
  asPrintWriter.println(ds(u"gone"));
  asPrintWriter.print(1.5);
  asPrintWriter.write("bytes", 0, Writer::npos);
  EXPECT_EQ(asPrintWriter.getStream(), nullptr);
  EXPECT_FALSE(asPrintWriter.checkError());
}

TEST(OutputStringTest, WritesBytesAndUnits) {
  RecordingStream stream;
  KestroDOMString::CharVectorType bytes;
  for (char c : std::string("ab")) {
    bytes.push_back(c);
  }
  // The vector is read as a terminated string, so this zero marks where writing stops.
  bytes.push_back(0);
  bytes.push_back('z'); // after the terminator: not written
  OutputString(stream, bytes);
  // Units are converted on the way out: U+00E9 arrives as the two UTF-8 bytes C3 A9.
  OutputString(stream, u"\u00E9");
  stream.flush();
  EXPECT_EQ(stream.bytes, "ab\xC3\xA9");

  std::ostringstream memory;
  OutputString(memory, bytes);
  // A lone surrogate becomes "?" here, while the XML serializers' writers further down throw for
  // it.
  OutputString(memory, u"\u00E9\xD800!");
  EXPECT_EQ(memory.str(), "ab\xC3\xA9?!");
}

// --- the XML serializers' writers ---------------------------------------------------------

TEST(UTF8WriterTest, EncodesAndHandsOverBytes) {
  RecordingStream stream;
  stream.setOutputEncoding(ds(u"UTF-8"));
  KestroOutputStreamPrintWriter writer(stream);
  KestroUTF8Writer out(writer, KestroMemMgrs::getDefault());
  out.write(u"<a>", 3);
  // The length counts UTF-16 units, so the accented letter is one and the emoji two. In UTF-8 they
  // take two and four bytes.
  out.write(u"\u00E9\U0001F600", 3);
  out.writeCodePoint(0x10FFFF);
  // The reference is written in decimal, so 0x1F600 becomes "&#128512;".
  out.writeCharRef(0x1F600);
  out.write("</a>", 4);
  // Writes the newline of the underlying stream, "\r\n" for this one. println() on the same kind
  // of stream ends with a bare "\n".
  out.outputNewline();
  // The output so far is 28 bytes, well inside the 512-byte buffer, so nothing has been handed
  // over yet.
  EXPECT_EQ(stream.bytes, "");
  out.flushWriter();
  EXPECT_EQ(stream.bytes, "<a>\xC3\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF&#128512;</a>\r\n");
  // flushWriter() empties the writer's own buffer and also flushes the stream behind it, once.
  EXPECT_EQ(stream.flushes, 1);
}

// A run that starts in ASCII and goes on outside it is written whole and in order, whether
// the buffer has room for it or fills up on the way.
TEST(UTF8WriterTest, RunsThatLeaveASCIIKeepTheirASCIIStart) {
  // The mixed run takes 12 bytes in UTF-8. From 0 it fits easily, from 500 it fills the buffer
  // exactly to 512, and from 509 the buffer is full right after "abc", where the run leaves ASCII.
  for (std::size_t fill : {0u, 500u, 509u}) {
    RecordingStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    KestroUTF8Writer out(writer, KestroMemMgrs::getDefault());
    const std::string ascii(fill, 'a');
    out.write(ascii.c_str(), ascii.size());
    out.write(u"abc\u00E9de\U0001F600f", 9);
    // A further write shows that the buffer position is still right after the mixed run.
    out.write(u"gh", 2);
    out.flushWriter();
    EXPECT_EQ(stream.bytes, ascii + "abc\xC3\xA9" "de\xF0\x9F\x98\x80" "fgh") << fill;
  }
}

// The newline comes from the stream behind the writer, "\n" for standard output. A writer without
// a stream falls back to "\r\n".
TEST(UTF8WriterTest, NewlineFollowsTheStream) {
  KestroStdOutputStream stream(std::cout, KestroMemMgrs::getDefault());
  KestroOutputStreamPrintWriter writer(stream);
  KestroUTF8Writer out(writer, KestroMemMgrs::getDefault());
  EXPECT_EQ(narrow(out.getNewlineString()), "\n");
  EXPECT_EQ(out.getNewlineStringLength(), 1u);

  KestroDOMString text;
  DOMStringPrintWriter noStream(text);
  KestroUTF8Writer other(noStream, KestroMemMgrs::getDefault());
  EXPECT_EQ(narrow(other.getNewlineString()), "\r\n");
}

TEST(UTF8WriterTest, LongTextCrossesTheBufferIntact) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  KestroUTF8Writer out(writer, KestroMemMgrs::getDefault());
  std::u16string text;
  std::string expected;
  // One byte plus three for the euro sign makes 4 bytes a round, so 700 rounds give 2800 bytes and
  // fill the 512-byte buffer several times.
  for (int i = 0; i < 700; ++i) {
    text += u"x\u20AC";
    expected += "x\xE2\x82\xAC";
  }
  out.write(text.c_str(), text.size());
  out.flushWriter();
  EXPECT_EQ(stream.bytes, expected);
  // More than one write shows that the text left in pieces and was not held back until the flush.
  EXPECT_GT(stream.writes, 1);
}

// Shared by the UTF-8 and UTF-16 writers, which must refuse the same input with the same messages.
// The argument what only labels failures.
template <class Out> void expectSurrogateErrors(const char *what) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  Out out(writer, KestroMemMgrs::getDefault());
  struct Case {
    std::u16string units;
    std::string message;
  };
  // A high surrogate at the end of the run is reported with 0 as its partner, and one followed by
  // "x" with 78, the hex value of "x". A low surrogate on its own is reported as a bad scalar
  // value.
  const Case cases[] = {
      {u"ok\xD800", "Invalid UTF-16 surrogate pair detected: D800:0."},
      {u"\xD83Dx", "Invalid UTF-16 surrogate pair detected: D83D:78."},
      {u"a\xDE00", "'DE00' is an invalid Unicode scalar value."},
  };
  for (const auto &c : cases) {
    try {
      // The run is refused as a whole: the valid "ok" or "a" in front of the bad unit must not
      // stay in the buffer, which the check after the final flush proves.
      out.write(c.units.c_str(), c.units.size());
      ADD_FAILURE() << what << ": no exception";
    } catch (const tovra::SAXException &e) {
      EXPECT_EQ(saxMessage(e), c.message) << what;
    }
  }
  try {
    // One above 0x10FFFF, the highest Unicode code point.
    out.writeCodePoint(0x110000);
    ADD_FAILURE() << what << ": no exception";
  } catch (const tovra::SAXException &e) {
    EXPECT_EQ(saxMessage(e), "'110000' is an invalid Unicode scalar value.") << what;
  }
  // Nothing of a refused run was kept.
  out.flushWriter();
  EXPECT_TRUE(text.empty()) << what << ": " << str(text);
}

TEST(XMLWritersTest, LoneSurrogatesAreRefused) {
  expectSurrogateErrors<KestroUTF8Writer>("UTF-8");
  expectSurrogateErrors<KestroUTF16Writer>("UTF-16");
}

// Keeps each piece a buffering writer hands over, to see where the buffer was cut.
class ChunkWriter : public Writer {
public:
  // Bytes and units are kept apart because the UTF-8 writer hands over bytes and the UTF-16 writer
  // units.
  std::vector<std::string> byteChunks;
  std::vector<std::u16string> unitChunks;

  void close() override {}
  void flush() override {}
  // A single unit counts as a piece of its own, so a writer that bypassed its buffer would show up
  // in the number of pieces.
  void write(KestroDOMChar unit) override { unitChunks.emplace_back(1, unit); }
  void write(const KestroDOMChar *units, size_type start, size_type length) override {
    unitChunks.emplace_back(units + start, length);
  }
  void write(const char *bytes, size_type start, size_type length) override {
    byteChunks.emplace_back(bytes + start, length);
  }
};

TEST(UTF8WriterTest, AMultiByteSequenceIsNeverCutByTheBuffer) {
  // After more than 508 ASCII bytes the four-byte sequence cannot fit and must start a new
  // chunk; a cut sequence would hand the stream a broken character at the chunk end.
  for (std::size_t fill : {508u, 509u, 510u, 511u}) {
    ChunkWriter writer;
    KestroUTF8Writer out(writer, KestroMemMgrs::getDefault());
    const std::string ascii(fill, 'a');
    out.write(ascii.c_str(), ascii.size());
    out.write(u"\U0001F600", 2);
    out.flushWriter();
    std::string joined;
    for (const auto &chunk : writer.byteChunks) {
      EXPECT_LE(chunk.size(), std::size_t(KestroUTF8Writer::eBufferSize)) << fill;
      // The last byte may be ASCII or a continuation byte (10xxxxxx). A lead byte such as 0xF0 at
      // the end would mean that the rest of its character went into the next chunk.
      const auto last = static_cast<unsigned char>(chunk.back());
      EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << fill << ": chunk ends inside a sequence";
      joined += chunk;
    }
    EXPECT_EQ(joined, ascii + "\xF0\x9F\x98\x80") << fill;
    // 508 + 4 is exactly 512, so everything fits in one chunk. From 509 on the sum exceeds 512,
    // and the emoji moves to a second chunk.
    EXPECT_EQ(writer.byteChunks.size(), fill <= 508u ? 1u : 2u) << fill;
  }
}

/// What a writer hands over for 508 ASCII units and three references after them, one
/// string a piece (all of it is ASCII, so bytes and units read alike).
template <class Out> std::vector<std::string> charRefPieces(const std::string &ascii) {
  ChunkWriter writer;
  Out out(writer, KestroMemMgrs::getDefault());
  out.write(ascii.c_str(), ascii.size());
  out.writeCharRef(0x1F600);
  // Zero must still produce a digit, "&#0;", and the next call has the largest 32-bit value with
  // its ten digits. Neither is a character XML allows, so this also shows that writeCharRef() does
  // not check its argument.
  out.writeCharRef(0);
  out.writeCharRef(0xFFFFFFFFu);
  out.flushWriter();
  // A writer has to use one channel throughout, or the order between bytes and units would be lost
  // here.
  EXPECT_TRUE(writer.byteChunks.empty() || writer.unitChunks.empty()) << "bytes and units mixed";
  std::vector<std::string> pieces = writer.byteChunks;
  for (const auto &chunk : writer.unitChunks) {
    pieces.push_back(narrow(chunk));
  }
  return pieces;
}

TEST(XMLWritersTest, CharacterReferencesAcrossTheBufferArriveIntact) {
  // The reference "&#128512;" is nine units; put it across the 512-unit boundary.
  const std::string ascii(508, 'a');
  // The lengths are 508 + 9 + 4 + 13 = 534, so the first piece takes 512 and ends after "&#12",
  // leaving 22 for the second. A reference is plain ASCII and may be cut, unlike a multi-byte
  // sequence.
  const std::string expected = ascii + "&#128512;&#0;&#4294967295;";
  const std::pair<const char *, std::vector<std::string>> results[] = {
      {"UTF-8", charRefPieces<KestroUTF8Writer>(ascii)},
      {"UTF-16", charRefPieces<KestroUTF16Writer>(ascii)},
  };
  for (const auto &[what, pieces] : results) {
    std::string joined;
    for (const auto &piece : pieces) {
      joined += piece;
    }
    EXPECT_EQ(joined, expected) << what;
    // A full buffer is handed over full, and only then.
    ASSERT_EQ(pieces.size(), 2u) << what;
    // Checking for exactly 512 catches a writer that flushes early to keep a reference in one
    // piece.
    EXPECT_EQ(pieces[0].size(), std::size_t(KestroXMLWriterBase<char>::eBufferSize)) << what;
  }
}

TEST(XMLWritersTest, MarkupBytesWidenWithoutSignExtension) {
  // write(const char *) is for ASCII markup, but a byte at or above 0x80 must still
  // become the unit of the same value, never 0xFFxx.
  ChunkWriter writer;
  KestroUTF16Writer out(writer, KestroMemMgrs::getDefault());
  out.write("\xE9<", 2);
  out.flushWriter();
  // Two units stay far below the buffer size, so they must arrive as one piece at the flush.
  ASSERT_EQ(writer.unitChunks.size(), 1u);
  EXPECT_EQ(writer.unitChunks[0], std::u16string(u"\u00E9<"));
}

TEST(UTF16WriterTest, PassesUnitsThroughAcrossTheBuffer) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  KestroUTF16Writer out(writer, KestroMemMgrs::getDefault());
  std::u16string expected;
  // 511 units, then a pair that straddles the 512-unit buffer.
  for (int i = 0; i < 511; ++i) {
    expected += u'a';
  }
  expected += u"\U0001F600";
  // These are 513 units. Wherever the buffer is cut, the two halves of the pair must end up next
  // to each other in the target string.
  out.write(expected.c_str(), expected.size());
  out.writeCharRef(233);
  out.write("<>", 2);
  // A code point above 0xFFFF goes out as two units, not as a reference.
  out.writeCodePoint(0x1F601);
  out.flushWriter();
  expected += u"&#233;<>\U0001F601";
  EXPECT_EQ(std::u16string(text.c_str(), text.length()), expected);
  EXPECT_TRUE(out.canWrite(0x1F600));
}

TEST(UTF16WriterTest, OverAUTF16StreamTheBytesAreLittleEndian) {
  RecordingStream stream;
  stream.setOutputEncoding(ds(u"UTF-16"));
  KestroOutputStreamPrintWriter writer(stream);
  KestroUTF16Writer out(writer, KestroMemMgrs::getDefault());
  out.write(u"A\U0001F600", 3);
  out.flushWriter();
  // The bytes are the byte order mark FF FE, then 41 00 for "A", then D83D and DE00 with the low
  // byte first. The explicit length 8 is needed because the literal contains zeros, and the
  // literal is split so that "A" is not read as part of the escape before it.
  EXPECT_EQ(stream.bytes, std::string("\xFF\xFE"
                                      "A\0\x3D\xD8\x00\xDE",
                                      8));
}

// Supplies a stream set to ISO-8859-1, an encoding that has U+00E9 but not the euro sign, so both
// outcomes can be tested.
class OtherEncodingWriterTest : public ::testing::Test {
protected:
  void SetUp() override { m_stream.setOutputEncoding(ds(u"ISO-8859-1")); }
  RecordingStream m_stream;
  // Holds on to m_stream, so it must be declared after it: members are built in this order and
  // destroyed in reverse.
  KestroOutputStreamPrintWriter m_writer{m_stream};
};

TEST_F(OtherEncodingWriterTest, ContentUsesReferencesForWhatTheEncodingLacks) {
  KestroOtherEncodingWriter out(m_writer, KestroMemMgrs::getDefault());
  EXPECT_TRUE(out.canWrite(0xE9));
  EXPECT_FALSE(out.canWrite(0x20AC));
  // Six units but five characters. The euro sign becomes "&#8364;", and the surrogate pair is
  // joined first, giving one "&#128512;".
  out.writeContent(u"a\u00E9\u20AC\U0001F600b", 6);
  // U+0152 is missing from ISO-8859-1 and becomes "&#338;"; U+00FF is its last character and stays
  // a single byte.
  out.writeCodePoint(0x152);
  out.writeCodePoint(0xFF);
  out.flushWriter();
  EXPECT_EQ(m_stream.bytes, "a\xE9&#8364;&#128512;b&#338;\xFF");
  EXPECT_EQ(m_stream.bytes.find('?'), std::string::npos);
}

TEST_F(OtherEncodingWriterTest, StrictPlacesRefuseWhatTheEncodingLacks) {
  KestroOtherEncodingWriter out(m_writer, KestroMemMgrs::getDefault());
  out.writeStrict(u"ok\u00E9", 3);
  try {
    // Strict output cannot fall back on a reference, so the missing character is reported with its
    // code point and the encoding's name.
    out.writeStrict(u"x\u20AC", 2);
    FAIL() << "no exception";
  } catch (const KestroTranscodingServices::UnrepresentableCharacterException &e) {
    EXPECT_EQ(e.getCodePoint(), 0x20ACu);
    EXPECT_EQ(str(e.getEncoding()), "ISO-8859-1");
  }
  EXPECT_THROW(out.writeContent(u"\xD800", 1), tovra::SAXException);
  out.flushWriter();
  // The "x" in front of the refused euro sign was already buffered and stays. The lone surrogate
  // added nothing.
  EXPECT_EQ(m_stream.bytes, "ok\xE9x");
}

TEST_F(OtherEncodingWriterTest, LoneSurrogatesAreRefusedInCheckedPlaces) {
  KestroOtherEncodingWriter out(m_writer, KestroMemMgrs::getDefault());
  struct Case {
    std::u16string units;
    std::string message;
  };
  const Case cases[] = {
      {u"ok\xD800", "Invalid UTF-16 surrogate pair detected: D800:0."},
      {u"\xD83Dx", "Invalid UTF-16 surrogate pair detected: D83D:78."},
      {u"a\xDE00", "'DE00' is an invalid Unicode scalar value."},
  };
  // Both kinds of checked write must give the same messages, although they treat characters the
  // encoding lacks differently.
  for (bool strict : {false, true}) {
    for (const auto &c : cases) {
      try {
        if (strict) {
          out.writeStrict(c.units.c_str(), c.units.size());
        } else {
          out.writeContent(c.units.c_str(), c.units.size());
        }
        ADD_FAILURE() << "no exception, strict " << strict;
      } catch (const tovra::SAXException &e) {
        EXPECT_EQ(saxMessage(e), c.message) << "strict " << strict;
      }
    }
  }
  try {
    out.writeCodePoint(0xDC00);
    ADD_FAILURE() << "no exception";
  } catch (const tovra::SAXException &e) {
    EXPECT_EQ(saxMessage(e), "'DC00' is an invalid Unicode scalar value.");
  }
  // A pair the encoding lacks is one reference, not two.
  out.writeContent(u"\U0001F600", 2);
  out.flushWriter();
  // Unlike the UTF-8 and UTF-16 writers this one checks as it goes, so what came before
  // the bad unit of a run is already buffered.
  EXPECT_EQ(m_stream.bytes, "okaoka&#128512;");
}

TEST_F(OtherEncodingWriterTest, UncheckedWritesAreStillNeverSubstituted) {
  KestroOtherEncodingWriter out(m_writer, KestroMemMgrs::getDefault());
  // write() accepts the unit without asking whether the encoding has it. The error appears when
  // the buffer is handed over and converted, so callers of this path must expect flushWriter() to
  // throw.
  out.write(u"\u20AC", 1);
  EXPECT_THROW(out.flushWriter(), KestroTranscodingServices::UnrepresentableCharacterException);
  // The failed conversion must not have let a substitute "?" through to the stream.
  EXPECT_EQ(m_stream.bytes.find('?'), std::string::npos);
}

} // namespace
} // namespace kestro
