// The HTML serializer: result events in, exact bytes out.
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/KestroFileOutputStream.hpp"
#include "kestro/serializer/KestroHTMLElementsProperties.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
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
using Props = KestroHTMLElementsProperties;

// --- harness ----------------------------------------------------------------------------

using namespace testing; // the event script: S, E, T, ..., play

using Attributes = EventAttributes;
using RecordingStream = EventRecordingStream;

// Only what differs between cases is held here; html() hands the rest to the formatter as empty
// strings. An empty encoding gives UTF-8 output, as the META cases show.
struct Options {
  std::u16string encoding;
  bool indent = false;
  int amount = 0;
  bool escapeURLs = true;
  bool omitMeta = false;
  std::u16string doctypeSystem;
  std::u16string doctypePublic;
  // Goes to the recording stream, not to the formatter. The pointer is not owned, so it must
  // outlive the Options; the string literals used in these tests do.
  const KestroDOMChar *newline = u"\n";
};

// Builds a new stream, writer and formatter for one run, so no state passes from case to case. An
// exception thrown while the events play leaves this function, which the EXPECT_THROW tests rely
// on.
std::string html(const std::vector<Ev> &events, const Options &o = Options()) {
  RecordingStream stream(o.newline);
  KestroOutputStreamPrintWriter writer(stream);
  // The constructor takes the system identifier before the public one, the reverse of their order
  // in the DOCTYPE line. Both have the same type, so swapping them would still compile.
  FormatterToHTML formatter(writer, KestroDOMString(o.encoding.c_str()), KestroDOMString(),
                            KestroDOMString(o.doctypeSystem.c_str()),
                            KestroDOMString(o.doctypePublic.c_str()), o.indent, o.amount,
                            o.escapeURLs, o.omitMeta);
  play(formatter, events);
  // The bytes are copied while the formatter and writer still exist, so anything written only by
  // their destructors would be missing from the result. The events must have brought all output to
  // the stream by now.
  return stream.bytes;
}

// For expected output holding characters beyond ASCII that are written as they are. It suits the
// cases with UTF-8 output; the ISO-8859-1 case spells out its byte as \xE9 instead.
std::string u8(const std::u16string &s) { return narrow(s); }

// Options come last and have a default, so a row may stop after the expected bytes.
struct Case {
  const char *what;
  std::vector<Ev> events;
  std::string expected;
  Options options = Options();
};

void runCases(const std::vector<Case> &cases) {
  // A mismatch is reported under the row's own label and the loop goes on. An exception ends the
  // whole test, so rows that should throw do not belong here.
  for (const Case &c : cases) {
    EXPECT_EQ(html(c.events, c.options), c.expected) << c.what;
  }
}

Options withEncoding(const char16_t *encoding) {
  Options o;
  o.encoding = encoding;
  return o;
}

// With escaping off, a URI attribute keeps its non-ASCII characters where the encoding has them,
// instead of turning them into %XX bytes.
Options noURLEscaping() {
  Options o;
  o.escapeURLs = false;
  return o;
}

// Both fields are needed: an amount without the indent flag adds no line breaks, as
// CreateBuildsFromTheManager shows with false and 3.
Options indented(int amount) {
  Options o;
  o.indent = true;
  o.amount = amount;
  return o;
}

// --- the element table ------------------------------------------------------------------

TEST(HtmlElementsPropertiesTest, FindsElementsWithoutRegardToCase) {
  const Props::ElementProperties br = Props::find(u"br");
  EXPECT_TRUE(br.is(Props::eEMPTY));
  EXPECT_TRUE(br.is(Props::eBLOCK));
  // The name comes back in the table's upper case, not in the spelling that was asked for. The
  // serializer must therefore write the name from the event, as ElementsFollowTheTable expects.
  EXPECT_EQ(std::u16string(br.getName()), u"BR");
  EXPECT_EQ(std::u16string(Props::find(u"bLoCkQuOtE").getName()), u"BLOCKQUOTE");
  EXPECT_TRUE(Props::find(u"Script").is(Props::eRAW | Props::eSCRIPTELEM));
  EXPECT_TRUE(Props::find(u"style").is(Props::eSTYLEELEM));
  // SCRIPT and STYLE need separate flags because their line feeds are treated differently:
  // translated in STYLE, left alone in SCRIPT.
  EXPECT_FALSE(Props::find(u"style").is(Props::eSCRIPTELEM));
  EXPECT_TRUE(Props::find(u"HEAD").is(Props::eHEADELEM));
  EXPECT_FALSE(Props::find(u"SPAN").is(Props::eBLOCK));
  EXPECT_FALSE(Props::find(u"TD").is(~0u));
}

TEST(HtmlElementsPropertiesTest, EveryNameInTheTableIsFoundAtItsOwnEntry) {
  for (int i = 0; i < Props::eElementCount; ++i) {
    const Props::InternalElementProperties &entry = Props::s_elementProperties[i];
    // Unlike the checks above, this one does not wrap the names in std::u16string, so it compares
    // addresses rather than text. Finding another entry that merely has an equal name would not
    // do.
    EXPECT_EQ(Props::find(entry.m_name).getName(), entry.m_name) << narrow(entry.m_name);
  }
  EXPECT_EQ(std::u16string(Props::s_lastProperties.m_name), u"BLOCKQUOTE");
}

