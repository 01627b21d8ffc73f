// Output streams: buffering, encodings, surrogates at buffer edges, devices and their errors.
#include "kestro/serializer/KestroFStreamOutputStream.hpp"
#include "kestro/serializer/KestroFileOutputStream.hpp"
#include "kestro/serializer/KestroNullOutputStream.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroOutputTranscoder.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "tests/support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

// Checks the output streams from the encoding of UTF-16 units down to the device and its errors.
// Units wait in a buffer and are encoded when it is emptied, while bytes skip that buffer, so the
// tests flush or close before judging units they wrote. RecordingStream replaces the device in the
// encoding and buffering tests; later ones use real files, C streams and standard streams, with
// subclasses or callbacks that force short, interrupted or refused writes. Several tests write
// again after a failure to show that the refused data is gone and the stream still works.
std::string str(const KestroDOMString &s) { return narrow(std::u16string(s.c_str(), s.length())); }

// Bytes are read as unsigned char, so values from 0x80 up give valid digit indexes: 0xC3 splits
// into 12 and 3 and prints as C3. A space separates bytes, with none at the start or end.
std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) {
      out += ' ';
    }
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

/// A device that records every writeData call and can be made to fail.
class RecordingStream : public KestroOutputStream {
public:
  // The size counts UTF-16 units, not bytes; tests pass small values to force buffer edges.
  explicit RecordingStream(size_type bufferSize = eDefaultBufferSize)
      : KestroOutputStream(KestroMemMgrs::getDefault(), bufferSize) {}

  using KestroOutputStream::adoptTranscoder;

  std::string bytes;
  // Keeps the boundaries between device writes, which the joined bytes cannot show.
  std::vector<std::string> calls;
  int flushes = 0;
  bool failWrites = false;

protected:
  void writeData(const char *data, size_type count) override {
    // Throws before recording, so refused data appears in neither bytes nor calls.
    if (failWrites) {
      throw KestroOutputStreamException(KestroDOMString(u"device refused"),
                                        KestroMemMgrs::getDefault());
    }
    calls.emplace_back(data, count);
    bytes.append(data, count);
  }
  void doFlush() override { ++flushes; }
};

KestroDOMString ds(const char16_t *text) { return KestroDOMString(text); }

// --- encodings --------------------------------------------------------------------------

struct EncodingCase {
  const char16_t *encoding; // null: none set
  std::u16string text;
  std::string expected;
};

TEST(OutputStreamEncoding, WritesEachEncodingWithItsOwnBytes) {
  // In UTF-8 these four characters take 1, 2, 3 and 4 bytes. In UTF-16 they are five units, the
  // last two being the pair D83D DE00, which reads 3D D8 00 DE with the low byte first.
  const std::u16string sample = u"a\u00E9\u20AC\U0001F600";
  // Plain UTF-16 starts with the byte order mark FF FE, while the LE and BE names write none.
  // Encoding names match in either case, and the row without an encoding expects the UTF-8 bytes.
  const EncodingCase cases[] = {
      {nullptr, sample, "61 C3 A9 E2 82 AC F0 9F 98 80"},
      {u"UTF-8", sample, "61 C3 A9 E2 82 AC F0 9F 98 80"},
      {u"utf-8", sample, "61 C3 A9 E2 82 AC F0 9F 98 80"},
      {u"UTF-16", sample, "FF FE 61 00 E9 00 AC 20 3D D8 00 DE"},
      {u"utf-16", sample, "FF FE 61 00 E9 00 AC 20 3D D8 00 DE"},
      {u"UTF-16LE", sample, "61 00 E9 00 AC 20 3D D8 00 DE"},
      {u"utf-16be", sample, "00 61 00 E9 20 AC D8 3D DE 00"},
      {u"ISO-8859-1", u"a\u00E9\u00FF", "61 E9 FF"},
      {u"UTF-32BE", u"a\U0001F600", "00 00 00 61 00 01 F6 00"},
      {u"windows-1252", u"\u20AC\u00E9", "80 E9"},
      {u"Shift_JIS", u"a\u3042", "61 82 A0"},
  };
  for (const auto &c : cases) {
    RecordingStream stream;
    if (c.encoding != nullptr) {
      stream.setOutputEncoding(ds(c.encoding));
      // The name is reported back as it was given, so utf-8 is not turned into UTF-8.
      EXPECT_EQ(str(stream.getOutputEncoding()), narrow(c.encoding));
    }
    stream.write(c.text.c_str(), c.text.size());
    stream.flush();
    EXPECT_EQ(hex(stream.bytes), c.expected)
        << (c.encoding == nullptr ? "(none)" : narrow(c.encoding));
    // Exactly one, so setting an encoding on an empty stream does not flush the device.
    EXPECT_EQ(stream.flushes, 1);
  }
}

