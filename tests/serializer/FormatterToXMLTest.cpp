// The general XML serializer that the HTML serializer is built on, used on its own.
#include "kestro/serializer/FormatterToXML.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "tests/serializer/SerializerEventScript.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/SAXException.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

using namespace testing; // the event script: S, E, T, ..., play

// Constructor arguments and CDATA switches for xml(). The defaults give no declaration, no
// document type and no indentation, so a case sets only what it is about.
struct Options {
  std::u16string version;
  bool indent = false;
  int amount = 0;
  std::u16string encoding;
  std::u16string doctypeSystem;
  std::u16string doctypePublic;
  bool xmlDecl = false;
  std::u16string standalone;
  bool buffer = true;
  bool stripCData = false;
  bool escapeCData = false;
};

// Runs one event script through a new serializer and returns the bytes written, so no state passes
// from one case to the next. The stream is declared before the writer and the writer before the
// serializer, because each is used by the one after it and has to be destroyed later.
std::string xml(const std::vector<Ev> &events, const Options &o = Options()) {
  EventRecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToXML f(
      writer, KestroDOMString(o.version.c_str()), o.indent, o.amount,
      KestroDOMString(o.encoding.c_str()), KestroDOMString(),
      KestroDOMString(o.doctypeSystem.c_str()), KestroDOMString(o.doctypePublic.c_str()), o.xmlDecl,
      KestroDOMString(o.standalone.c_str()), FormatterListener::OUTPUT_METHOD_XML, o.buffer);
  f.setStripCData(o.stripCData);
  f.setEscapeCData(o.escapeCData);
  play(f, events);
  return stream.bytes;
}

struct Case {
  const char *what;
  std::vector<Ev> events;
  std::string expected;
  Options options = Options();
};

void runCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    EXPECT_EQ(xml(c.events, c.options), c.expected) << c.what;
  }
}

// Starts from the defaults and lets the callback change them. The parameter is a plain function
// pointer, so a lambda passed here must not capture anything.
Options opts(void (*set)(Options &)) {
  Options o;
  set(o);
  return o;
}

TEST(FormatterToXMLTest, Markup) {
  // In attribute values the double quote is escaped and the apostrophe kept. Instruction data gets
  // a space before it only when it does not start with one, and empty data gets none. The raw text
  // marker covers only the next text: the first is written as it is, the second is escaped again.
  runCases({
      {"empty element", {S(u"a"), E(u"a")}, "<a/>"},
      {"attributes and text",
       {S(u"a", {{u"x", u"1"}, {u"y", u"<\"&'>"}}), T(u"t"), E(u"a")},
       "<a x=\"1\" y=\"&lt;&quot;&amp;'&gt;\">t</a>"},
      {"comment, instruction, reference",
       {S(u"a"), C(u"c"), PI(u"p", u"d"), PI(u"q", u" e"), PI(u"r", u""), Ref(u"ent"), E(u"a")},
       "<a><!--c--><?p d?><?q e?><?r?>&ent;</a>"},
      {"XHTML public id puts a space before />",
       {S(u"br"), E(u"br")},
       "<!DOCTYPE br PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"s\">\n<br />",
       opts([](Options &o) {
         // The document type takes its name from the first start tag, here br, and a line break
         // follows it even without indentation.
         o.doctypePublic = u"-//W3C//DTD XHTML 1.0 Strict//EN";
         o.doctypeSystem = u"s";
       })},
      {"system id alone",
       {S(u"d"), S(u"e"), E(u"e"), E(u"d")},
       "<!DOCTYPE d SYSTEM \"sys\">\n<d><e/></d>",
       opts([](Options &o) { o.doctypeSystem = u"sys"; })},
      {"raw text marker", {S(u"a"), Marker(), T(u"<b/>"), T(u"<"), E(u"a")}, "<a><b/>&lt;</a>"},
      {"charactersRaw", {S(u"a"), Raw(u"<&>"), E(u"a")}, "<a><&></a>"},
  });
}