TEST(HtmlElementsPropertiesTest, UnknownNamesAreBlockElementsWithoutAttributes) {
  // The names probe the edges of the lookup: an empty name, a single letter, a character beyond
  // ASCII, and BLOCKQUOTES, which has the known name BLOCKQUOTE as its beginning and must still
  // not match it.
  for (const char16_t *name : {u"x", u"", u"BLOCKQUOTES", u"custom-element", u"h7", u"\u00e9"}) {
    const Props::ElementProperties p = Props::find(name);
    EXPECT_TRUE(p.is(Props::eBLOCK)) << narrow(name);
    EXPECT_FALSE(p.is(Props::eEMPTY | Props::eRAW)) << narrow(name);
    EXPECT_FALSE(p.isAttribute(u"href", Props::eATTR_URL | Props::eATTR_EMPTY)) << narrow(name);
  }
}

// A flag holds for a pair of element and attribute. The name checked counts as boolean on INPUT
// but not on P, and href is a URI on A but not on IMG. Both names match in any case of letters.
TEST(HtmlElementsPropertiesTest, AttributeFlagsBelongToTheirElement) {
  EXPECT_TRUE(Props::find(u"a").isAttribute(u"href", Props::eATTR_URL));
  EXPECT_TRUE(Props::find(u"INPUT").isAttribute(u"Checked", Props::eATTR_EMPTY));
  EXPECT_FALSE(Props::find(u"INPUT").isAttribute(u"checked", Props::eATTR_URL));
  EXPECT_TRUE(Props::find(u"object").isAttribute(u"codebase", Props::eATTR_URL));
  EXPECT_TRUE(Props::find(u"script").isAttribute(u"defer", Props::eATTR_EMPTY));
  EXPECT_FALSE(Props::find(u"P").isAttribute(u"checked", Props::eATTR_EMPTY));
  EXPECT_FALSE(Props::find(u"IMG").isAttribute(u"href", Props::eATTR_URL));
  EXPECT_FALSE(Props::find(u"IMG").isAttribute(u"", Props::eATTR_URL | Props::eATTR_EMPTY));
}

TEST(HtmlEntitiesTest, TableIsSortedAndCoversLatin1) {
  // An exact count, so adding or removing an entity means changing this number. The loop further
  // down accounts for 96 entries, 0xA0 to 0xFF, which leaves 99 for other characters.
  ASSERT_EQ(FormatterToHTML::s_entityCount, 195u);
  for (std::size_t i = 1; i < FormatterToHTML::s_entityCount; ++i) {
    // Strictly less, so a character listed twice fails just like one out of order.
    EXPECT_LT(FormatterToHTML::s_entities[i - 1].m_char, FormatterToHTML::s_entities[i].m_char);
  }
  for (unsigned int c = 0xA0; c <= 0xFF; ++c) {
    EXPECT_NE(FormatterToHTML::findEntity(static_cast<KestroDOMChar>(c)), nullptr) << c;
  }
  EXPECT_EQ(FormatterToHTML::findEntity(0x3B1), nullptr); // alpha is left out
  // The ampersand has no entry, although text and attributes write it as &amp;. That escape must
  // be made apart from this lookup.
  EXPECT_EQ(FormatterToHTML::findEntity(u'&'), nullptr);
  const FormatterToHTML::Entity *diams = FormatterToHTML::findEntity(0x2666);
  // An assertion that stops the test, because the next line reads through the pointer.
  ASSERT_NE(diams, nullptr);
  EXPECT_EQ(std::u16string(diams->m_string), u"diams");
  // Compares addresses: the lookup must return the very entry s_lastEntity points to. An entity
  // added behind diams would have to move that pointer.
  EXPECT_EQ(diams, FormatterToHTML::s_lastEntity);
}

// --- elements and attributes ------------------------------------------------------------

TEST(HtmlSerializerTest, ElementsFollowTheTable) {
  // The table alone decides about the end tag, not the content: BR stays without one even after
  // receiving text, while an empty P or an unknown foo gets one. Names keep the case they arrive
  // in.
  runCases({
      {"empty BR as named", {S(u"BR"), E(u"BR")}, "<BR>"},
      {"empty br as named", {S(u"br"), E(u"br")}, "<br>"},
      {"p without content gets an end tag", {S(u"p"), E(u"p")}, "<p></p>"},
      {"unknown element", {S(u"foo"), E(u"foo")}, "<foo></foo>"},
      {"nested", {S(u"P"), T(u"a"), S(u"BR"), E(u"BR"), T(u"b"), E(u"P")}, "<P>a<BR>b</P>"},
      {"IMG with attributes and no end tag",
       {S(u"IMG", {{u"src", u"x.png"}, {u"alt", u"x"}}), E(u"IMG")},
       "<IMG src=\"x.png\" alt=\"x\">"},
      {"empty element given content keeps no end tag", {S(u"BR"), T(u"x"), E(u"BR")}, "<BR>x"},
      {"entity reference", {S(u"P"), Ref(u"nbsp"), E(u"P")}, "<P>&nbsp;</P>"},
      {"comment", {S(u"P"), C(u" a < b "), E(u"P")}, "<P><!-- a < b --></P>"},
  });
}