TEST(OutputStreamEncoding, NulUnitsDoNotCutTheText) {
  // The cast gives the list one element type; a bare nullptr next to the string literals would not
  // compile.
  for (const char16_t *encoding :
       {static_cast<const char16_t *>(nullptr), u"UTF-8", u"ISO-8859-1", u"UTF-16LE"}) {
    RecordingStream stream;
    if (encoding != nullptr) {
      stream.setOutputEncoding(ds(encoding));
    }
    // The count has to be passed, since a length found by searching for the terminator would stop
    // after a.
    stream.write(u"a\0b", 3);
    stream.flush();
    const bool wide = encoding != nullptr && narrow(encoding) == "UTF-16LE";
    // The expected strings need explicit lengths for the same reason. In UTF-16LE the three units
    // become 61 00 00 00 62 00, six bytes.
    EXPECT_EQ(stream.bytes, wide ? std::string("a\0\0\0b\0", 6) : std::string("a\0b", 3))
        << (encoding == nullptr ? "(none)" : narrow(encoding));
  }
}

TEST(OutputStreamEncoding, UnknownEncodingIsUnsupported) {
  RecordingStream stream;
  try {
    stream.setOutputEncoding(ds(u"x-no-such-encoding"));
    FAIL() << "no exception";
  } catch (const KestroOutputStream::UnsupportedEncodingException &e) {
    EXPECT_EQ(narrow(e.getType()), "UnsupportedEncodingException");
    EXPECT_EQ(str(e.getMessage()), "The encoding 'x-no-such-encoding' is not supported.");
  }
  // The stream still works, in the local code page.
  EXPECT_TRUE(stream.getOutputEncoding().empty());
  stream.write(u"\u00E9", 1);
  stream.flush();
  EXPECT_EQ(hex(stream.bytes), "C3 A9");
}

TEST(OutputStreamEncoding, UnrepresentableCharacterIsAnErrorNotAQuestionMark) {
  RecordingStream stream;
  stream.setOutputEncoding(ds(u"ISO-8859-1"));
  EXPECT_TRUE(stream.canTranscodeTo(0xE9));
  EXPECT_FALSE(stream.canTranscodeTo(0x20AC));
  // The write just buffers the four units; encoding, and so the exception, comes with the flush.
  stream.write(u"ab\u20ACc", 4);
  try {
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroTranscodingServices::UnrepresentableCharacterException &e) {
    EXPECT_EQ(narrow(e.getType()), "UnrepresentableCharacterException");
    EXPECT_EQ(str(e.getMessage()),
              "The Unicode code point U+20AC cannot be represented in the encoding "
              "'ISO-8859-1'.");
    EXPECT_EQ(e.getCodePoint(), 0x20ACu);
  }
  EXPECT_EQ(stream.bytes.find('?'), std::string::npos);
  // The failed buffer is not written again.
  stream.write(u"d", 1);
  stream.flush();
  // Exactly d shows that the ab in front of the bad character did not reach the device either, and
  // that c was dropped with the rest of the buffer.
  EXPECT_EQ(stream.bytes, "d");
}

TEST(OutputStreamEncoding, OnlyExactMappingsCountAsRepresentable) {
  struct Case {
    const char16_t *encoding;
    unsigned int yes;
    unsigned int no;
  };
  // U+0100 is an A with macron, which a best-fit conversion could quietly turn into a plain A.
  // 0x80 is the first value beyond the seven bits of US-ASCII.
  const Case cases[] = {
      {u"windows-1252", 0x20AC, 0x0100}, {u"Shift_JIS", 0x3042, 0x00E9}, {u"US-ASCII", 'z', 0x80}};
  for (const auto &c : cases) {
    RecordingStream stream;
    stream.setOutputEncoding(ds(c.encoding));
    EXPECT_TRUE(stream.canTranscodeTo(c.yes)) << narrow(c.encoding);
    EXPECT_FALSE(stream.canTranscodeTo(c.no)) << narrow(c.encoding);
    // Every value in the no column lies below 0x10000, so one unit holds it.
    const char16_t unit = static_cast<char16_t>(c.no);
    stream.write(&unit, 1);
    // The flush must agree with the answer canTranscodeTo gave for the same character.
    EXPECT_THROW(stream.flush(), KestroTranscodingServices::UnrepresentableCharacterException)
        << narrow(c.encoding);
    EXPECT_TRUE(stream.bytes.empty()) << narrow(c.encoding) << ": " << hex(stream.bytes);
  }
}

TEST(OutputStreamEncoding, SupplementaryCharacterUnrepresentableIsNamedWhole) {
  RecordingStream stream;
  stream.setOutputEncoding(ds(u"ISO-8859-1"));
  stream.write(u"\U0001F600", 2);
  try {
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroTranscodingServices::UnrepresentableCharacterException &e) {
    // The pair D83D DE00 is reported as one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // Reporting a single half would give D83D or DE00.
    EXPECT_EQ(e.getCodePoint(), 0x1F600u);
  }
}