TEST(FormatterToXMLTest, XMLDeclaration) {
  runCases({
      {"empty encoding is declared as UTF-8, never as empty",
       {S(u"a"), E(u"a")},
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
       opts([](Options &o) { o.xmlDecl = true; })},
      {"version and standalone",
       {S(u"a"), E(u"a")},
       "<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a/>\n",
       opts([](Options &o) {
         o.xmlDecl = true;
         o.version = u"1.1";
         o.standalone = u"yes";
         // With an amount of 0 this adds line breaks, after the declaration and after the root,
         // but no leading spaces.
         o.indent = true;
       })},
      {"forced on for other encodings",
       {S(u"a"), E(u"a")},
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       opts([](Options &o) { o.encoding = u"ISO-8859-1"; })},
      {"unsupported encoding falls back to UTF-8",
       {S(u"a"), E(u"a")},
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
       opts([](Options &o) {
         // The declaration has to name the encoding in use, not the one asked for, or a reader
         // would decode the bytes by the wrong name.
         o.xmlDecl = true;
         o.encoding = u"X-NO-SUCH-ENCODING";
       })},
  });
}

TEST(FormatterToXMLTest, TextEscaping) {
  // A literal CR would be read back as LF, and a literal tab or line end in an attribute as a
  // space, so these become references. A surrogate pair gives one reference to the whole code
  // point: D83D DE00 is U+1F600, written as 128512. In ISO-8859-1, U+00E9 fits in the byte E9,
  // while U+4E2D needs the reference 20013.
  runCases({
      {"markup characters", {S(u"a"), T(u"<&>\"'"), E(u"a")}, "<a>&lt;&amp;&gt;\"'</a>"},
      {"CR as a reference, tab as it is", {S(u"a"), T(u"x\ry\tz"), E(u"a")}, "<a>x&#13;y\tz</a>"},
      {"LF is the newline string", {S(u"a"), T(u"x\ny"), E(u"a")}, "<a>x\ny</a>"},
      {"C1 controls as references", {S(u"a"), T(u"\u0085"), E(u"a")}, "<a>&#133;</a>"},
      {"non-ASCII kept in UTF-8",
       {S(u"a"), T(u"\u00e9\u4e2d\U0001F600"), E(u"a")},
       narrow(u"<a>\u00e9\u4e2d\U0001F600</a>")},
      {"attribute line ends and tab",
       {S(u"a", {{u"v", u"\t\n\r"}}), E(u"a")},
       "<a v=\"&#9;&#10;&#13;\"/>"},
      {"ISO-8859-1 lacks CJK and the pair",
       {S(u"a", {{u"v", u"\u4e2d"}}), T(u"\u00e9\u4e2d\U0001F600"), E(u"a")},
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"&#20013;\">\xE9&#20013;&#128512;</a>",
       opts([](Options &o) { o.encoding = u"ISO-8859-1"; })},
      {"XML 1.1 writes restricted controls as references",
       {S(u"a"), T(u"\u0001"), E(u"a")},
       "<a>&#1;</a>",
       opts([](Options &o) { o.version = u"1.1"; })},
  });
}