TEST(HtmlSerializerTest, BooleanAttributesAreMinimised) {
  // The value is dropped when it is empty or equals the attribute's name in any case of letters,
  // and the table marks the attribute as boolean for that element. So CHECKED="Checked" on INPUT
  // shrinks to CHECKED, but checked="no" stays, and so does checked="checked" on P.
  runCases({
      {"checked=checked",
       {S(u"INPUT", {{u"checked", u"checked"}}), E(u"INPUT")},
       "<INPUT checked>"},
      {"checked empty", {S(u"input", {{u"checked", u""}}), E(u"input")}, "<input checked>"},
      {"value in another case",
       {S(u"INPUT", {{u"CHECKED", u"Checked"}}), E(u"INPUT")},
       "<INPUT CHECKED>"},
      {"other value kept",
       {S(u"INPUT", {{u"checked", u"no"}}), E(u"INPUT")},
       "<INPUT checked=\"no\">"},
      {"boolean only on its element",
       {S(u"P", {{u"checked", u"checked"}}), E(u"P")},
       "<P checked=\"checked\"></P>"},
      {"several",
       {S(u"OPTION", {{u"selected", u"selected"}, {u"value", u"1"}, {u"disabled", u""}}),
        E(u"OPTION")},
       "<OPTION selected value=\"1\" disabled></OPTION>"},
  });
}

TEST(HtmlSerializerTest, URIAttributesAreEscaped) {
  // Characters beyond ASCII become the %XX form of their UTF-8 bytes: U+00FC gives C3 and BC, and
  // the pair for U+1F600 is joined first and gives the four bytes F0 9F 98 80. A space stays, a
  // quote becomes %22, and an ampersand gets the markup escape &amp; rather than a percent form.
  // The last row shows that without URL escaping U+00FC is written as it is, not as &uuml;.
  runCases({
      {"space kept, non-ASCII as UTF-8 bytes",
       {S(u"A", {{u"href", u"a b/\u00fc"}}), E(u"A")},
       "<A href=\"a b/%C3%BC\"></A>"},
      {"quote and ampersand",
       {S(u"a", {{u"HREF", u"x?a=\"1\"&b=2"}}), E(u"a")},
       "<a HREF=\"x?a=%221%22&amp;b=2\"></a>"},
      {"control characters and three-byte forms",
       {S(u"IMG", {{u"src", u"\t\u20ac"}}), E(u"IMG")},
       "<IMG src=\"%09%E2%82%AC\">"},
      {"a pair is one four-byte character",
       {S(u"A", {{u"href", u"\U0001F600"}}), E(u"A")},
       "<A href=\"%F0%9F%98%80\"></A>"},
      {"other attributes are not URIs",
       {S(u"A", {{u"title", u"a b/\u00fc"}}), E(u"A")},
       "<A title=\"a b/&uuml;\"></A>"},
      {"without URL escaping",
       {S(u"A", {{u"href", u"a b/\u00fc\"&"}}), E(u"A")},
       u8(u"<A href=\"a b/\u00fc&quot;&amp;\"></A>"),
       noURLEscaping()},
  });
  // US-ASCII has neither character, so both fall back to decimal references: 0xFC is 252 and
  // 0x1F600 is 128512.
  Options ascii = noURLEscaping();
  ascii.encoding = u"US-ASCII";
  EXPECT_EQ(html({S(u"A", {{u"href", u"\u00fc\U0001F600"}}), E(u"A")}, ascii),
            "<A href=\"&#252;&#128512;\"></A>");
}

TEST(HtmlSerializerTest, BrokenSurrogatesInAURIAreErrors) {
  // URL escaping is on by default, so the value has to be turned into UTF-8 bytes, and half a pair
  // has none. Here the value ends right after the high surrogate.
  EXPECT_THROW(html({S(u"A", {{u"href", std::u16string(1, u'\xD800')}}), E(u"A")}),
               tovra::SAXException);
  // Here a unit follows the high surrogate, but it is not a low one.
  EXPECT_THROW(html({S(u"A", {{u"href", std::u16string(u"\xD800x", 2)}}), E(u"A")}),
               tovra::SAXException);
}

TEST(HtmlSerializerTest, AttributeValuesAreEscaped) {
  // An ampersand is kept only where an opening brace follows, so in &{x};& the first stays and the
  // last becomes &amp;. Angle brackets are left alone, unlike in text. Above 0xFF a character with
  // no name becomes a number even though UTF-8 could hold it: U+0101 gives &#257;, where text
  // would write the character itself.
  runCases({
      {"quote, ampersand, named",
       {S(u"P", {{u"title", u"\"&\u00e9\u00a0"}}), E(u"P")},
       "<P title=\"&quot;&amp;&eacute;&nbsp;\"></P>"},
      {"< > and tab as they are",
       {S(u"P", {{u"title", u"<b>\t"}}), E(u"P")},
       "<P title=\"<b>\t\"></P>"},
      {"line ends as references",
       {S(u"P", {{u"title", u"a\nb\rc"}}), E(u"P")},
       "<P title=\"a&#10;b&#13;c\"></P>"},
      {"script entity kept",
       {S(u"P", {{u"title", u"&{x};&"}}), E(u"P")},
       "<P title=\"&{x};&amp;\"></P>"},
      {"above 0xFF without a name",
       {S(u"P", {{u"title", u"\u0101"}}), E(u"P")},
       "<P title=\"&#257;\"></P>"},
      {"above 0xFF with a name",
       {S(u"P", {{u"title", u"\u2014"}}), E(u"P")},
       "<P title=\"&mdash;\"></P>"},
      {"a pair as one reference",
       {S(u"P", {{u"title", u"\U0001F600"}}), E(u"P")},
       "<P title=\"&#128512;\"></P>"},
  });
}