TEST(OutputStreamEncoding, SubstitutionOnlyWhenAskedFor) {
  RecordingStream stream;
  stream.setThrowTranscodeException(false);
  stream.setOutputEncoding(ds(u"ISO-8859-1"));
  // Five units give four bytes, because the surrogate pair is one character and gets one question
  // mark, not two.
  stream.write(u"a\u20AC\U0001F600b", 5);
  stream.flush();
  EXPECT_EQ(stream.bytes, "a??b");
}

TEST(OutputStreamEncoding, SwitchingEncodingFlushesWithTheOldOneAndWritesTheProlog) {
  RecordingStream stream;
  stream.write(u"\u00E9", 1);
  // The buffered é must leave as C3 A9 before the change takes effect. Otherwise it would follow
  // the mark FF FE as E9 00, mixing up which text belongs to which encoding.
  stream.setOutputEncoding(ds(u"UTF-16"));
  stream.write(u"\u00E9", 1);
  stream.flush();
  EXPECT_EQ(hex(stream.bytes), "C3 A9 FF FE E9 00");
  // UTF-16 output needs no transcoder; the stream marks this with its own flag.
  EXPECT_EQ(stream.getTranscoder(), nullptr);
  EXPECT_TRUE(stream.getWriteAsUTF16());
}

TEST(OutputStreamEncoding, CanTranscodeToFollowsTheEncoding) {
  RecordingStream stream;
  EXPECT_TRUE(stream.canTranscodeTo(0x1F600)); // no transcoder: true
  stream.setOutputEncoding(ds(u"UTF-8"));
  EXPECT_TRUE(stream.canTranscodeTo(0x1F600));
  // A surrogate is half of a pair and not a character, so even UTF-8, which covers all of Unicode,
  // cannot hold it alone.
  EXPECT_FALSE(stream.canTranscodeTo(0xD800));
  stream.setOutputEncoding(ds(u"US-ASCII"));
  EXPECT_TRUE(stream.canTranscodeTo('z'));
  EXPECT_FALSE(stream.canTranscodeTo(0xE9));
}

// --- surrogates at buffer edges ---------------------------------------------------------

TEST(OutputStreamSurrogates, PairSplitAcrossBufferFlushesIsWrittenWhole) {
  // Nine units, with pairs at indexes 3 and 7. Cut into buffers of 1, 2 or 4 units, the first pair
  // falls across an edge: size 4 would end on the high half D83D.
  const std::u16string text = u"abc\U0001F600de\U0001F601";
  for (const char16_t *encoding : {u"UTF-8", u"UTF-32BE"}) {
    for (std::size_t bufferSize = 1; bufferSize <= 5; ++bufferSize) {
      RecordingStream byUnit(bufferSize);
      byUnit.setOutputEncoding(ds(encoding));
      for (char16_t unit : text) {
        byUnit.write(unit);
      }
      byUnit.flush();

      // Runs longer than the buffer go straight through; a pair may straddle two runs.
      RecordingStream byRun(bufferSize);
      byRun.setOutputEncoding(ds(encoding));
      // Four units end exactly on the high surrogate, so its low half opens the next run and the
      // stream has to remember the first half between calls.
      byRun.write(text.c_str(), 4);
      byRun.write(text.c_str() + 4, text.size() - 4);
      byRun.flush();

      // The reference is written in one run with the default buffer, where no edge falls inside a
      // pair.
      RecordingStream whole;
      whole.setOutputEncoding(ds(encoding));
      whole.write(text.c_str(), text.size());
      whole.flush();

      EXPECT_EQ(hex(byUnit.bytes), hex(whole.bytes)) << narrow(encoding) << " " << bufferSize;
      EXPECT_EQ(hex(byRun.bytes), hex(whole.bytes)) << narrow(encoding) << " " << bufferSize;
    }
  }
  RecordingStream whole;
  whole.write(text.c_str(), text.size());
  whole.flush();
  // The loop shows just that split and unsplit writes agree. This pins real bytes, here with no
  // encoding set: 3 + 4 + 2 + 4 = 13.
  EXPECT_EQ(hex(whole.bytes), "61 62 63 F0 9F 98 80 64 65 F0 9F 98 81");
}

TEST(OutputStreamSurrogates, LoneSurrogatesAreErrors) {
  struct Case {
    std::u16string text;
    unsigned int codePoint;
  };
  // A high surrogate at the end of the text, one followed by an ordinary character, and a low one
  // with nothing before it. In the second case the error must name D800, not the z that exposed
  // it.
  const Case cases[] = {{u"a\xD800", 0xD800}, {u"a\xD800z", 0xD800}, {u"\xDC00", 0xDC00}};
  for (const char16_t *encoding : {u"UTF-8", u"ISO-8859-1", u"UTF-32BE"}) {
    for (const auto &c : cases) {
      RecordingStream stream;
      stream.setOutputEncoding(ds(encoding));
      stream.write(c.text.c_str(), c.text.size());
      try {
        // With no more text to come, a trailing high surrogate can no longer wait for its partner
        // and becomes an error here.
        stream.flush();
        // Records the failure and goes on, so the remaining encodings and cases still run; FAIL
        // would leave the test.
        ADD_FAILURE() << "no exception for " << narrow(encoding);
      } catch (const KestroTranscodingServices::UnrepresentableCharacterException &e) {
        EXPECT_EQ(e.getCodePoint(), c.codePoint) << narrow(encoding);
      }
    }
  }
}

