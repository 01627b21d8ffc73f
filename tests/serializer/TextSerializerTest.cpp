// The text serializer: result events in, exact bytes out.
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/FormatterToText.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "tests/serializer/SerializerEventScript.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

// Answers the same for whatever index or name it is asked, so startElement has an attribute to
// ignore: neither "a" nor "value" may turn up in the text output.
class OneAttribute : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 1; }
  const char16_t *getName(tovra::XMLSize_t) const override { return u"a"; }
  const char16_t *getType(tovra::XMLSize_t) const override { return u"CDATA"; }
  const char16_t *getValue(tovra::XMLSize_t) const override { return u"value"; }
  const char16_t *getType(const char16_t *) const override { return u"CDATA"; }
  const char16_t *getValue(const char16_t *) const override { return u"value"; }
  const char16_t *getValue(const char *) const override { return u"value"; }
};

/// The shared recording stream, with the "\r\n" newline the text serializer is checked
/// against unless a test asks for another.
class RecordingStream : public testing::EventRecordingStream {
public:
  // The base class keeps this pointer and does not copy the string, so the argument must outlive
  // the stream. The literals used here do.
  explicit RecordingStream(const KestroDOMChar *newline = u"\r\n")
      : EventRecordingStream(newline) {}
};

void text(FormatterListener &f, const std::u16string &s) { f.characters(s.c_str(), s.size()); }

struct NewlineCase {
  const char *what;
  // Each run becomes one characters() call, so splitting a string over several runs tests what the
  // formatter carries from one call to the next.
  std::vector<std::u16string> runs;
  std::string expected;
};

// A line feed becomes the stream's newline, and a CR directly before it counts as part of the same
// line end; other CRs are written as they are. In "a\r\r\nb" the first CR stands alone and the
// second joins the LF, which gives "\r" and then one "\r\n", not two.
TEST(TextSerializerTest, LineFeedsBecomeTheStreamsNewline) {
  const std::vector<NewlineCase> cases = {
      {"LF and CR LF", {u"a\nb\r\nc"}, "a\r\nb\r\nc"},
      {"lone CR unchanged", {u"a\rb"}, "a\rb"},
      {"CR CR LF", {u"a\r\r\nb"}, "a\r\r\nb"},
      {"LF CR", {u"\n\r"}, "\r\n\r"},
      {"pair split between two runs", {u"a\r", u"\nb"}, "a\r\nb"},
      {"CR ending a run before other text", {u"a\r", u"b"}, "a\rb"},
      {"CR ending the document", {u"a\r"}, "a\r"},
      {"CR alone between runs", {u"a", u"\r", u"\n", u"b"}, "a\r\nb"},
      {"empty runs change nothing", {u"a\r", u"", u"\n"}, "a\r\n"},
  };
  for (const NewlineCase &c : cases) {
    // Stream, writer and formatter are new for each case, so a CR pending at the end of one case
    // cannot affect the next.
    RecordingStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    FormatterToText formatter(writer, KestroDOMString(u"UTF-8"));
    formatter.startDocument();
    for (const std::u16string &run : c.runs) {
      text(formatter, run);
    }
    // A CR that ends a run cannot be judged until the next character arrives. endDocument
    // therefore has to release one still pending, or the "a\r" case would lose its last byte.
    formatter.endDocument();
    EXPECT_EQ(stream.bytes, c.expected) << c.what;
  }
}

// With "\r\n" as the newline, a folded pair looks just like an untouched one. Here the CR has to
// disappear, also when it ends one run and its LF starts the next: "c\r" and "\n" give "c\n".
TEST(TextSerializerTest, AStreamWithLFNewlinesFoldsCRLF) {
  RecordingStream stream(u"\n");
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer, KestroDOMString(u"UTF-8"));
  formatter.startDocument();
  text(formatter, u"a\r\nb\nc\r");
  text(formatter, u"\n");
  formatter.endDocument();
  EXPECT_EQ(stream.bytes, "a\nb\nc\n");
}