// --- text -------------------------------------------------------------------------------

TEST(HtmlSerializerTest, TextIsEscapedWithNames) {
  // A name is preferred where the table has one; U+0101 and U+4E2D have none and are written
  // directly, since UTF-8 can hold them. A surrogate pair becomes one number: D83D DE00 is 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600, or 128512. Unlike in attributes, > is escaped here and
  // quotes are not.
  runCases({
      {"Latin-1 and markup",
       {S(u"P"), T(u"\u00e9 < & \u00fc"), E(u"P")},
       "<P>&eacute; &lt; &amp; &uuml;</P>"},
      {"named above 0xFF", {S(u"P"), T(u"\u2014\u20ac"), E(u"P")}, "<P>&mdash;&euro;</P>"},
      {"unnamed above 0xFF as it is",
       {S(u"P"), T(u"\u0101\u4e2d"), E(u"P")},
       u8(u"<P>\u0101\u4e2d</P>")},
      {"quotes and > are plain text", {S(u"P"), T(u"\"'>"), E(u"P")}, "<P>\"'&gt;</P>"},
      {"carriage return as a reference", {S(u"P"), T(u"a\rb"), E(u"P")}, "<P>a&#13;b</P>"},
      {"a pair as one reference", {S(u"P"), T(u"\U0001F600"), E(u"P")}, "<P>&#128512;</P>"},
      {"raw text is not escaped", {S(u"P"), Raw(u"<b>&amp;</b>"), E(u"P")}, "<P><b>&amp;</b></P>"},
      {"ignorable white space is text", {S(u"P"), WS(u" <"), E(u"P")}, "<P> &lt;</P>"},
  });
  // A line feed in text is written as the stream's newline. The default newline is a line feed
  // itself, so only another one can show the translation.
  EXPECT_EQ(html({S(u"P"), T(u"a\nb"), E(u"P")},
                 [] {
                   Options o;
                   o.newline = u"\r\n";
                   return o;
                 }()),
            "<P>a\r\nb</P>");
}

TEST(HtmlSerializerTest, RawTextMarkerCountsOnlyForTheLibrarysOwnMarker) {
  // The marker is used up by the next text event: <b> passes through, the <i> after it is escaped.
  // An instruction with the same target and data is written out and changes nothing, so those
  // strings alone must not identify the marker. Before a CDATA event it also suppresses the
  // section delimiters.
  runCases({
      {"marker makes the next text raw",
       {S(u"P"), Marker(), T(u"<b>"), T(u"<i>"), E(u"P")},
       "<P><b>&lt;i&gt;</P>"},
      {"same text from elsewhere is an instruction",
       {S(u"P"), PI(u"Kestro", u"raw"), T(u"<b>"), E(u"P")},
       "<P><?Kestro raw>&lt;b&gt;</P>"},
      {"marker before a CDATA event", {S(u"P"), Marker(), CD(u"<b>"), E(u"P")}, "<P><b></P>"},
  });
}

TEST(HtmlSerializerTest, ScriptAndStyleContent) {
  // With the default newline, translated and untranslated line feeds would look the same; CRLF
  // tells STYLE and SCRIPT apart.
  Options crlf;
  crlf.newline = u"\r\n";
  // Raw output covers elements nested in the script and must end with its end tag, for text and
  // for CDATA alike. The last row closes a STYLE that never received text, so the reset must not
  // depend on content having been written.
  runCases({
      {"script unchanged",
       {S(u"SCRIPT"), T(u"if (a < b && c) x = \"\u00e9\";"), E(u"SCRIPT")},
       u8(u"<SCRIPT>if (a < b && c) x = \"\u00e9\";</SCRIPT>")},
      {"inside an element within a script",
       {S(u"script"), S(u"x"), T(u"a<b"), E(u"x"), E(u"script")},
       "<script><x>a<b</x></script>"},
      {"style has line ends translated only",
       {S(u"STYLE"), T(u"a > b\n{&}"), E(u"STYLE")},
       "<STYLE>a > b\r\n{&}</STYLE>",
       crlf},
      {"script line feeds are not translated",
       {S(u"SCRIPT"), T(u"a\nb"), E(u"SCRIPT")},
       "<SCRIPT>a\nb</SCRIPT>",
       crlf},
      {"text after the script is escaped again",
       {S(u"DIV"), S(u"SCRIPT"), T(u"<"), E(u"SCRIPT"), T(u"<"), E(u"DIV")},
       "<DIV><SCRIPT><</SCRIPT>&lt;</DIV>"},
      {"CDATA in a script has no markers",
       {S(u"SCRIPT"), CD(u"a<b"), E(u"SCRIPT")},
       "<SCRIPT>a<b</SCRIPT>"},
      {"CDATA after a script is a section again",
       {S(u"DIV"), S(u"SCRIPT"), T(u"x"), E(u"SCRIPT"), S(u"P"), CD(u"x<y"), E(u"P"), E(u"DIV")},
       "<DIV><SCRIPT>x</SCRIPT><P><![CDATA[x<y]]></P></DIV>"},
      {"CDATA after a style is a section again",
       {S(u"STYLE"), E(u"STYLE"), S(u"P"), CD(u"x"), E(u"P")},
       "<STYLE></STYLE><P><![CDATA[x]]></P>"},
  });
}