TEST(OutputStreamSurrogates, LoneSurrogateInTheLocalCodePageIsATranscodingError) {
  RecordingStream stream;
  // Without an encoding the same mistake surfaces as a different exception type, one whose message
  // names no code point.
  stream.write(u"a\xDC00", 2);
  try {
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroOutputStream::TranscodingException &e) {
    EXPECT_EQ(narrow(e.getType()), "TranscodingException");
    EXPECT_EQ(str(e.getMessage()), "An error occurred while transcoding.");
  }
}

/// A transcoder that never converts anything.
class StuckTranscoder : public KestroOutputTranscoder {
public:
  StuckTranscoder() : KestroOutputTranscoder(KestroMemMgrs::getDefault()) {}
  eCode transcode(const XMLByte *, size_type, KestroDOMChar *, size_type, size_type &eaten,
                  size_type &produced, unsigned char *) override {
    // Both directions report success with nothing eaten or produced, so the counts are the sole
    // sign of being stuck.
    eaten = produced = 0;
    return KestroTranscodingServices::OK;
  }
  eCode transcode(const KestroDOMChar *, size_type, XMLByte *, size_type, size_type &eaten,
                  size_type &produced) override {
    ++calls;
    eaten = produced = 0;
    return KestroTranscodingServices::OK;
  }
  // Says yes to everything, so the failure cannot come from an unrepresentable character.
  bool canTranscodeTo(unsigned int) const override { return true; }
  int calls = 0;
};

TEST(OutputStreamSurrogates, TranscoderWithoutProgressIsAnErrorNotALoop) {
  RecordingStream stream;
  // Allocated from the memory manager because the stream adopts it; the test does not delete it.
  auto *stuck = new (&KestroMemMgrs::getDefault()) StuckTranscoder;
  stream.adoptTranscoder(stuck, ds(u"x-stuck"));
  stream.write(u"abc", 3);
  EXPECT_THROW(stream.flush(), KestroOutputStream::TranscodingException);
  // Reads the transcoder after the exception, which relies on the stream keeping it until its own
  // end. The bound leaves room for a few retries while still ruling out an endless loop.
  EXPECT_LT(stuck->calls, 20);
  EXPECT_TRUE(stream.bytes.empty());
}

// --- buffering --------------------------------------------------------------------------

TEST(OutputStreamBuffering, ShortRunsCoalesceAndLongRunsGoStraightThrough) {
  RecordingStream stream(8);
  stream.write(u"abc", 3);
  stream.write(u"def", 3);
  EXPECT_TRUE(stream.calls.empty());
  stream.write(u"ghi", 3); // 9 > 8: the first six go out
  ASSERT_EQ(stream.calls.size(), 1u);
  EXPECT_EQ(stream.calls[0], "abcdef");
  // The held ghi must go out first to keep the order, then the ten units follow in a call of their
  // own, making three calls in total.
  stream.write(u"0123456789", 10); // longer than the buffer
  ASSERT_EQ(stream.calls.size(), 3u);
  EXPECT_EQ(stream.calls[1], "ghi");
  EXPECT_EQ(stream.calls[2], "0123456789");
  // A single unit after a direct run is buffered again and needs the flush to appear.
  stream.write(u'x');
  stream.flush();
  EXPECT_EQ(stream.bytes, "abcdefghi0123456789x");
  EXPECT_EQ(stream.flushes, 1);
}

TEST(OutputStreamBuffering, BytesGoToTheDeviceAtOnce) {
  RecordingStream stream;
  stream.write(u"units", 5);
  // Bytes overtake the units still waiting in the buffer, so code that mixes both on a bare stream
  // must flush between them.
  stream.write("bytes");
  stream.write('!');
  EXPECT_EQ(stream.bytes, "bytes!");
  stream.flush();
  EXPECT_EQ(stream.bytes, "bytes!units");
}

TEST(OutputStreamBuffering, PrintWriterKeepsUnitsBeforeLaterBytes) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  writer.write(u"<a>", 0, Writer::npos);
  // Unlike the bare stream above, the writer sends its pending units ahead of these bytes, which
  // keeps the text in the order of the calls.
  writer.write("\xC3\xA9", 0, 2);
  writer.write(u"</a>", 0, 4);
  writer.flush();
  EXPECT_EQ(stream.bytes, "<a>\xC3\xA9</a>");
  EXPECT_EQ(writer.getStream(), &stream);
}

TEST(OutputStreamBuffering, BufferSizeIsAtLeastOne) {
  RecordingStream stream(0);
  EXPECT_EQ(stream.getBufferSize(), 1u);
  // Two units go through a buffer of one, and the size is then set again before the flush. Neither
  // step may lose or repeat a unit.
  stream.write(u"ab", 2);
  stream.setBufferSize(0);
  EXPECT_EQ(stream.getBufferSize(), 1u);
  stream.flush();
  EXPECT_EQ(stream.bytes, "ab");
}