TEST(FormatterToXMLTest, CDataSections) {
  const Options latin1 = opts([](Options &o) { o.encoding = u"ISO-8859-1"; });
  const std::string decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  // The end marker is split after its two brackets, so they end one section and the ">" starts the
  // next. References are not recognized inside CDATA, so a character the encoding lacks is written
  // outside the sections; at the start or end no empty section is left. Stripped content is not
  // escaped, but its CR LF comes out as one LF.
  runCases({
      {"plain", {S(u"a"), CD(u"<&>"), E(u"a")}, "<a><![CDATA[<&>]]></a>"},
      {"end marker split",
       {S(u"a"), CD(u"x]]>y"), E(u"a")},
       "<a><![CDATA[x]]]]><![CDATA[>y]]></a>"},
      {"a lacking character closes the section around its reference",
       {S(u"a"), CD(u"x\u4e2dy"), E(u"a")},
       decl + "<a><![CDATA[x]]>&#20013;<![CDATA[y]]></a>",
       latin1},
      {"at the start and end",
       {S(u"a"), CD(u"\u4e2dx\U0001F600"), E(u"a")},
       decl + "<a>&#20013;<![CDATA[x]]>&#128512;</a>",
       latin1},
      {"stripped: markers dropped, content as it is",
       {S(u"a"), CD(u"<x\r\ny>"), E(u"a")},
       "<a><x\ny></a>",
       opts([](Options &o) { o.stripCData = true; })},
      {"escaped", {S(u"a"), CD(u"<x>"), E(u"a")}, "<a>&lt;x&gt;</a>", opts([](Options &o) {
         o.escapeCData = true;
       })},
      {"raw marker before CDATA", {S(u"a"), Marker(), CD(u"<x>"), E(u"a")}, "<a><x></a>"},
  });
}

TEST(FormatterToXMLTest, Indentation) {
  // Each level adds the amount: with 2, the element at depth 2 gets four spaces. Text holds back
  // the break only for the tag right after it, so the end tag in the second case is on a new line
  // again.
  runCases({
      {"children on their own lines",
       {S(u"a"), S(u"b"), S(u"c"), E(u"c"), E(u"b"), C(u"x"), E(u"a")},
       "<a>\n  <b>\n    <c/>\n  </b>\n  <!--x-->\n</a>\n",
       opts([](Options &o) {
         o.indent = true;
         o.amount = 2;
       })},
      {"text keeps the next start tag on its line",
       {S(u"a"), T(u"t"), S(u"b"), E(u"b"), E(u"a")},
       "<a>t<b/>\n</a>\n",
       opts([](Options &o) {
         o.indent = true;
         o.amount = 2;
       })},
  });
}