TEST(HtmlSerializerTest, CDataOutsideScriptIsASection) {
  // The characters ]]> would end a section early, so they are split over two: the first section
  // ends with ]] and its own end marker, and a second one opens before the >.
  runCases({
      {"plain", {S(u"P"), CD(u"a<b&"), E(u"P")}, "<P><![CDATA[a<b&]]></P>"},
      {"split end marker",
       {S(u"P"), CD(u"a]]>b"), E(u"P")},
       "<P><![CDATA[a]]]]><![CDATA[>b]]></P>"},
  });
  // A character the encoding lacks cannot sit in a section: the section closes around it.
  EXPECT_EQ(html({S(u"P"), CD(u"a\u4e2db"), E(u"P")}, withEncoding(u"ISO-8859-1")),
            "<P><![CDATA[a]]>&#20013;<![CDATA[b]]></P>");
  // With nothing on either side of the lacking character, no empty section is written around it.
  EXPECT_EQ(html({S(u"P"), CD(u"\u4e2d"), E(u"P")}, withEncoding(u"ISO-8859-1")),
            "<P>&#20013;</P>");
}

TEST(HtmlSerializerTest, HeadGetsTheMetaElement) {
  Options omit;
  omit.omitMeta = true;
  // The META comes straight after the HEAD start tag, ahead of any content, and in upper case even
  // under a lower case head. Its charset is the encoding actually used, so an unsupported name is
  // reported as UTF-8.
  runCases({
      {"META after HEAD",
       {S(u"HTML"), S(u"HEAD"), S(u"TITLE"), T(u"t"), E(u"TITLE"), E(u"HEAD"), E(u"HTML")},
       "<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
       "<TITLE>t</TITLE></HEAD></HTML>"},
      {"lower case head",
       {S(u"head"), E(u"head")},
       "<head><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"},
      {"omitted", {S(u"HEAD"), E(u"HEAD")}, "<HEAD></HEAD>", omit},
      {"names the encoding",
       {S(u"HEAD"), E(u"HEAD")},
       "<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></HEAD>",
       withEncoding(u"ISO-8859-1")},
      {"an unsupported encoding becomes UTF-8",
       {S(u"HEAD"), E(u"HEAD")},
       "<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></HEAD>",
       withEncoding(u"X-NO-SUCH-ENCODING")},
  });
}

TEST(HtmlSerializerTest, DocumentTypeLine) {
  // Takes the public identifier first, as the DOCTYPE line does, while the formatter's constructor
  // takes the system one first.
  auto doctype = [](const char16_t *pub, const char16_t *sys) {
    Options o;
    o.doctypePublic = pub;
    o.doctypeSystem = sys;
    return o;
  };
  // Either identifier is enough to get the line, and without both there is none. The newline after
  // it is written even though indentation is off.
  runCases({
      {"public and system",
       {S(u"HTML"), E(u"HTML")},
       "<!DOCTYPE HTML PUBLIC \"pub\" \"sys\">\n<HTML></HTML>",
       doctype(u"pub", u"sys")},
      {"public only",
       {S(u"HTML"), E(u"HTML")},
       "<!DOCTYPE HTML PUBLIC \"pub\">\n<HTML></HTML>",
       doctype(u"pub", u"")},
      {"system only",
       {S(u"HTML"), E(u"HTML")},
       "<!DOCTYPE HTML SYSTEM \"sys\">\n<HTML></HTML>",
       doctype(u"", u"sys")},
      {"neither", {S(u"HTML"), E(u"HTML")}, "<HTML></HTML>", doctype(u"", u"")},
  });
}

TEST(HtmlSerializerTest, ProcessingInstructionsEndWithoutQuestionMark) {
  // A space goes between target and data only if there are data and they do not begin with white
  // space themselves. The data are not escaped.
  runCases({
      {"at top level a newline follows",
       {PI(u"target", u"data"), S(u"P"), E(u"P")},
       "<?target data>\n<P></P>"},
      {"inside an element",
       {S(u"P"), PI(u"php", u"echo '<b>' & 1"), E(u"P")},
       "<P><?php echo '<b>' & 1></P>"},
      {"data beginning with white space", {S(u"P"), PI(u"x", u" y"), E(u"P")}, "<P><?x y></P>"},
      {"no data", {S(u"P"), PI(u"x", u""), E(u"P")}, "<P><?x></P>"},
  });
}

// Knows the single prefix html; a null result for other prefixes leaves their elements to the HTML
// rules.
class MapResolver : public PrefixResolver {
public:
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    if (KestroDOMString::equals(prefix, u"html")) {
      // Points into this object, so the result is valid only as long as the resolver lives.
      return &m_uri;
    }
    return nullptr;
  }
  const KestroDOMString &getURI() const override { return m_base; }

private:
  KestroDOMString m_uri{u"http://www.w3.org/1999/xhtml"};
  KestroDOMString m_base;
};