TEST(OutputStreamBuffering, FailedDeviceWriteEmptiesTheBuffer) {
  RecordingStream stream;
  stream.write(u"lost", 4);
  stream.failWrites = true;
  // The buffer is emptied although the device refused it. Were it kept, the next flush would write
  // lostkept.
  EXPECT_THROW(stream.flush(), KestroOutputStream::KestroOutputStreamException);
  stream.failWrites = false;
  stream.write(u"kept", 4);
  stream.flush();
  EXPECT_EQ(stream.bytes, "kept");
}

TEST(OutputStreamBuffering, NewlineIsCRLFByDefault) {
  RecordingStream stream;
  // This default holds for the base class; the standard stream test further down expects a plain
  // line feed for std::cout and std::cerr.
  EXPECT_EQ(narrow(stream.getNewlineString()), "\r\n");
  stream.newline();
  stream.flush();
  EXPECT_EQ(stream.bytes, "\r\n");
}

// --- messages and exception types ---------------------------------------------------------

TEST(OutputStreamExceptions, FormatMessageAppendsTheSystemCode) {
  KestroDOMString result;
  // The code is appended straight after the text with no space between, as the expected string
  // shows.
  KestroOutputStream::formatMessage(ds(u"Disk trouble."), 28, result);
  EXPECT_EQ(str(result), "Disk trouble.The system error code (errno) is 28.");
}

TEST(OutputStreamExceptions, TypesAndMessages) {
  MemoryManager &m = KestroMemMgrs::getDefault();
  struct Case {
    std::string type;
    std::string message;
    // A reference to the common base keeps each object's real type, so getType and getMessage are
    // tested through the base. The exceptions are declared before the table and outlive it.
    const XSLException &exception;
  };
  const KestroOutputStream::KestroOutputStreamException base(ds(u"given"), m);
  const KestroOutputStream::UnsupportedEncodingException unsupported(ds(u"EBC"), m);
  const KestroOutputStream::TranscoderInternalFailureException internal(ds(u"EBC"), m);
  const KestroOutputStream::TranscodingException transcoding(m);
  const KestroFileOutputStream::KestroFileOutputStreamOpenException open(ds(u"f.xml"), 2, m);
  const KestroFileOutputStream::KestroFileOutputStreamWriteException write(ds(u"f.xml"), 28, m);
  // This exception takes no file name, which is why its message has nothing between the colon and
  // the full stop.
  const KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException fstream(5, m);
  const KestroStdOutputStream::KestroStdOutputStreamWriteException stdStream(32, m);
  const KestroTranscodingServices::MakeTranscoderException make(
      KestroTranscodingServices::InternalFailure, u"EBC", m);
  // 0xE9 is padded to four hex digits in the message, giving U+00E9.
  const KestroTranscodingServices::UnrepresentableCharacterException unrep(0xE9, ds(u"ASCII"), m);
  // The first column is what getType returns, which is not always the C++ class name: the base
  // class and the C stream's exception both report other names.
  const Case cases[] = {
      {"KestroFileOutputStreamException", "given", base},
      {"UnsupportedEncodingException", "The encoding 'EBC' is not supported.", unsupported},
      {"TranscoderInternalFailureException",
       "An unknown error occurred while transcoding to 'EBC'.", internal},
      {"TranscodingException", "An error occurred while transcoding.", transcoding},
      {"KestroFileOutputStreamOpenException",
       "Error opening file: f.xml.The system error code (errno) is 2.", open},
      {"KestroFileOutputStreamWriteException",
       "Error writing file: f.xml.The system error code (errno) is 28.", write},
      {"KestroFSOutputStreamWriteException",
       "Error writing file: .The system error code (errno) is 5.", fstream},
      {"KestroStdOutputStreamWriteException",
       "Error writing to standard stream.The system error code (errno) is 32.", stdStream},
      {"MakeTranscoderException",
       "The error code '2' was returned when creating a transcoder for the encoding 'EBC'.", make},
      {"UnrepresentableCharacterException",
       "The Unicode code point U+00E9 cannot be represented in the encoding 'ASCII'.", unrep},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(narrow(c.exception.getType()), c.type);
    EXPECT_EQ(str(c.exception.getMessage()), c.message) << c.type;
  }
  // The stream exceptions are one family.
  const KestroOutputStream::KestroOutputStreamException *asBase = &open;
  // The assignment above compiles only if the open exception derives from the stream exception,
  // and the type name must still be that of the derived class.
  EXPECT_EQ(narrow(asBase->getType()), "KestroFileOutputStreamOpenException");
}

// --- devices ------------------------------------------------------------------------------