TEST(TextSerializerTest, WithoutNormalisationTextIsWrittenAsItIs) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  // The two flags are normalize-linefeed, then handle-ignorable-whitespace. Both are bool, so
  // swapping them still compiles. The stream's newline is "\r\n", so a normalising formatter would
  // have turned the first "\n" of this text into "\r\n".
  FormatterToText formatter(writer, KestroDOMString(), false, true);
  EXPECT_FALSE(formatter.getNormalizeLinefeed());
  formatter.startDocument();
  text(formatter, u"a\nb\r");
  text(formatter, u"\nc");
  formatter.endDocument();
  EXPECT_EQ(stream.bytes, "a\nb\r\nc");
}

TEST(TextSerializerTest, OnlyTextIsWritten) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer, KestroDOMString(u"UTF-8"));
  OneAttribute attrs;
  formatter.startDocument();
  formatter.startElement(u"doc", attrs);
  formatter.comment(u"comment");
  formatter.processingInstruction(u"pi", u"data");
  formatter.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
  formatter.entityReference(u"amp");
  text(formatter, u"<&>");
  formatter.cdata(u"]]>", 3);
  formatter.charactersRaw(u"<b>\n", 4);
  formatter.ignorableWhitespace(u" ", 1);
  formatter.endElement(u"doc");
  formatter.endDocument();
  // Four calls leave output: "<&>" unescaped, "]]>" without being split, "<b>" with its line feed
  // turned into "\r\n", and the single space. Raw text thus goes through the same newline handling
  // as ordinary text.
  EXPECT_EQ(stream.bytes, "<&>]]><b>\r\n ");
}

TEST(TextSerializerTest, IgnorableWhitespaceCanBeDropped) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer, KestroDOMString(u"UTF-8"), true, false);
  formatter.startDocument();
  formatter.ignorableWhitespace(u"  \n", 3);
  text(formatter, u"x");
  formatter.endDocument();
  EXPECT_EQ(stream.bytes, "x");
  // The flag can change between events. The stream still holds the "x" from before, so the second
  // expectation is that "x" followed by the converted newline.
  formatter.setHandleIgnorableWhitespace(true);
  formatter.ignorableWhitespace(u"\n", 1);
  formatter.endDocument();
  EXPECT_EQ(stream.bytes, "x\r\n");
}

TEST(TextSerializerTest, EncodingsAndTheirFallback) {
  struct Case {
    const char16_t *given;
    const char16_t *expected;
    KestroDOMChar maxCharacter;
  };
  // An unknown name such as X-NO-SUCH-ENCODING falls back to UTF-8 and does not fail. The test
  // never sets an encoding on the stream itself, so the constructor must have passed the resolved
  // name on.
  for (const Case &c :
       {Case{u"", u"UTF-8", 0xFFFF}, Case{u"X-NO-SUCH-ENCODING", u"UTF-8", 0xFFFF},
        Case{u"ISO-8859-1", u"ISO-8859-1", 0xFF}, Case{u"US-ASCII", u"US-ASCII", 0x7F}}) {
    RecordingStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    FormatterToText formatter(writer, KestroDOMString(c.given));
    EXPECT_EQ(formatter.getEncoding(), KestroDOMString(c.expected)) << narrow(c.given);
    EXPECT_EQ(stream.getOutputEncoding(), KestroDOMString(c.expected)) << narrow(c.given);
    EXPECT_EQ(formatter.getMaxCharacter(), c.maxCharacter) << narrow(c.given);
    EXPECT_EQ(formatter.getOutputFormat(), FormatterListener::OUTPUT_METHOD_TEXT);
  }
}

TEST(TextSerializerTest, TextIsEncodedByTheStream) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer, KestroDOMString(u"ISO-8859-1"));
  formatter.startDocument();
  text(formatter, u"\u00e9t\u00e9");
  formatter.endDocument();
  // The hex escape ends at 't' because that is not a hex digit; a letter from a to f there would
  // be read as part of the number.
  EXPECT_EQ(stream.bytes, "\xE9t\xE9");
}

TEST(TextSerializerTest, ACharacterTheEncodingLacksIsAnErrorNotAQuestionMark) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer, KestroDOMString(u"ISO-8859-1"));
  formatter.startDocument();
  // Encoding may wait until the writer is flushed, so the exception may come from either call and
  // both stand inside the block. For the same reason the check below does not rely on "a" having
  // been written.
  EXPECT_THROW(
      {
        text(formatter, u"a\u4e2db");
        formatter.endDocument();
      },
      KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_EQ(stream.bytes.find('?'), std::string::npos);
}