TEST(HtmlSerializerTest, NamespacedElementsAreWrittenAsXML) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToHTML formatter(writer, KestroDOMString(), KestroDOMString(), KestroDOMString(),
                            KestroDOMString(), false, 0);
  MapResolver resolver;
  // The formatter is given an address, so the resolver has to stay alive while the events play.
  formatter.setPrefixResolver(&resolver);
  // The prefix that resolves gets XML form: html:x has no content and closes with />. Its
  // attribute and text still use HTML names such as &eacute;. The BR that follows is back under
  // the HTML rules, and other:z, whose prefix resolves to null, keeps a separate end tag though
  // empty.
  play(formatter,
       {S(u"DIV"), S(u"html:x", {{u"a", u"<\u00e9"}}), E(u"html:x"), S(u"html:y"), T(u"\u00e9"),
        E(u"html:y"), S(u"BR"), E(u"BR"), S(u"other:z"), E(u"other:z"), E(u"DIV")});
  EXPECT_EQ(stream.bytes, u8(u"<DIV><html:x a=\"<&eacute;\"/><html:y>&eacute;</html:y><BR>"
                             u"<other:z></other:z></DIV>"));
}

// --- indentation --------------------------------------------------------------------------

TEST(HtmlSerializerTest, IndentationFollowsBlockElements) {
  // Depth times amount gives the spaces, so an LI at depth 1 with amount 2 has two. A first inline
  // child starts a new line, but the next inline one stays beside it. Text suppresses the break
  // before the following start tag, yet the end tag of the DIV still gets its own line. After IMG
  // no break comes before the P, while after SPAN one does. The last end tag is followed by a
  // newline.
  runCases({
      {"list items on new lines",
       {S(u"UL"), S(u"LI"), T(u"a"), E(u"LI"), S(u"LI"), T(u"b"), E(u"LI"), E(u"UL")},
       "<UL>\n  <LI>a</LI>\n  <LI>b</LI>\n</UL>\n",
       indented(2)},
      {"inline elements share a line",
       {S(u"P"), S(u"B"), T(u"x"), E(u"B"), S(u"I"), T(u"y"), E(u"I"), E(u"P")},
       "<P>\n  <B>x</B><I>y</I>\n</P>\n",
       indented(2)},
      {"an element after SPAN is indented",
       {S(u"DIV"), S(u"SPAN"), E(u"SPAN"), S(u"P"), E(u"P"), E(u"DIV")},
       "<DIV>\n  <SPAN></SPAN>\n  <P></P>\n</DIV>\n",
       indented(2)},
      {"the element after IMG is not",
       {S(u"DIV"), S(u"IMG"), E(u"IMG"), S(u"P"), E(u"P"), E(u"DIV")},
       "<DIV>\n  <IMG><P></P>\n</DIV>\n",
       indented(2)},
      {"no line break next to text",
       {S(u"DIV"), T(u"a"), S(u"P"), E(u"P"), E(u"DIV")},
       "<DIV>a<P></P>\n</DIV>\n",
       indented(2)},
      {"META indented under HEAD",
       {S(u"HTML"), S(u"HEAD"), E(u"HEAD"), E(u"HTML")},
       "<HTML>\n <HEAD>\n  <META http-equiv=\"Content-Type\" content=\"text/html; "
       "charset=UTF-8\">\n </HEAD>\n</HTML>\n",
       indented(1)},
      {"a comment on its own line",
       {S(u"DIV"), C(u"c"), S(u"P"), E(u"P"), E(u"DIV")},
       "<DIV>\n  <!--c-->\n  <P></P>\n</DIV>\n",
       indented(2)},
  });
}

TEST(HtmlSerializerTest, ATypicalIndentedPage) {
  // Combines the rules in one page: a paragraph with text stays on one line through its end tag,
  // while one holding just a br is spread over three, the br at depth 3 with six spaces.
  Options o = indented(2);
  o.doctypePublic = u"-//W3C//DTD HTML 4.01//EN";
  EXPECT_EQ(html({S(u"html"), S(u"head"), S(u"title"), T(u"T"), E(u"title"), E(u"head"), S(u"body"),
                  S(u"p"),    T(u"a "),   S(u"b"),     T(u"b"), E(u"b"),     T(u" c"),   E(u"p"),
                  S(u"p"),    S(u"br"),   E(u"br"),    E(u"p"), E(u"body"),  E(u"html")},
                 o),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
            "<html>\n"
            "  <head>\n"
            "    <META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
            "    <title>T</title>\n"
            "  </head>\n"
            "  <body>\n"
            "    <p>a <b>b</b> c</p>\n"
            "    <p>\n"
            "      <br>\n"
            "    </p>\n"
            "  </body>\n"
            "</html>\n");
}

// --- encodings ----------------------------------------------------------------------------