class TempDir : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kestro-out-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    // The files go first because rmdir removes only an empty directory. A registered name that was
    // never created makes remove fail, which is ignored.
    for (const auto &f : m_files) {
      std::remove(f.c_str());
    }
    rmdir(m_dir.c_str());
  }
  // Creates nothing; it registers the name for removal in TearDown. A test that creates a file
  // without calling this leaves the directory behind.
  std::string path(const std::string &name) {
    m_files.push_back(m_dir + "/" + name);
    return m_files.back();
  }
  static std::string readFile(const std::string &name) {
    // Binary mode keeps carriage returns and other bytes exactly as written.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static KestroDOMString name(const std::string &utf8) {
    return KestroDOMString(utf8.c_str(), KestroMemMgrs::getDefault());
  }

  std::string m_dir;
  std::vector<std::string> m_files;
};

using FileOutputStreamTest = TempDir;

TEST_F(FileOutputStreamTest, CreatesReplacesAndWritesTheFile) {
  const std::string file = path("out \u00E9.xml"); // a non-ASCII name
  {
    std::ofstream old(file);
    // Being longer than the new text, the old content would leave a visible tail if the file were
    // opened without truncating it.
    old << "old content that is longer than the new one";
  }
  KestroFileOutputStream stream(name(file), KestroMemMgrs::getDefault());
  EXPECT_EQ(str(stream.getFileName()), file);
  stream.setOutputEncoding(ds(u"UTF-8"));
  // The count is in units: 3 for the start tag, 1 for é and 4 for the end tag make 8, though é
  // takes two bytes in the file.
  stream.write(u"<r>\u00E9</r>", 8);
  stream.newline();
  // No flush came before, so close has to write out the pending units itself.
  stream.close();
  EXPECT_EQ(readFile(file), "<r>\xC3\xA9</r>\r\n");
}

// Writing after close is a device error, not a silent loss.
TEST_F(FileOutputStreamTest, WritingAfterCloseThrows) {
  const std::string file = path("closed.xml");
  KestroFileOutputStream stream(name(file), KestroMemMgrs::getDefault());
  stream.close();
  // One byte would fit any buffer, yet the error must come at once and not wait for a flush.
  EXPECT_THROW(stream.write("x", 1), KestroFileOutputStream::KestroFileOutputStreamWriteException);
}

TEST_F(FileOutputStreamTest, OpenFailureNamesTheFileAndTheSystemError) {
  // Built without path() because the open fails and there is nothing to remove afterwards.
  const std::string file = m_dir + "/missing/dir/out.xml";
  try {
    KestroFileOutputStream stream(name(file), KestroMemMgrs::getDefault());
    FAIL() << "no exception";
  } catch (const KestroFileOutputStream::KestroFileOutputStreamOpenException &e) {
    EXPECT_EQ(e.getErrorCode(), ENOENT);
    EXPECT_EQ(str(e.getMessage()),
              "Error opening file: " + file + ".The system error code (errno) is 2.");
  }
}

TEST_F(FileOutputStreamTest, FullDiskIsAWriteError) {
  // On Linux this device opens normally and fails each write with ENOSPC, so the constructor
  // succeeds and the error appears on output.
  KestroFileOutputStream stream(ds(u"/dev/full"), KestroMemMgrs::getDefault());
  stream.write(u"data", 4);
  try {
    // The four units were merely buffered by the write; the flush is what carries them to the
    // system.
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroFileOutputStream::KestroFileOutputStreamWriteException &e) {
    EXPECT_EQ(e.getErrorCode(), ENOSPC);
    EXPECT_EQ(narrow(e.getType()), "KestroFileOutputStreamWriteException");
  }
}

/// Writes at most `limit` bytes per system call, and optionally fails with EINTR first or
/// makes no progress at all.
class ShortWriteFileStream : public KestroFileOutputStream {
public:
  // The base class gets a buffer of four units, so longer runs are passed on directly.
  ShortWriteFileStream(const KestroDOMString &file, size_type limit)
      : KestroFileOutputStream(file, KestroMemMgrs::getDefault(), 4), m_limit(limit) {}
  int calls = 0;
  bool interruptFirst = false;
  bool stall = false;

protected:
  // Stands in for the system call, so the base class's handling of short, interrupted and empty
  // writes can be tested without a special device.
  ssize_t writeSome(int descriptor, const char *bytes, size_type count) override {
    ++calls;
    // The flag clears itself, so one call fails and the retry goes through. errno is set before
    // returning, as a real interrupted write would do.
    if (interruptFirst) {
      interruptFirst = false;
      errno = EINTR;
      return -1;
    }
    if (stall) {
      // Zero means nothing was accepted and no error was given. A loop that merely continued after
      // short writes would spin forever here.
      return 0;
    }
    return KestroFileOutputStream::writeSome(descriptor, bytes, count < m_limit ? count : m_limit);
  }

private:
  const size_type m_limit;
};