TEST(TextSerializerTest, AStringWriterGetsCRLFAndASCIIMaximum) {
  KestroDOMString result;
  DOMStringPrintWriter writer(result);
  FormatterToText formatter(writer, KestroDOMString(u"UTF-8"));
  // Without a byte stream the maximum is 0x7F even though UTF-8 was named. It does not restrict
  // the text: U+4E2D still reaches the string unchanged.
  EXPECT_EQ(formatter.getMaxCharacter(), 0x7F);
  formatter.startDocument();
  text(formatter, u"a\nb\u4e2d");
  formatter.endDocument();
  EXPECT_EQ(std::u16string(result.c_str(), result.length()), u"a\r\nb\u4e2d");
}

TEST(TextSerializerTest, ConstructionWithoutEncodingOrWriter) {
  FormatterToText bare;
  EXPECT_EQ(bare.getWriter(), nullptr);
  EXPECT_EQ(bare.getMaxCharacter(), 0xFFFF);
  EXPECT_TRUE(bare.getEncoding().empty());
  EXPECT_TRUE(bare.getNormalizeLinefeed());
  EXPECT_TRUE(bare.getHandleIgnorableWhitespace());
  EXPECT_TRUE(bare.getDoctypeSystem().empty());
  EXPECT_EQ(bare.getIndent(), 0);
  bare.startDocument();
  bare.endDocument(); // no writer yet: nothing to flush

  RecordingStream stream(u"\n");
  KestroOutputStreamPrintWriter writer(stream);
  // The formatter keeps the address, as getWriter shows. writer is declared after bare and is
  // destroyed first, so the destructor of FormatterToText must not use its writer.
  bare.setWriter(&writer);
  EXPECT_EQ(bare.getWriter(), &writer);
  text(bare, u"x\ny");
  bare.endDocument();
  EXPECT_EQ(stream.bytes, "x\ny");

  FormatterToText noEncoding(writer, true, true);
  EXPECT_TRUE(noEncoding.getEncoding().empty());
  EXPECT_EQ(noEncoding.getMaxCharacter(), 0xFFFF);
}

// An encoding given as a literal must not quietly become the normalize-linefeed flag.
static_assert(!std::is_constructible_v<FormatterToText, Writer &, const char16_t *>);
// A pointer converts to bool by a standard conversion, which overload resolution prefers to a
// user-defined one to KestroDOMString. These two positive checks make sure that the intended
// constructors remain while the literal is refused.
static_assert(std::is_constructible_v<FormatterToText, Writer &, const KestroDOMString &>);
static_assert(std::is_constructible_v<FormatterToText, Writer &, bool, bool>);

TEST(TextSerializerTest, SetAndClearEncoding) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToText formatter(writer);
  formatter.setEncoding(KestroDOMString(u"ISO-8859-1"));
  EXPECT_EQ(formatter.getMaxCharacter(), 0xFF);
  EXPECT_EQ(stream.getOutputEncoding(), KestroDOMString(u"ISO-8859-1"));
  // Clearing the encoding also resets the maximum, here from 0xFF to 0xFFFF. A maximum set by hand
  // afterwards stands on its own, without an encoding.
  formatter.clearEncoding();
  EXPECT_TRUE(formatter.getEncoding().empty());
  EXPECT_EQ(formatter.getMaxCharacter(), 0xFFFF);
  formatter.setMaxCharacter(0x7F);
  EXPECT_EQ(formatter.getMaxCharacter(), 0x7F);
}

TEST(TextSerializerTest, AFailingDeviceIsAnError) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  std::unique_ptr<FormatterToText> formatter(FormatterToText::create(
      KestroMemMgrs::getDefault(), writer, KestroDOMString(u"UTF-8"), true, true));
  // Set after construction and before startDocument, which stands outside the EXPECT_THROW and so
  // must not write to the stream. The failure may surface while text is added or when endDocument
  // flushes.
  stream.failWrites = true;
  formatter->startDocument();
  EXPECT_THROW(
      {
        text(*formatter, u"some text");
        formatter->endDocument();
      },
      KestroOutputStream::KestroOutputStreamException);
}

} // namespace
} // namespace kestro