TEST(FormatterToXMLTest, CharactersThatCannotBeWrittenAreErrors) {
  struct Bad {
    const char *what;
    std::vector<Ev> events;
    const char *message;
  };
  // Messages give code units in hexadecimal without leading zeros, so "b" after DBFF shows as 62.
  // The literal holding that pair is in two pieces because b is a hexadecimal digit and would be
  // read as part of the escape.
  const std::vector<Bad> cases = {
      {"lone high surrogate at the end",
       {S(u"a"), T(std::u16string(1, u'\xD800')), E(u"a")},
       "Invalid UTF-16 high surrogate detected: D800."},
      {"broken pair",
       {S(u"a"),
        T(std::u16string(u"\xDBFF"
                         u"b",
                         2)),
        E(u"a")},
       "Invalid UTF-16 surrogate pair detected: DBFF:62."},
      {"broken pair in an attribute",
       {S(u"a", {{u"v", std::u16string(u"\xD800\xD800", 2)}}), E(u"a")},
       "Invalid UTF-16 surrogate pair detected: D800:D800."},
      {"lone low surrogate",
       {S(u"a"), T(std::u16string(1, u'\xDC00')), E(u"a")},
       "'DC00' is an invalid Unicode scalar value."},
      {"XML 1.0 control character",
       {S(u"a"), T(u"\u0001"), E(u"a")},
       "'1' is an invalid Unicode scalar value."},
      {"control in an attribute",
       {S(u"a", {{u"v", u"\u001F"}}), E(u"a")},
       "'1F' is an invalid Unicode scalar value."},
      {"NUL",
       {S(u"a"), T(std::u16string(1, u'\0')), E(u"a")},
       "'0' is an invalid Unicode scalar value."},
      {"noncharacter",
       {S(u"a"), T(u"\uFFFE"), E(u"a")},
       "'FFFE' is an invalid Unicode scalar value."},
      {"high surrogate ending a CDATA run",
       {S(u"a"), CD(std::u16string(1, u'\xD800')), E(u"a")},
       "Invalid UTF-16 high surrogate detected: D800."},
  };
  for (const Bad &c : cases) {
    try {
      xml(c.events);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const tovra::SAXException &e) {
      EXPECT_EQ(narrow(e.getMessage()), c.message) << c.what;
    }
  }
  const Options latin1 = opts([](Options &o) { o.encoding = u"ISO-8859-1"; });
  // Comments, instructions and names cannot hold character references, so a character the encoding
  // lacks has to be an error there. In text and attribute values the same U+4E2D becomes a
  // reference instead.
  EXPECT_THROW(xml({S(u"a"), C(u"\u4e2d"), E(u"a")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_THROW(xml({S(u"a"), PI(u"p", u"\u4e2d"), E(u"a")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_THROW(xml({S(u"\u4e2d"), E(u"\u4e2d")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_THROW(xml({S(u"a", {{u"\u4e2d", u"v"}}), E(u"a")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
}

TEST(FormatterToXMLTest, UnbufferedOutputIsTheSame) {
  const std::vector<Ev> events{S(u"a", {{u"v", u"<"}}), T(u"x&"), CD(u"]]>"), C(u"c"), E(u"a")};
  const Options unbuffered = opts([](Options &o) { o.buffer = false; });
  EXPECT_EQ(xml(events, unbuffered), xml(events));
  // Comparing the two runs alone would pass if both were wrong in the same way, so the exact text
  // is checked as well.
  EXPECT_EQ(xml(events), "<a v=\"&lt;\">x&amp;<![CDATA[]]]]><![CDATA[>]]><!--c--></a>");
}

TEST(FormatterToXMLTest, LongTextCrossesTheBuffer) {
  std::u16string big(1500, u'x');
  // The "<" at index 700 leaves 700 characters before it and 799 after, 1500 in all. A character
  // lost or written twice when a buffer is emptied would change these counts.
  big[700] = u'<';
  std::string expected = "<a>" + std::string(700, 'x') + "&lt;" + std::string(799, 'x') + "</a>";
  EXPECT_EQ(xml({S(u"a"), T(big), E(u"a")}), expected);
}

TEST(FormatterToXMLTest, CreateAndAccessors) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  std::unique_ptr<FormatterToXML> f(
      FormatterToXML::create(KestroMemMgrs::getDefault(), writer, KestroDOMString(u"1.0"), true, 4,
                             KestroDOMString(), KestroDOMString(u"text/xml"), KestroDOMString(u"s"),
                             KestroDOMString(u"p"), false, KestroDOMString()));
  EXPECT_EQ(f->getEncoding(), KestroDOMString(u"UTF-8"));
  EXPECT_EQ(f->getVersion(), KestroDOMString(u"1.0"));
  EXPECT_EQ(f->getMediaType(), KestroDOMString(u"text/xml"));
  EXPECT_EQ(f->getIndent(), 4);
  EXPECT_TRUE(f->getDoIndent());
  EXPECT_FALSE(f->getShouldWriteXMLHeader());
  EXPECT_EQ(f->getWriter(), &writer);
  EXPECT_EQ(f->getOutputFormat(), FormatterListener::OUTPUT_METHOD_XML);
  // Takes effect for the events still to come: the child is indented by one space, not by the four
  // given at creation.
  f->setIndent(1);
  play(*f, {S(u"r"), S(u"c"), E(u"c"), E(u"r")});
  // Lines end in CR LF here, while the cases written to a byte stream expect LF alone.
  EXPECT_EQ(std::u16string(text.c_str(), text.length()),
            u"<!DOCTYPE r PUBLIC \"p\" \"s\">\r\n<r>\r\n <c/>\r\n</r>\r\n");
}

} // namespace
} // namespace kestro