TEST_F(FileOutputStreamTest, PartialWritesAreContinued) {
  const std::string file = path("short.xml");
  ShortWriteFileStream stream(name(file), 3);
  stream.interruptFirst = true;
  // Sixteen units exceed the buffer of four and are not held back, so the bytes written next land
  // behind them without a flush.
  stream.write(u"0123456789abcdef", 16);
  stream.write("XYZW", 4);
  stream.close();
  EXPECT_EQ(readFile(file), "0123456789abcdefXYZW");
  // Twenty bytes at three per call need at least seven calls, and the interrupted one makes eight.
  EXPECT_GE(stream.calls, 8);
}

TEST_F(FileOutputStreamTest, WriteWithoutProgressIsAnError) {
  const std::string file = path("stall.xml");
  ShortWriteFileStream stream(name(file), 3);
  stream.stall = true;
  stream.write("abc", 3);
  // The write of three bytes does not reach the system by itself; the refusal shows at the flush.
  EXPECT_THROW(stream.flush(), KestroFileOutputStream::KestroFileOutputStreamWriteException);
  // One call, so a result of zero is treated as an error at once and is not retried.
  EXPECT_EQ(stream.calls, 1);
  // The refused bytes are not offered again.
  stream.stall = false;
  stream.write("d", 1);
  stream.close();
  EXPECT_EQ(readFile(file), "d");
}

TEST_F(FileOutputStreamTest, DestructionKeepsEncodedBytesButDoesNotFlushUnits) {
  const std::string file = path("destroyed.xml");
  {
    KestroFileOutputStream stream(name(file), KestroMemMgrs::getDefault());
    // These bytes need no encoding and are written out when the stream is destroyed. The units
    // after them are lost, so callers must flush or close to keep text.
    stream.write("bytes", 5);
    stream.write(u"units", 5);
  }
  EXPECT_EQ(readFile(file), "bytes");
}

TEST_F(FileOutputStreamTest, SmallWritesShareSystemCalls) {
  const std::string file = path("blocks.xml");
  // The limit is larger than any block written here, so each counted call can take its whole
  // block.
  ShortWriteFileStream stream(name(file), 1 << 20);
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    stream.write("0123456789", 10);
    expected += "0123456789";
  }
  stream.write(u"\u00E9", 1);
  expected += "\xC3\xA9";
  // 3000 writes of ten bytes make 30,000 bytes in at most two system calls. The é is still an
  // unencoded unit and leaves with the flush, which may add one more.
  EXPECT_LE(stream.calls, 2);
  stream.flush();
  EXPECT_EQ(readFile(file), expected);
  EXPECT_LE(stream.calls, 3);
  // A block larger than the collecting buffer goes straight to the system.
  const std::string big(40000, 'x');
  const int before = stream.calls;
  stream.write(big.c_str(), big.size());
  // Exactly one more call: the flush before left nothing collected that would have to go out
  // first.
  EXPECT_EQ(stream.calls, before + 1);
  stream.close();
  EXPECT_EQ(readFile(file), expected + big);
}

TEST(FStreamOutputStreamTest, WritesThroughTheCStream) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  KestroFStreamOutputStream stream(file, KestroMemMgrs::getDefault());
  EXPECT_EQ(narrow(stream.getNewlineString()), "\r\n");
  stream.setOutputEncoding(ds(u"UTF-16BE"));
  stream.write(u"hi", 2);
  stream.flush();
  // Going back to the start also permits the switch from writing to reading, which C does not
  // allow on one stream without a flush or repositioning in between.
  std::rewind(file);
  char buffer[16] = {};
  const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
  EXPECT_EQ(hex(std::string(buffer, read)), "00 68 00 69");
  // The output stream does not close the FILE it was given; the test does, and closing a temporary
  // file deletes it.
  std::fclose(file);
}

TEST(FStreamOutputStreamTest, FullDiskShowsAtTheLatestOnFlush) {
  std::FILE *file = std::fopen("/dev/full", "w");
  ASSERT_NE(file, nullptr);
  KestroFStreamOutputStream stream(file, KestroMemMgrs::getDefault());
  stream.write(u"data", 4);
  try {
    // The C library has a buffer of its own and may accept the bytes without error, so the
    // stream's flush has to push them through to the device to see the failure.
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException &e) {
    EXPECT_EQ(e.getErrorCode(), ENOSPC);
    EXPECT_EQ(narrow(e.getType()), "KestroFSOutputStreamWriteException");
  }
  std::fclose(file);
}

// A C stream whose device accepts `budget` bytes and then fails.
struct Budget {
  std::size_t left;
  std::string taken;
};

ssize_t budgetWrite(void *cookie, const char *data, std::size_t size) {
  auto *budget = static_cast<Budget *>(cookie);
  if (budget->left == 0) {
    errno = EPIPE;
    return -1;
  }
  // Accepts part of a block when the budget is short. With 5 left and 10 offered it takes 5, and
  // the next call finds the budget empty.
  const std::size_t n = size < budget->left ? size : budget->left;
  budget->taken.append(data, n);
  budget->left -= n;
  return static_cast<ssize_t>(n);
}