TEST(HtmlSerializerTest, CharactersTheEncodingLacksBecomeReferences) {
  // A name wins whether or not the encoding has the character: ISO-8859-1 has U+00E9 but still
  // gets &eacute;. Without a name, a lacking character becomes a number, as 0x4E2D gives 20013.
  // Raw text skips the markup escapes but not this replacement.
  runCases({
      {"ISO-8859-1 named and unnamed",
       {S(u"P"), T(u"\u00e9\u20ac\u0101\u4e2d"), E(u"P")},
       "<P>&eacute;&euro;&#257;&#20013;</P>",
       withEncoding(u"ISO-8859-1")},
      {"ASCII keeps ASCII",
       {S(u"P"), T(u"abc\u0101"), E(u"P")},
       "<P>abc&#257;</P>",
       withEncoding(u"US-ASCII")},
      {"ASCII attribute",
       {S(u"P", {{u"title", u"\u0101\u4e2d"}}), E(u"P")},
       "<P title=\"&#257;&#20013;\"></P>",
       withEncoding(u"US-ASCII")},
      {"raw text still gets references",
       {S(u"P"), Raw(u"<\u4e2d>"), E(u"P")},
       "<P><&#20013;></P>",
       withEncoding(u"ISO-8859-1")},
  });
}

TEST(HtmlSerializerTest, UTF16OutputIsEncodedByTheStream) {
  // UTF-16 can hold U+4E2D, so it is written as a character, while < is still escaped.
  const std::string bytes = html({S(u"P"), T(u"\u4e2d<"), E(u"P")}, withEncoding(u"UTF-16LE"));
  const std::u16string expected = u"<P>\u4e2d&lt;</P>";
  std::string le;
  // Low byte first, so U+4E2D becomes 2D 4E. The expected bytes start with the < itself, so no
  // byte order mark may come before it.
  for (char16_t c : expected) {
    le += static_cast<char>(c & 0xFF);
    le += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(bytes, le);
}

TEST(HtmlSerializerTest, WhereNoReferenceIsPossibleALackingCharacterIsAnError) {
  const Options latin1 = withEncoding(u"ISO-8859-1");
  // A reference in a comment, an instruction or a name would not be read as one, so throwing is
  // the only way not to change the document silently.
  EXPECT_THROW(html({S(u"P"), C(u"\u4e2d"), E(u"P")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_THROW(html({S(u"P"), PI(u"x", u"\u4e2d"), E(u"P")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  EXPECT_THROW(html({S(u"\u4e2d"), E(u"\u4e2d")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  // Browsers read no references inside SCRIPT and STYLE.
  EXPECT_THROW(html({S(u"SCRIPT"), T(u"s = '\u4e2d';"), E(u"SCRIPT")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  // The line feed in front sends the text through newline translation before the lacking character
  // is reached.
  EXPECT_THROW(html({S(u"STYLE"), T(u"\n\u4e2d"), E(u"STYLE")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  // CDATA in a script is written without section markers, so it cannot fall back to a reference
  // outside a section as it does in a P.
  EXPECT_THROW(html({S(u"SCRIPT"), CD(u"\u4e2d"), E(u"SCRIPT")}, latin1),
               KestroTranscodingServices::UnrepresentableCharacterException);
  // ISO-8859-1 has U+00E9, so it is written as the single byte E9, with no name, since script text
  // is not escaped.
  EXPECT_EQ(html({S(u"SCRIPT"), T(u"'\u00e9' < 1"), E(u"SCRIPT")}, latin1),
            "<SCRIPT>'\xE9' < 1</SCRIPT>");
  // In UTF-8 the same events are fine.
  EXPECT_EQ(html({S(u"P"), C(u"\u4e2d"), E(u"P")}), u8(u"<P><!--\u4e2d--></P>"));
}

TEST(HtmlSerializerTest, BrokenSurrogatesInTextAreErrors) {
  try {
    // The high surrogate is the last unit of the text, so there is no second unit to report and
    // the message names one value.
    html({S(u"P"), T(std::u16string(1, u'\xD800')), E(u"P")});
    FAIL() << "a lone high surrogate was written";
  } catch (const tovra::SAXException &e) {
    EXPECT_EQ(narrow(e.getMessage()), "Invalid UTF-16 high surrogate detected: D800.");
  }
  try {
    // The literal is split because A is a hexadecimal digit: written together, it would be read as
    // part of the \x escape.
    html({S(u"P"),
          T(std::u16string(u"\xD800"
                           u"A",
                           2)),
          E(u"P")});
    FAIL() << "a broken pair was written";
  } catch (const tovra::SAXException &e) {
    // The second unit is the letter A, 0x41, printed in hexadecimal without leading zeros.
    EXPECT_EQ(narrow(e.getMessage()), "Invalid UTF-16 surrogate pair detected: D800:41.");
  }
  // A low surrogate with no high one before it is refused too, here in an attribute that is not a
  // URI.
  EXPECT_THROW(html({S(u"P", {{u"title", std::u16string(1, u'\xDC00')}}), E(u"P")}),
               tovra::SAXException);
}

// --- writers and failures -------------------------------------------------------------

TEST(HtmlSerializerTest, WritesToAStringWriterWithCRLF) {
  // Declared before the writer, which fills it, so that it outlives the writer.
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  FormatterToHTML formatter(writer, KestroDOMString(), KestroDOMString(), KestroDOMString(),
                            KestroDOMString(), true, 1);
  EXPECT_EQ(formatter.getEncoding(), KestroDOMString(u"UTF-8"));
  // The line feed in the text comes out as CRLF just like the breaks from indentation. U+0101
  // reaches the string as a character, not as UTF-8 bytes, although the formatter reports UTF-8.
  play(formatter, {S(u"DIV"), S(u"P"), T(u"\u0101\n"), E(u"P"), E(u"DIV")});
  EXPECT_EQ(std::u16string(text.c_str(), text.length()),
            u"<DIV>\r\n <P>\u0101\r\n</P>\r\n</DIV>\r\n");
}

TEST(HtmlSerializerTest, OutputLongerThanTheBufferArrivesInOrder) {
  std::u16string big;
  // The repeating alphabet makes a lost, doubled or misplaced block visible. 700 is not a multiple
  // of 26, so each run ends on x and the next starts again at a.
  for (int i = 0; i < 700; ++i) {
    big += static_cast<char16_t>(u'a' + i % 26);
  }
  std::vector<Ev> events{S(u"P")};
  // Escaped characters between the long runs check that both kinds of output keep their order. In
  // all, 5 * (700 + 4) + 3 + 4 = 3527 bytes are expected.
  for (int i = 0; i < 5; ++i) {
    events.push_back(T(big));
    events.push_back(T(u"<"));
  }
  events.push_back(E(u"P"));
  std::string expected = "<P>";
  for (int i = 0; i < 5; ++i) {
    expected += u8(big) + "&lt;";
  }
  expected += "</P>";
  EXPECT_EQ(html(events), expected);
}

TEST(HtmlSerializerTest, AFailingDeviceIsAnError) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToHTML formatter(writer);
  // The events are sent one by one instead of through play(), so that the test can say which call
  // throws: those before endDocument() must still succeed.
  stream.failWrites = true;
  formatter.startDocument();
  Attributes none;
  formatter.startElement(u"P", none);
  formatter.characters(u"x", 1);
  formatter.endElement(u"P");
  // Everything so far sits in the serializer's buffer; handing it over fails.
  EXPECT_THROW(formatter.endDocument(), KestroOutputStream::KestroOutputStreamException);
}

TEST(HtmlSerializerTest, AFullDiskIsAnError) {
  std::unique_ptr<KestroFileOutputStream> stream;
  // Only the opening is inside the try. An exception from writing must not be mistaken for a
  // missing device and skip the test.
  try {
    stream = std::make_unique<KestroFileOutputStream>(KestroDOMString(u"/dev/full"),
                                                      KestroMemMgrs::getDefault(), 16);
  } catch (const XSLException &) {
    GTEST_SKIP() << "/dev/full cannot be opened here";
  }
  KestroOutputStreamPrintWriter writer(*stream);
  FormatterToHTML formatter(writer);
  // Writes to this device fail for lack of space, and the error has to surface while the events
  // play instead of being lost.
  EXPECT_THROW(play(formatter, {S(u"P"), T(u"some text that has to reach the device"), E(u"P")}),
               XSLException);
}

TEST(HtmlSerializerTest, CreateBuildsFromTheManager) {
  KestroDOMString text;
  DOMStringPrintWriter writer(text);
  // The values differ from one another, so arguments passed on in the wrong order would show in
  // the getters. The system identifier s comes before the public p here and after it in the
  // output.
  std::unique_ptr<FormatterToHTML> formatter(
      FormatterToHTML::create(KestroMemMgrs::getDefault(), writer, KestroDOMString(u"ISO-8859-1"),
                              KestroDOMString(u"text/html"), KestroDOMString(u"s"),
                              KestroDOMString(u"p"), false, 3, false, true));
  EXPECT_EQ(formatter->getOutputFormat(), FormatterListener::OUTPUT_METHOD_HTML);
  EXPECT_EQ(formatter->getEncoding(), KestroDOMString(u"ISO-8859-1"));
  EXPECT_EQ(formatter->getMediaType(), KestroDOMString(u"text/html"));
  EXPECT_EQ(formatter->getDoctypeSystem(), KestroDOMString(u"s"));
  EXPECT_EQ(formatter->getDoctypePublic(), KestroDOMString(u"p"));
  EXPECT_EQ(formatter->getIndent(), 3);
  EXPECT_FALSE(formatter->getEscapeURLs());
  EXPECT_FALSE(formatter->getShouldWriteXMLHeader());
  // Compares addresses: the formatter must refer to the caller's writer, which therefore has to
  // outlive it.
  EXPECT_EQ(formatter->getWriter(), &writer);
  // The HEAD stays without a META because the last argument to create() asks for that.
  play(*formatter, {S(u"HEAD"), E(u"HEAD")});
  EXPECT_EQ(std::u16string(text.c_str(), text.length()),
            u"<!DOCTYPE HTML PUBLIC \"p\" \"s\">\r\n<HEAD></HEAD>");
}

TEST(HtmlSerializerTest, OneFormatterServesAnotherDocumentAfterStartDocument) {
  RecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToHTML formatter(writer, KestroDOMString(), KestroDOMString(), KestroDOMString(),
                            KestroDOMString(), false, 0);
  // The SCRIPT is left open on purpose, so the formatter still holds the state for raw text when
  // the next document starts.
  play(formatter, {S(u"SCRIPT"), T(u"<")});
  // Drops what the first document wrote. The second must then come out escaped, which fails if the
  // open SCRIPT is carried over.
  stream.bytes.clear();
  play(formatter, {S(u"P"), T(u"<"), E(u"P")});
  EXPECT_EQ(stream.bytes, "<P>&lt;</P>");
}

} // namespace
} // namespace kestro