TEST(FStreamOutputStreamTest, DeviceFailureInsideTheCStreamIsReported) {
  for (const bool unbuffered : {true, false}) {
    Budget budget{5, {}};
    cookie_io_functions_t functions{};
    functions.write = budgetWrite;
    std::FILE *file = fopencookie(&budget, "w", functions);
    ASSERT_NE(file, nullptr);
    if (unbuffered) {
      // Buffering has to be chosen before any other use of the C stream.
      std::setvbuf(file, nullptr, _IONBF, 0);
    }
    KestroFStreamOutputStream stream(file, KestroMemMgrs::getDefault(), 4);
    bool thrown = false;
    try {
      // Ten units exceed the buffer of four and go straight to the C stream. Depending on the C
      // library's buffering, the error may come from this call or from the flush, so both stand
      // inside the try.
      stream.write(u"0123456789", 10);
      stream.flush();
    } catch (const KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException &e) {
      thrown = true;
      // The C library does not always keep the device's errno; never zero, though.
      EXPECT_NE(e.getErrorCode(), 0);
    }
    EXPECT_TRUE(thrown) << "unbuffered=" << unbuffered;
    // The five bytes taken before the failure stay written; an error does not mean that the device
    // received nothing.
    EXPECT_EQ(budget.taken, "01234");
    // Closing may call budgetWrite once more, so the budget must still be alive here.
    std::fclose(file);
  }
}

TEST(StdOutputStreamTest, NewlineAndBufferFollowTheStream) {
  KestroStdOutputStream out(std::cout, KestroMemMgrs::getDefault());
  KestroStdOutputStream err(std::cerr, KestroMemMgrs::getDefault());
  std::ostringstream memory;
  KestroStdOutputStream other(memory, KestroMemMgrs::getDefault());
  // The stream object passed in decides: std::cout and std::cerr get a plain line feed, any other
  // stream keeps the default CRLF.
  EXPECT_EQ(narrow(out.getNewlineString()), "\n");
  EXPECT_EQ(narrow(err.getNewlineString()), "\n");
  EXPECT_EQ(narrow(other.getNewlineString()), "\r\n");
  EXPECT_EQ(out.getBufferSize(), 512u);
  // A buffer of one unit keeps error output from piling up, whereas the other two hold 512.
  EXPECT_EQ(err.getBufferSize(), 1u);
  EXPECT_EQ(other.getBufferSize(), 512u);

  other.setOutputEncoding(ds(u"ISO-8859-1"));
  other.write(u"\u00E9", 1);
  other.newline();
  // The character and the line end both wait in the buffer, and the flush encodes them together as
  // E9 0D 0A.
  EXPECT_EQ(memory.str(), "");
  other.flush();
  EXPECT_EQ(hex(memory.str()), "E9 0D 0A");
}

/// A stream buffer that refuses everything.
class RefusingBuffer : public std::streambuf {
protected:
  // Both ways for a standard stream to hand over characters, singly and in blocks, report failure,
  // so the ostream turns bad whichever one it uses.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST(StdOutputStreamTest, FailedStreamThrows) {
  RefusingBuffer buffer;
  std::ostream failing(&buffer);
  KestroStdOutputStream stream(failing, KestroMemMgrs::getDefault());
  stream.write(u"abc", 3);
  try {
    // Checks the type and not the error code, since this buffer never sets errno.
    stream.flush();
    FAIL() << "no exception";
  } catch (const KestroStdOutputStream::KestroStdOutputStreamWriteException &e) {
    EXPECT_EQ(narrow(e.getType()), "KestroStdOutputStreamWriteException");
  }
}

TEST(NullOutputStreamTest, DropsBytesButStillChecksTheEncoding) {
  KestroNullOutputStream stream(KestroMemMgrs::getDefault());
  EXPECT_EQ(stream.getBufferSize(), 1u);
  stream.setOutputEncoding(ds(u"US-ASCII"));
  stream.write(u"abc", 3);
  stream.write("raw");
  stream.flush();
  // There is no device to fail, yet é lies outside US-ASCII and the flush must still raise the
  // error. Encoding problems therefore show up in a dry run too.
  stream.write(u"\u00E9", 1);
  EXPECT_THROW(stream.flush(), KestroTranscodingServices::UnrepresentableCharacterException);
}

TEST(OutputStreamCreate, CreateAllocatesFromTheManager) {
  MemoryManager &m = KestroMemMgrs::getDefault();
  KestroNullOutputStream *null = KestroNullOutputStream::create(m);
  // The variable named std does not hide the namespace in std::cout, because a name before :: is
  // not looked up among variables.
  KestroStdOutputStream *std = KestroStdOutputStream::create(std::cout, m);
  KestroOutputStreamPrintWriter *writer = KestroOutputStreamPrintWriter::create(*null);
  EXPECT_EQ(writer->getStream(), null);
  EXPECT_EQ(&null->getMemoryManager(), &m);
  // The writer refers to the null stream, so it is deleted before it.
  delete writer;
  delete std;
  delete null;
}

} // namespace
} // namespace kestro
