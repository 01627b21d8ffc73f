// The XML serializers: result events in, exact bytes out, for each writer, version and
// option; the errors; and failing devices.
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/FormatterToXMLUnicode.hpp"
#include "kestro/serializer/KestroFStreamOutputStream.hpp"
#include "kestro/serializer/KestroFileOutputStream.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/SAXException.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

// --- fixtures ----------------------------------------------------------------------------

/// Collects the bytes; can refuse writes once a number of bytes has gone through.
class MemoryStream : public KestroOutputStream {
public:
  // The newline is kept as a pointer and not copied, so the string must outlive the stream. The
  // tests pass string literals, which last for the whole run.
  explicit MemoryStream(const KestroDOMChar *newline = u"\n")
      : KestroOutputStream(KestroMemMgrs::getDefault()), m_newline(newline) {}

  // The serializers take their line end from here: a line feed in text, comments and CDATA goes
  // out as this string, and so does the break after a declaration that is followed by a document
  // type.
  const KestroDOMChar *getNewlineString() const override { return m_newline; }

  std::string bytes;
  // With the default no write is refused, because no byte count can exceed npos.
  std::size_t failAfter = std::string::npos;
  int flushes = 0;

protected:
  // A write is taken whole or refused whole, so after an exception the bytes still hold just the
  // earlier writes. With a limit of 10, a first write of 10 bytes passes, while one of 11 throws
  // and leaves the string empty.
  void writeData(const char *data, size_type count) override {
    if (bytes.size() + count > failAfter) {
      throw KestroOutputStreamException(KestroDOMString(u"device full"),
                                        KestroMemMgrs::getDefault());
    }
    bytes.append(data, count);
  }
  void doFlush() override { ++flushes; }

private:
  const KestroDOMChar *m_newline;
};

/// A SAX1 attribute list over name/value pairs.
class Attributes : public tovra::AttributeList {
public:
  // The pairs are copied into the vector, so the pointers that getName and getValue hand out stay
  // good for as long as this object lives. Order is kept, and the expected outputs rely on it.
  Attributes(std::initializer_list<std::pair<std::u16string, std::u16string>> items)
      : m_items(items) {}

  tovra::XMLSize_t getLength() const override { return m_items.size(); }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override {
    return m_items[i].first.c_str();
  }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return m_items[i].second.c_str();
  }
  // Lookup by name is a stub: the type is the same whatever the name, and the two value lookups
  // below find nothing. A serializer can read the values by index alone.
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }

private:
  std::vector<std::pair<std::u16string, std::u16string>> m_items;
};

using Script = std::function<void(FormatterListener &)>;

// The attribute list lives just for the call to startElement, so a serializer has to write or copy
// names and values before it returns. Leaving out the last argument gives an element without
// attributes.
void start(FormatterListener &l, const char16_t *name,
           std::initializer_list<std::pair<std::u16string, std::u16string>> attrs = {}) {
  Attributes list(attrs);
  l.startElement(name, list);
}
void end(FormatterListener &l, const char16_t *name) { l.endElement(name); }
// The length is passed with the pointer, here and in the two helpers below, so a NUL inside the
// run reaches the serializer. The NUL cases depend on this.
void text(FormatterListener &l, const std::u16string &t) { l.characters(t.data(), t.size()); }
void cdata(FormatterListener &l, const std::u16string &t) { l.cdata(t.data(), t.size()); }
void raw(FormatterListener &l, const std::u16string &t) { l.charactersRaw(t.data(), t.size()); }

/// An element holding one text run.
Script textIn(const std::u16string &t) {
  // The text is captured by value because the script runs later, when the temporary string given
  // to textIn is already gone.
  return [t](FormatterListener &l) {
    start(l, u"r");
    text(l, t);
    end(l, u"r");
  };
}

// The settings of one serializer. A test changes the fields it is about and leaves the rest, so a
// new field needs a default that keeps the existing expectations true. The strings are borrowed
// pointers, which the tests fill with literals.
struct Options {
  const char16_t *encoding = u"UTF-8";
  const char16_t *version = u"1.0";
  bool indent = false;
  int indentAmount = 2;
  bool xmlDecl = false;
  const char16_t *standalone = u"";
  const char16_t *doctypeSystem = u"";
  const char16_t *doctypePublic = u"";
  const KestroDOMChar *newline = u"\n";
};

// The fixture holds one XMLSupportInit for the whole suite, since the factory can create
// serializers just while an initialiser is alive. The static helpers build a serializer, run a
// script through it and return either the bytes or the error message.
class XmlSerializerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new XMLSupportInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    // This brings the initialiser count back to zero, which XmlSupportInitTest asserts before it
    // starts.
    delete s_init;
    s_init = nullptr;
  }

  // The factory returns a raw pointer that the caller owns, hence the unique_ptr. The serializer
  // refers to the writer it is given and does not own it, so callers declare the writer first and
  // it is destroyed last.
  static std::unique_ptr<FormatterListener> make(Writer &writer, const Options &o) {
    return std::unique_ptr<FormatterListener>(KestroXMLSerializerFactory::create(
        KestroMemMgrs::getDefault(), writer, KestroDOMString(o.version), o.indent, o.indentAmount,
        KestroDOMString(o.encoding), KestroDOMString(), KestroDOMString(o.doctypeSystem),
        KestroDOMString(o.doctypePublic), o.xmlDecl, KestroDOMString(o.standalone)));
  }

  /// The bytes of a whole document: startDocument, the script, endDocument.
  static std::string serialize(const Script &script, const Options &o = Options()) {
    // Stream, writer and serializer each use the one declared before, and destruction in reverse
    // order keeps that valid even when the script throws.
    MemoryStream stream(o.newline);
    KestroOutputStreamPrintWriter writer(stream);
    auto serializer = make(writer, o);
    serializer->startDocument();
    script(*serializer);
    // The writer may still hold the document in its buffer until this call, so the bytes are read
    // after it and not before.
    serializer->endDocument();
    return stream.bytes;
  }

  /// The message of the SAXException the script throws, or "no error".
  static std::string errorOf(const Script &script, const Options &o = Options()) {
    // The output is dropped, as just the failure matters here. Two exception types are caught
    // because an illegal character arrives as a SAXException, while one that the encoding lacks
    // arrives as an XSLException.
    try {
      serialize(script, o);
    } catch (const tovra::SAXException &e) {
      return narrow(std::u16string(e.getMessage()));
    } catch (const XSLException &e) {
      return narrow(std::u16string(e.getMessage().c_str(), e.getMessage().length()));
    }
    // This text matches none of the expected messages, so a script that wrongly succeeds fails its
    // comparison.
    return "no error";
  }

  static XMLSupportInit *s_init;
};

XMLSupportInit *XmlSerializerTest::s_init = nullptr;

// One row of a table test. The expected string is either the exact output or, for a failure, the
// message with "SAXException: " in front.
struct Case {
  const char *what;
  Script script;
  std::string expected;
};

// The runner comes in as a pointer because serialize is a protected member of the fixture: a test
// body may name it, but this free function may not.
void expectCases(const std::vector<Case> &cases, const Options &o,
                 std::string (*run)(const Script &, const Options &)) {
  for (const Case &c : cases) {
    std::string got;
    try {
      // A throw replaces the whole result, so anything written before the error is not compared.
      // Exception types other than SAXException pass through and fail the test.
      got = run(c.script, o);
    } catch (const tovra::SAXException &e) {
      got = "SAXException: " + narrow(std::u16string(e.getMessage()));
    }
    // EXPECT and not ASSERT, so that one bad row does not hide the rows after it.
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// --- markup and escaping ----------------------------------------------------------------

TEST_F(XmlSerializerTest, MarkupAndEscapingInXML10) {
  const std::vector<Case> cases = {
      {"empty element",
       [](FormatterListener &l) {
         start(l, u"a");
         end(l, u"a");
       },
       "<a/>"},
      {"nested",
       [](FormatterListener &l) {
         start(l, u"a");
         start(l, u"b");
         end(l, u"b");
         text(l, u"t");
         end(l, u"a");
       },
       "<a><b/>t</a>"},
      {"text escapes", textIn(u"a<b&c>d"), "<r>a&lt;b&amp;c&gt;d</r>"},
      {"quotes and apostrophes stay in text", textIn(u"\"it's\""), "<r>\"it's\"</r>"},
      {"tab stays, carriage return referenced", textIn(u"a\tb\rc"), "<r>a\tb&#13;c</r>"},
      {"line feed is the stream's newline", textIn(u"a\nb"), "<r>a\nb</r>"},
      {"DEL and C1 controls are ordinary in 1.0", textIn(u"\u007F\u0085"), "<r>\x7F\xC2\x85</r>"},
      {"attribute escapes",
       [](FormatterListener &l) {
         // Values are delimited by double quotes, so the double quote has to be escaped and the
         // apostrophe may stay. The greater-than sign is escaped as it is in text.
         start(l, u"r", {{u"a", u"say \"hi\""}, {u"b", u"<&>'"}});
         end(l, u"r");
       },
       "<r a=\"say &quot;hi&quot;\" b=\"&lt;&amp;&gt;'\"/>"},
      {"white space in attributes referenced",
       [](FormatterListener &l) {
         // A parser turns a literal tab, line feed or carriage return in an attribute value into a
         // space, so these three go out as references to survive reading back. The plain space
         // needs none.
         start(l, u"r", {{u"a", u"1\t2\n3\r4 5"}});
         end(l, u"r");
       },
       "<r a=\"1&#9;2&#10;3&#13;4 5\"/>"},
      {"empty attribute",
       [](FormatterListener &l) {
         start(l, u"r", {{u"a", u""}});
         end(l, u"r");
       },
       "<r a=\"\"/>"},
      {"namespace declarations are attributes",
       [](FormatterListener &l) {
         // Declarations come out in the order given, mixed with the other attributes. The child
         // that follows gets no declarations of its own.
         start(l, u"p:r", {{u"xmlns:p", u"urn:p"}, {u"xmlns", u"urn:d"}, {u"p:x", u"1"}});
         start(l, u"c");
         end(l, u"c");
         end(l, u"p:r");
       },
       "<p:r xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\"><c/></p:r>"},
      {"comment",
       [](FormatterListener &l) {
         start(l, u"r");
         // References are not recognised inside a comment, so the markup characters must go out
         // untouched.
         l.comment(u" a < b & c ");
         end(l, u"r");
       },
       "<r><!-- a < b & c --></r>"},
      {"comment line feed is the newline", [](FormatterListener &l) { l.comment(u"a\nb"); },
       "<!--a\nb-->"},
      {"processing instructions",
       [](FormatterListener &l) {
         start(l, u"r");
         l.processingInstruction(u"t", u"d <&>");
         l.processingInstruction(u"t", u"");
         // Data that already starts with white space gets no further separator: two leading spaces
         // give two spaces after the target. Plain data, as in the first instruction, gets one
         // space, and empty data gets none.
         l.processingInstruction(u"t", u"  lead");
         end(l, u"r");
       },
       "<r><?t d <&>?><?t?><?t  lead?></r>"},
      {"entity reference",
       [](FormatterListener &l) {
         start(l, u"r");
         l.entityReference(u"e");
         end(l, u"r");
       },
       "<r>&e;</r>"},
      {"CDATA",
       [](FormatterListener &l) {
         start(l, u"r");
         cdata(l, u"a<&>b");
         end(l, u"r");
       },
       "<r><![CDATA[a<&>b]]></r>"},
      {"CDATA split at ]]>",
       [](FormatterListener &l) {
         start(l, u"r");
         // The section is closed between the two brackets and the greater-than sign, and a new one
         // is opened for the rest. The first part ends as "a]]" plus the closing "]]>", and the
         // next begins with ">b", so no section contains the terminator as data.
         cdata(l, u"a]]>b]]>");
         end(l, u"r");
       },
       "<r><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></r>"},
      {"CDATA ]] without > is kept",
       [](FormatterListener &l) {
         start(l, u"r");
         // Three brackets of data and the closing mark give "]]]]]>". A parser finds the first
         // "]]>" after the third bracket, so the data reads back unchanged and no split is needed.
         cdata(l, u"]]]");
         end(l, u"r");
       },
       "<r><![CDATA[]]]]]></r>"},
      {"CDATA line feed is the newline",
       [](FormatterListener &l) {
         start(l, u"r");
         cdata(l, u"a\nb");
         end(l, u"r");
       },
       "<r><![CDATA[a\nb]]></r>"},
      {"empty runs write nothing",
       [](FormatterListener &l) {
         start(l, u"r");
         // An empty run must not count as content. If one of these calls closed the start tag, the
         // result would be "<r></r>" and not the short form.
         text(l, u"");
         cdata(l, u"");
         l.ignorableWhitespace(u"", 0);
         end(l, u"r");
       },
       "<r/>"},
      {"ignorable white space is written",
       [](FormatterListener &l) {
         start(l, u"r");
         l.ignorableWhitespace(u"  ", 2);
         end(l, u"r");
       },
       "<r>  </r>"},
      {"charactersRaw is not escaped",
       [](FormatterListener &l) {
         start(l, u"r");
         raw(l, u"<b>&amp;</b>");
         end(l, u"r");
       },
       "<r><b>&amp;</b></r>"},
      {"supplementary characters as four bytes",
       [](FormatterListener &l) {
         // U+10000 arrives as two UTF-16 units and must leave as a single four-byte sequence.
         // Encoding the two surrogates separately would give six bytes that are not valid UTF-8.
         start(l, u"r", {{u"a", u"\U00010000"}});
         text(l, u"x\U0001F600y");
         end(l, u"r");
       },
       "<r a=\"\xF0\x90\x80\x80\">x\xF0\x9F\x98\x80y</r>"},
      {"non-ASCII text", textIn(u"\u00E9\u20AC"), "<r>\xC3\xA9\xE2\x82\xAC</r>"},
  };
  expectCases(cases, Options(), &XmlSerializerTest::serialize);
}

TEST_F(XmlSerializerTest, LongTextCrossesTheBuffers) {
  std::u16string longText;
  std::string expected = "<r>";
  for (int i = 0; i < 3000; ++i) {
    // A turn adds 5 units of input and 11 bytes of output, so the 3000 turns give 33000 bytes
    // between the tags. As the escapes and four-byte characters keep shifting against the buffer
    // edge, one that was cut or lost there would show up.
    longText += u"ab&\U00010000";
    expected += "ab&amp;\xF0\x90\x80\x80";
  }
  expected += "</r>";
  EXPECT_EQ(serialize(textIn(longText)), expected);
}

// Plain ASCII goes to the buffer in one pass; whatever stops that pass (a character to
// escape, a line feed, a unit outside ASCII, the end of the buffer) must leave the text
// as the careful path writes it.
TEST_F(XmlSerializerTest, PlainTextMeetsEveryOtherKindOfUnit) {
  // Some expected literals are split after a hex escape, because such an escape takes in all hex
  // digits that follow it: "\xA9" joined to "cd" would be read as one number.
  const std::vector<Case> cases = {
      {"escape first, last and twice in a row", textIn(u"<ab>>c&"),
       "<r>&lt;ab&gt;&gt;c&amp;</r>"},
      {"non-ASCII between plain runs", textIn(u"ab\u00E9cd<e\u20ACf"),
       "<r>ab\xC3\xA9" "cd&lt;e\xE2\x82\xAC" "f</r>"},
      {"plain after a pair", textIn(u"\U0001F600ab"), "<r>\xF0\x9F\x98\x80" "ab</r>"},
      {"line feeds and tabs among plain text", textIn(u"\n    a\tb\n  "), "<r>\n    a\tb\n  </r>"},
      {"carriage return after plain text", textIn(u"ab\r"), "<r>ab&#13;</r>"},
      {"forbidden control after plain text", textIn(u"ab\u0001"),
       "SAXException: The Unicode code point '1' is not a legal XML 1.0 character."},
      {"lone surrogate after plain text", textIn(u"ab\xDC00"),
       "SAXException: 'DC00' is an invalid Unicode scalar value."},
      {"attribute stops at quote and white space",
       [](FormatterListener &l) {
         // The plain run is broken four times here: by the quote, the tab, the line feed and the
         // two-byte character. The letters between them must come through once and in order.
         start(l, u"r", {{u"a", u"x\"y\tz\n\u00E9w"}});
         end(l, u"r");
       },
       "<r a=\"x&quot;y&#9;z&#10;\xC3\xA9w\"/>"},
      {"names outside ASCII, at the start and after ASCII",
       [](FormatterListener &l) {
         // Names are encoded but not escaped. The two elements cover a name that leaves ASCII at
         // its first character and one that starts plain and leaves it later.
         start(l, u"\u00E9t\u00E9", {{u"a\u00E9b", u"1"}});
         start(l, u"ab\u4E2D");
         end(l, u"ab\u4E2D");
         end(l, u"\u00E9t\u00E9");
       },
       "<\xC3\xA9t\xC3\xA9 a\xC3\xA9" "b=\"1\"><ab\xE4\xB8\xAD/></\xC3\xA9t\xC3\xA9>"},
  };
  expectCases(cases, Options(), &XmlSerializerTest::serialize);
}

TEST_F(XmlSerializerTest, LongPlainTextAndNamesCrossTheBuffers) {
  // Runs and names longer than the writer's buffer, starting at odd offsets in it.
  const std::u16string name(700, u'n');
  std::u16string plain;
  for (int i = 0; i < 1500; ++i) {
    // The letters run through the alphabet, so a piece dropped or written twice at a buffer edge
    // shifts what follows, unless its length is a multiple of 26.
    plain += static_cast<char16_t>(u'a' + i % 26);
  }
  const std::string narrowName(name.begin(), name.end());
  const std::string narrowPlain(plain.begin(), plain.end());
  // The quote in the middle stops the plain run after 1500 characters, and a second long run
  // starts straight after the escape.
  const std::u16string value = plain + u"\"" + plain;
  // Capturing by reference is fine here, as serialize runs the script before it returns.
  const std::string got = serialize([&](FormatterListener &l) {
    start(l, name.c_str(), {{name.c_str(), value.c_str()}});
    text(l, plain + u"\n" + plain);
    end(l, name.c_str());
  });
  EXPECT_EQ(got, "<" + narrowName + " " + narrowName + "=\"" + narrowPlain + "&quot;" + narrowPlain +
                     "\">" + narrowPlain + "\n" + narrowPlain + "</" + narrowName + ">");
}

TEST_F(XmlSerializerTest, LineFeedFollowsTheNewlineInPlainText) {
  // A line feed goes out as itself only where the newline is one; the rest of the text
  // around it is plain either way.
  Options crlf;
  crlf.newline = u"\r\n";
  Options cr;
  cr.newline = u"\r";
  EXPECT_EQ(serialize(textIn(u"\n  ab\ncd\n"), crlf), "<r>\r\n  ab\r\ncd\r\n</r>");
  EXPECT_EQ(serialize(textIn(u"\n  ab\ncd\n"), cr), "<r>\r  ab\rcd\r</r>");
  Options utf16;
  utf16.encoding = u"UTF-16";
  utf16.newline = u"\r\n";
  // Both units of the newline have to be written as 16-bit units, so the line feed becomes the
  // bytes 0D 00 0A 00.
  const std::string bytes = serialize(textIn(u"a<\nb\u00E9"), utf16);
  const std::u16string expected = u"<r>a&lt;\r\nb\u00E9</r>";
  // The byte order mark comes first, low byte before high byte. The loop lays out the units in the
  // same way: U+00E9 becomes E9 00.
  std::string littleEndian = "\xFF\xFE";
  for (char16_t unit : expected) {
    littleEndian += static_cast<char>(unit & 0xFF);
    littleEndian += static_cast<char>(unit >> 8);
  }
  EXPECT_EQ(bytes, littleEndian);
}

TEST_F(XmlSerializerTest, RawTextMarkerOnlyWhenTheLibraryMadeIt) {
  const std::vector<Case> cases = {
      {"marker then text",
       [](FormatterListener &l) {
         start(l, u"r");
         // The two static strings together mark the next run as raw, and nothing is written for
         // the marker itself. It holds for one run: the first "<b>" passes through and the second
         // is escaped.
         l.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
         text(l, u"<b>");
         text(l, u"<b>");
         end(l, u"r");
       },
       "<r><b>&lt;b&gt;</r>"},
      {"marker then CDATA",
       [](FormatterListener &l) {
         start(l, u"r");
         l.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
         // Under the marker a CDATA run loses its section marks as well as any special handling,
         // and just the characters are written.
         cdata(l, u"<b>");
         end(l, u"r");
       },
       "<r><b></r>"},
      {"same text from elsewhere is an ordinary PI",
       [](FormatterListener &l) {
         // These copies have the same characters at other addresses. The serializer must therefore
         // know the marker by its pointers and not by comparing text, or an instruction in a
         // user's document could switch escaping off.
         const std::u16string target(FormatterListener::s_piTarget);
         const std::u16string data(FormatterListener::s_piData);
         start(l, u"r");
         l.processingInstruction(target.c_str(), data.c_str());
         text(l, u"<b>");
         end(l, u"r");
       },
       "<r><?Kestro raw?>&lt;b&gt;</r>"},
      {"same target, other data",
       [](FormatterListener &l) {
         start(l, u"r");
         // Both pointers have to match. With other data the instruction is written out and the
         // text after it is escaped as usual.
         l.processingInstruction(FormatterListener::s_piTarget, u"cooked");
         text(l, u"<b>");
         end(l, u"r");
       },
       "<r><?Kestro cooked?>&lt;b&gt;</r>"},
  };
  expectCases(cases, Options(), &XmlSerializerTest::serialize);
}

// --- XML declaration and document type ----------------------------------------------------

TEST_F(XmlSerializerTest, DeclarationAndDocumentType) {
  const Script empty = [](FormatterListener &l) {
    start(l, u"r");
    end(l, u"r");
  };
  struct DeclCase {
    const char *what;
    Options options;
    std::string expected;
  };
  std::vector<DeclCase> cases;
  // Each row starts from fresh default options and applies its own edit, so no setting leaks from
  // one row to the next. The edit parameter is auto because the lambdas passed in all have
  // different types.
  auto add = [&](const char *what, std::string expected, auto edit) {
    Options o;
    edit(o);
    cases.push_back({what, o, std::move(expected)});
  };
  add("no declaration", "<r/>", [](Options &) {});
  // Without indentation and without a document type, no newline follows the declaration.
  add("declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
      [](Options &o) { o.xmlDecl = true; });
  add("standalone forces the declaration",
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><r/>",
      [](Options &o) { o.standalone = u"yes"; });
  add("version 1.1", "<?xml version=\"1.1\" encoding=\"UTF-8\"?><r/>", [](Options &o) {
    o.xmlDecl = true;
    o.version = u"1.1";
  });
  // The version is not read as a number or by its first characters, since either way 1.10 would
  // count as 1.1.
  add("version 1.10 is 1.0", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", [](Options &o) {
    o.xmlDecl = true;
    o.version = u"1.10";
  });
  add("empty encoding declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
      [](Options &o) {
        o.xmlDecl = true;
        o.encoding = u"";
      });
  // The declaration names the encoding actually written. Repeating the requested name would make
  // the document lie about its own bytes.
  add("unknown encoding falls back to UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>",
      [](Options &o) {
        o.xmlDecl = true;
        o.encoding = u"x-no-such-encoding";
      });
  add("encoding name as given", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r/>",
      [](Options &o) {
        o.xmlDecl = true;
        o.encoding = u"iso-8859-1";
      });
  // The document type names the root element, so it can be written no sooner than the first
  // startElement.
  add("doctype SYSTEM", "<!DOCTYPE r SYSTEM \"r.dtd\">\n<r/>",
      [](Options &o) { o.doctypeSystem = u"r.dtd"; });
  add("doctype PUBLIC after declaration",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r PUBLIC \"-//X//Y\" \"r.dtd\">\n<r/>",
      [](Options &o) {
        o.xmlDecl = true;
        o.doctypeSystem = u"r.dtd";
        o.doctypePublic = u"-//X//Y";
      });
  // XML syntax has no PUBLIC form without a system identifier in a document type, so a public
  // identifier alone is left out.
  add("public id without system id writes no doctype", "<r/>",
      [](Options &o) { o.doctypePublic = u"-//X//Y"; });
  // The public identifier also changes the markup that follows: an empty element now ends with a
  // space before the slash.
  add("XHTML public id: space before />",
      "<!DOCTYPE r PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\">\n<r />", [](Options &o) {
        o.doctypeSystem = u"x.dtd";
        o.doctypePublic = u"-//W3C//DTD XHTML 1.0 Strict//EN";
      });
  add("stream newline after declaration and doctype",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE r SYSTEM \"r.dtd\">\r\n<r/>",
      [](Options &o) {
        o.xmlDecl = true;
        o.doctypeSystem = u"r.dtd";
        o.newline = u"\r\n";
      });
  for (const DeclCase &c : cases) {
    EXPECT_EQ(serialize(empty, c.options), c.expected) << c.what;
  }

  // The doctype names the first element, after any comment before it.
  Options o;
  o.doctypeSystem = u"d.dtd";
  EXPECT_EQ(serialize(
                [](FormatterListener &l) {
                  l.comment(u"c");
                  start(l, u"doc");
                  end(l, u"doc");
                },
                o),
            "<!--c--><!DOCTYPE doc SYSTEM \"d.dtd\">\n<doc/>");
}

TEST_F(XmlSerializerTest, StreamNewlineIsUsedForLineFeeds) {
  Options o;
  o.newline = u"\r\n";
  EXPECT_EQ(serialize(textIn(u"a\nb"), o), "<r>a\r\nb</r>");
  EXPECT_EQ(serialize([](FormatterListener &l) { l.comment(u"a\nb"); }, o), "<!--a\r\nb-->");
  // In an attribute value a line feed is a reference, whatever the newline.
  EXPECT_EQ(serialize(
                [](FormatterListener &l) {
                  start(l, u"r", {{u"a", u"\n"}});
                  end(l, u"r");
                },
                o),
            "<r a=\"&#10;\"/>");
}

// --- indentation -----------------------------------------------------------------------

TEST_F(XmlSerializerTest, Indentation) {
  // With indentation on, markup starts a new line unless text came just before it, and the
  // document ends with a newline. The cases below fix where text suppresses the break.
  Options o;
  o.indent = true;
  const std::vector<Case> cases = {
      {"element content",
       [](FormatterListener &l) {
         start(l, u"r");
         start(l, u"a");
         text(l, u"text");
         end(l, u"a");
         start(l, u"b");
         start(l, u"c");
         end(l, u"c");
         end(l, u"b");
         end(l, u"r");
       },
       "<r>\n  <a>text</a>\n  <b>\n    <c/>\n  </b>\n</r>\n"},
      {"text first keeps the next sibling on its line",
       [](FormatterListener &l) {
         start(l, u"r");
         // The text holds back just the next break. "<a/>" stays next to the "x", but once it has
         // ended, "<b/>" gets a line of its own again; white space after the "x" would have become
         // part of the text.
         text(l, u"x");
         start(l, u"a");
         end(l, u"a");
         start(l, u"b");
         end(l, u"b");
         end(l, u"r");
       },
       "<r>x<a/>\n  <b/>\n</r>\n"},
      {"text inside keeps the end tag on its line",
       [](FormatterListener &l) {
         start(l, u"r");
         start(l, u"a");
         end(l, u"a");
         // The text is the last thing before the end tag, so "</r>" follows it directly. The break
         // before "<a/>" had already been written by then.
         text(l, u"x");
         end(l, u"r");
       },
       "<r>\n  <a/>x</r>\n"},
      {"comments and PIs are indented",
       [](FormatterListener &l) {
         start(l, u"r");
         l.comment(u"c");
         l.processingInstruction(u"p", u"d");
         start(l, u"a");
         end(l, u"a");
         end(l, u"r");
       },
       "<r>\n  <!--c-->\n  <?p d?>\n  <a/>\n</r>\n"},
      {"CDATA is text",
       [](FormatterListener &l) {
         start(l, u"r");
         start(l, u"a");
         cdata(l, u"x");
         end(l, u"a");
         end(l, u"r");
       },
       "<r>\n  <a><![CDATA[x]]></a>\n</r>\n"},
  };
  expectCases(cases, o, &XmlSerializerTest::serialize);

  // Turning indentation on also puts a newline between the declaration and the root element, which
  // the plain serializer leaves out.
  o.indentAmount = 4;
  o.xmlDecl = true;
  EXPECT_EQ(serialize(
                [](FormatterListener &l) {
                  start(l, u"r");
                  start(l, u"a");
                  end(l, u"a");
                  end(l, u"r");
                },
                o),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n    <a/>\n</r>\n");
  // An amount of zero still breaks the lines; they just start with no spaces. Turning off line
  // breaks takes the indent flag.
  o.indentAmount = 0;
  o.xmlDecl = false;
  EXPECT_EQ(serialize(
                [](FormatterListener &l) {
                  start(l, u"r");
                  start(l, u"a");
                  end(l, u"a");
                  end(l, u"r");
                },
                o),
            "<r>\n<a/>\n</r>\n");
}

TEST_F(XmlSerializerTest, DeepIndentationIsAllSpaces) {
  Options o;
  o.indent = true;
  // The innermost of the 12 levels stands 7 * 11 = 77 spaces in, a wide run that is not a round
  // number.
  o.indentAmount = 7;
  const int depth = 12;
  std::string expected;
  for (int i = 0; i < depth; ++i) {
    expected += (i == 0 ? "" : "\n") + std::string(static_cast<std::size_t>(7 * i), ' ') + "<e>";
  }
  expected += "x";
  // The innermost end tag follows the text and so stays on its line. The other eleven get a
  // newline and the indentation of their own start tag.
  for (int i = depth - 1; i >= 0; --i) {
    expected +=
        i == depth - 1 ? "</e>" : "\n" + std::string(static_cast<std::size_t>(7 * i), ' ') + "</e>";
  }
  expected += "\n";
  EXPECT_EQ(serialize(
                [&](FormatterListener &l) {
                  for (int i = 0; i < depth; ++i) {
                    start(l, u"e");
                  }
                  text(l, u"x");
                  for (int i = 0; i < depth; ++i) {
                    end(l, u"e");
                  }
                },
                o),
            expected);
}

// --- XML 1.1 -----------------------------------------------------------------------------

TEST_F(XmlSerializerTest, XML11CharacterRules) {
  Options o;
  o.version = u"1.1";
  // XML 1.1 allows most control characters, but just as references. Text and attribute values can
  // carry a reference, so the character is written that way there; comments, CDATA and
  // instructions cannot, so there it is an error. NUL is not allowed in either form.
  const std::vector<Case> cases = {
      {"restricted characters referenced in text", textIn(u"\u0001\u001F\u007F\u0084\u0086\u009F"),
       "<r>&#1;&#31;&#127;&#132;&#134;&#159;</r>"},
      {"tab stays, CR, NEL and LSEP referenced", textIn(u"a\tb\rc\u0085d\u2028e"),
       "<r>a\tb&#13;c&#133;d&#8232;e</r>"},
      {"line feed is the newline", textIn(u"a\nb"), "<r>a\nb</r>"},
      {"attribute",
       [](FormatterListener &l) {
         // U+0085 and U+2028 are referenced along with the carriage return because an XML 1.1
         // parser turns the literal characters into line feeds. References are decimal: 0x85 is
         // 133 and 0x2028 is 8232.
         start(l, u"r", {{u"a", u"\u0001\t\n\r\u0085\u2028\"<"}});
         end(l, u"r");
       },
       "<r a=\"&#1;&#9;&#10;&#13;&#133;&#8232;&quot;&lt;\"/>"},
      {"tab and CR are fine in comments, CDATA and PIs",
       [](FormatterListener &l) {
         start(l, u"r");
         // No reference is possible in these three places, so the carriage return goes out as it
         // is.
         l.comment(u"a\tb\rc");
         cdata(l, u"a\tb\rc");
         l.processingInstruction(u"p", u"a\tb\rc");
         end(l, u"r");
       },
       "<r><!--a\tb\rc--><![CDATA[a\tb\rc]]><?p a\tb\rc?></r>"},
      {"NUL in text", textIn(std::u16string(u"a\0b", 3)),
       "SAXException: The Unicode code point '0' is not a legal XML 1.1 character."},
      {"restricted character in a comment", [](FormatterListener &l) { l.comment(u"a\u0001"); },
       "SAXException: The Unicode code point '1' is not a legal XML 1.1 character."},
      {"restricted character in CDATA",
       [](FormatterListener &l) {
         // The element is left open on purpose: the next call is expected to throw, and the script
         // never gets further.
         start(l, u"r");
         cdata(l, u"\u007F");
       },
       "SAXException: The Unicode code point '7F' is not a legal XML 1.1 character."},
      {"restricted character in a PI",
       [](FormatterListener &l) { l.processingInstruction(u"p", u"\u0086"); },
       "SAXException: The Unicode code point '86' is not a legal XML 1.1 character."},
  };
  expectCases(cases, o, &XmlSerializerTest::serialize);
}

// --- errors ------------------------------------------------------------------------------

TEST_F(XmlSerializerTest, CharactersThatCannotBeWritten) {
  const std::vector<Case> cases = {
      {"control in text", textIn(u"a\u0001"),
       "SAXException: The Unicode code point '1' is not a legal XML 1.0 character."},
      {"NUL in text", textIn(std::u16string(u"\0", 1)),
       "SAXException: The Unicode code point '0' is not a legal XML 1.0 character."},
      {"control in attribute",
       [](FormatterListener &l) {
         start(l, u"r", {{u"a", u"\u001B"}});
       },
       "SAXException: The Unicode code point '1B' is not a legal XML 1.0 character."},
      {"control in comment", [](FormatterListener &l) { l.comment(u"\u000B"); },
       "SAXException: The Unicode code point 'B' is not a legal XML 1.0 character."},
      {"control in CDATA",
       [](FormatterListener &l) {
         start(l, u"r");
         cdata(l, u"\u000C");
       },
       "SAXException: The Unicode code point 'C' is not a legal XML 1.0 character."},
      {"U+FFFE in text", textIn(u"\uFFFE"),
       "SAXException: The Unicode code point 'FFFE' is not a legal XML 1.0 character."},
      {"U+FFFF in attribute",
       [](FormatterListener &l) {
         start(l, u"r", {{u"a", u"\uFFFF"}});
       },
       "SAXException: The Unicode code point 'FFFF' is not a legal XML 1.0 character."},
      {"high surrogate at the end of text", textIn(u"a\xD800"),
       "SAXException: Invalid UTF-16 surrogate pair detected: D800:0."},
      {"high surrogate before a letter", textIn(u"\xD83Dx"),
       "SAXException: Invalid UTF-16 surrogate pair detected: D83D:78."},
      {"lone low surrogate", textIn(u"\xDC00"),
       "SAXException: 'DC00' is an invalid Unicode scalar value."},
      {"lone surrogate in a comment", [](FormatterListener &l) { l.comment(u"\xDBFF"); },
       "SAXException: Invalid UTF-16 surrogate pair detected: DBFF:0."},
      {"lone surrogate in CDATA",
       [](FormatterListener &l) {
         start(l, u"r");
         cdata(l, u"\xDC01");
       },
       "SAXException: 'DC01' is an invalid Unicode scalar value."},
  };
  expectCases(cases, Options(), &XmlSerializerTest::serialize);

  // The same through the UTF-16 writer.
  Options o16;
  // A UTF-16 writer could copy a lone surrogate through unchanged, since its output has the same
  // units. The checks must therefore be made here too, with the same messages.
  o16.encoding = u"UTF-16";
  EXPECT_EQ(errorOf(textIn(u"a\xD800"), o16), "Invalid UTF-16 surrogate pair detected: D800:0.");
  EXPECT_EQ(errorOf(textIn(u"\u0002"), o16),
            "The Unicode code point '2' is not a legal XML 1.0 character.");
}

// --- encodings ---------------------------------------------------------------------------

TEST_F(XmlSerializerTest, CharactersTheEncodingLacks) {
  Options latin1;
  latin1.encoding = u"ISO-8859-1";
  const std::vector<Case> cases = {
      {"representable as bytes", textIn(u"\u00E9\u00FF"), "<r>\xE9\xFF</r>"},
      {"references in text", textIn(u"a\u20ACb\U0001F600"), "<r>a&#8364;b&#128512;</r>"},
      {"references in attributes",
       [](FormatterListener &l) {
         // U+0100 is the first character past ISO-8859-1, so it becomes the reference 256, while
         // U+00E9 still fits in one byte.
         start(l, u"r", {{u"a", u"\u0100\u00E9"}});
         end(l, u"r");
       },
       "<r a=\"&#256;\xE9\"/>"},
      {"CDATA closed around a reference",
       [](FormatterListener &l) {
         start(l, u"r");
         // A reference inside CDATA would be read as plain characters, so the section is closed
         // before it and reopened after it if more text follows. A run that starts or ends with
         // such a character leaves no empty section: the last call writes just the reference.
         cdata(l, u"a\u20ACb");
         cdata(l, u"\u20ACb\u20AC");
         cdata(l, u"\u20AC");
         end(l, u"r");
       },
       "<r><![CDATA[a]]>&#8364;<![CDATA[b]]>&#8364;<![CDATA[b]]>&#8364;&#8364;</r>"},
      {"in a comment", [](FormatterListener &l) { l.comment(u"\u20AC"); },
       "SAXException: The Unicode code point U+20AC cannot be represented in the encoding "
       "'ISO-8859-1'."},
  };
  // This table has its own loop because expectCases does not catch XSLException, which is how a
  // character missing from the encoding is reported. The "SAXException: " prefix is merely the
  // label used in the expected strings.
  for (const Case &c : cases) {
    std::string got;
    try {
      got = serialize(c.script, latin1);
    } catch (const XSLException &e) {
      got = "SAXException: " +
            narrow(std::u16string(e.getMessage().c_str(), e.getMessage().length()));
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }

  // Where no reference is possible the character is refused, by the writer for names and
  // instructions and by the stream for raw text, with the one message for it.
  const std::string euro = "The Unicode code point U+20AC cannot be represented in the "
                           "encoding 'ISO-8859-1'.";
  const struct {
    const char *what;
    Script script;
    std::string expected;
  } refusals[] = {
      {"in an instruction", [](FormatterListener &l) { l.processingInstruction(u"p", u"\u20AC"); },
       euro},
      {"in an element name", [](FormatterListener &l) { start(l, u"\u20AC"); }, euro},
      {"in an attribute name",
       [](FormatterListener &l) {
         start(l, u"r", {{u"\u0101", u"x"}});
       },
       "The Unicode code point U+0101 cannot be represented in the encoding 'ISO-8859-1'."},
      {"in raw text",
       [](FormatterListener &l) {
         start(l, u"r");
         // Raw text may not be altered, so turning the character into a reference is not open to
         // the serializer. The script is a complete document because the stream may meet the
         // character as late as endDocument.
         raw(l, u"\u20AC");
         end(l, u"r");
       },
       euro},
  };
  // Just the message is compared; errorOf accepts either exception type.
  for (const auto &c : refusals) {
    EXPECT_EQ(errorOf(c.script, latin1), c.expected) << c.what;
  }

  Options ascii;
  ascii.encoding = u"US-ASCII";
  ascii.xmlDecl = true;
  // U+00E9 is outside ASCII and becomes its decimal number, 233.
  EXPECT_EQ(serialize(textIn(u"caf\u00E9"), ascii),
            "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>caf&#233;</r>");
}

TEST_F(XmlSerializerTest, UTF16Output) {
  Options o;
  o.encoding = u"UTF-16";
  o.xmlDecl = true;
  const std::string bytes = serialize(
      [](FormatterListener &l) {
        // The character stays a surrogate pair in UTF-16 output: D800 DC00, stored as the bytes 00
        // D8 00 DC.
        start(l, u"r", {{u"a", u"\U00010000"}});
        text(l, u"\u00E9<");
        end(l, u"r");
      },
      o);
  // Non-indenting: no newline after the declaration without a doctype, none at the end.
  const std::u16string plain =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"\U00010000\">\u00E9&lt;</r>";
  std::string withoutNewlines = "\xFF\xFE";
  for (char16_t unit : plain) {
    withoutNewlines += static_cast<char>(unit & 0xFF);
    withoutNewlines += static_cast<char>(unit >> 8);
  }
  EXPECT_EQ(bytes, withoutNewlines);
}

TEST_F(XmlSerializerTest, WithoutAByteStreamTheTextIsUTF16) {
  KestroDOMString target;
  DOMStringPrintWriter writer(target);
  Options o;
  // Without a requested encoding the writer decides: this one, which fills a string, gives UTF-16,
  // while a writer on a byte stream gives UTF-8. The string gets no byte order mark.
  o.encoding = u"";
  o.xmlDecl = true;
  auto serializer = make(writer, o);
  EXPECT_EQ(
      narrow(std::u16string(serializer->getEncoding().c_str(), serializer->getEncoding().length())),
      "UTF-16");
  serializer->startDocument();
  start(*serializer, u"r");
  text(*serializer, u"\u20AC\U0001F600\n");
  end(*serializer, u"r");
  serializer->endDocument();
  // Without a stream the newline is "\r\n".
  EXPECT_EQ(std::u16string(target.c_str(), target.length()),
            u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u20AC\U0001F600\r\n</r>");
}

TEST_F(XmlSerializerTest, Queries) {
  MemoryStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  Options o;
  o.encoding = u"";
  o.version = u"1.1";
  o.indent = true;
  o.indentAmount = 3;
  o.doctypeSystem = u"s";
  o.doctypePublic = u"p";
  auto serializer = make(writer, o);
  EXPECT_EQ(serializer->getOutputFormat(), FormatterListener::OUTPUT_METHOD_XML);
  EXPECT_TRUE(serializer->isXML1_1Version());
  EXPECT_EQ(serializer->getWriter(), &writer);
  EXPECT_EQ(serializer->getIndent(), 3);
  // The query returns the encoding that was chosen, not the empty name that was asked for.
  EXPECT_EQ(narrow(std::u16string(serializer->getEncoding().c_str())), "UTF-8");
  EXPECT_EQ(narrow(std::u16string(serializer->getDoctypeSystem().c_str())), "s");
  EXPECT_EQ(narrow(std::u16string(serializer->getDoctypePublic().c_str())), "p");

  // The amount is still 3 in the options, but with indentation off the serializer reports 0.
  o.indent = false;
  o.version = u"1.0";
  auto plain = make(writer, o);
  EXPECT_FALSE(plain->isXML1_1Version());
  EXPECT_EQ(plain->getIndent(), 0);
}

TEST_F(XmlSerializerTest, EveryVariantIsRegistered) {
  // A second initialiser going away leaves the first one's registrations in place.
  delete new XMLSupportInit(KestroMemMgrs::getDefault());
  EXPECT_EQ(XMLSupportInit::getInitCount(), 1u);
  // The indexes are cast to the enumerations, giving 3 * 2 * 2 = 12 combinations. A new writer
  // family or version would need a higher bound here to be covered.
  for (int family = 0; family < 3; ++family) {
    for (int version = 0; version < 2; ++version) {
      for (bool indenting : {false, true}) {
        EXPECT_NE(KestroXMLSerializerFactory::getCreator(
                      static_cast<KestroXMLSerializerFactory::eWriterFamily>(family),
                      static_cast<FormatterListener::eXMLVersion>(version), indenting),
                  nullptr)
            << family << version << indenting;
      }
    }
  }
  // Each variant writes the same simple document.
  for (const char16_t *encoding : {u"UTF-8", u"UTF-16LE", u"ISO-8859-1"}) {
    for (const char16_t *version : {u"1.0", u"1.1"}) {
      for (bool indenting : {false, true}) {
        Options o;
        o.encoding = encoding;
        o.version = version;
        o.indent = indenting;
        std::string bytes = serialize(textIn(u"a&b"), o);
        // Characters 4 and 5 are the "16" in "UTF-16LE". For "UTF-8" and "ISO-8859-1" the test at
        // index 4 already fails, so the shorter name is not read past its end.
        if (encoding[4] == u'1' && encoding[5] == u'6') {
          std::string narrowed;
          // The document is ASCII, so the high byte of each unit must be zero and the low bytes
          // alone give the text. This also shows that UTF-16LE output has no byte order mark,
          // since its second byte would not be zero.
          for (std::size_t i = 0; i < bytes.size(); i += 2) {
            EXPECT_EQ(bytes[i + 1], '\0');
            narrowed += bytes[i];
          }
          bytes = narrowed;
        }
        EXPECT_EQ(bytes, indenting ? "<r>a&amp;b</r>\n" : "<r>a&amp;b</r>")
            << narrow(encoding) << narrow(version) << indenting;
      }
    }
  }
}

TEST_F(XmlSerializerTest, AllocatesFromItsManager) {
  // The manager stands outside the block so that it outlives the serializer and can be checked
  // once everything has been destroyed.
  test::CountingMemoryManager manager;
  {
    MemoryStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    // The factory is called directly because make passes the default manager.
    std::unique_ptr<FormatterListener> serializer(KestroXMLSerializerFactory::create(
        manager, writer, KestroDOMString(u"1.0"), true, 2, KestroDOMString(u"UTF-8"),
        KestroDOMString(), KestroDOMString(u"s.dtd"), KestroDOMString(), true,
        KestroDOMString(u"no")));
    // The serializer itself and its copies of the properties come from the manager.
    EXPECT_GT(manager.live(), 0u);
    serializer->startDocument();
    // Fifty open elements make the serializer keep state for a deep tree, so that storage which
    // grows with depth is part of the check.
    for (int i = 0; i < 50; ++i) {
      start(*serializer, u"e");
    }
    for (int i = 0; i < 50; ++i) {
      end(*serializer, u"e");
    }
    serializer->endDocument();
  }
  // Without this check the next one would also pass if the manager had not been used at all.
  EXPECT_GT(manager.allocations(), 0u);
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

// --- failing devices -----------------------------------------------------------------------

TEST_F(XmlSerializerTest, DeviceFailureIsAnError) {
  MemoryStream stream;
  // The document is 40 bytes long and stays in the writer's buffer, so the calls before
  // endDocument succeed. The device then gets it as one write, refuses it whole and keeps nothing.
  stream.failAfter = 10;
  KestroOutputStreamPrintWriter writer(stream);
  auto serializer = make(writer, Options());
  serializer->startDocument();
  start(*serializer, u"root");
  text(*serializer, u"more than ten bytes of text");
  end(*serializer, u"root");
  EXPECT_THROW(serializer->endDocument(), XSLException);
  EXPECT_TRUE(stream.bytes.empty());
}

TEST_F(XmlSerializerTest, FailureInTheMiddleOfALongDocument) {
  MemoryStream stream;
  stream.failAfter = 5000;
  KestroOutputStreamPrintWriter writer(stream);
  auto serializer = make(writer, Options());
  serializer->startDocument();
  start(*serializer, u"root");
  bool threw = false;
  try {
    // The loop offers 100000 bytes against a limit of 5000, so the buffer has to be passed on many
    // times and the failure must surface from characters, without endDocument being called.
    for (int i = 0; i < 10000; ++i) {
      text(*serializer, u"0123456789");
    }
  } catch (const XSLException &) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  // Earlier writes may have gone through, so the size is not exact; it just cannot exceed the
  // limit.
  EXPECT_LE(stream.bytes.size(), 5000u);
}

TEST_F(XmlSerializerTest, FullDeviceIsAnError) {
  // On Linux this device can be opened, but writes to it fail as on a full disk. Where it cannot
  // be opened the test is skipped and not failed.
  if (std::FILE *probe = std::fopen("/dev/full", "wb")) {
    std::fclose(probe);
  } else {
    GTEST_SKIP() << "no /dev/full here";
  }
  {
    KestroFileOutputStream stream(KestroDOMString(u"/dev/full"), KestroMemMgrs::getDefault());
    KestroOutputStreamPrintWriter writer(stream);
    auto serializer = make(writer, Options());
    serializer->startDocument();
    start(*serializer, u"r");
    end(*serializer, u"r");
    // The few bytes are still buffered at this point, so the error appears when endDocument passes
    // them to the file.
    EXPECT_THROW(serializer->endDocument(), XSLException);
  }
  {
    // A C stream without buffering reports the short count of its first write.
    std::FILE *file = std::fopen("/dev/full", "wb");
    ASSERT_NE(file, nullptr);
    // With its usual buffer the C library would accept the few bytes and report the failure no
    // sooner than its own flush. The call has to come before any other operation on the file.
    std::setvbuf(file, nullptr, _IONBF, 0);
    {
      // The inner block ends the life of the stream before the file is closed, so its destructor
      // does not meet a closed file. Closing the file is left to the test.
      KestroFStreamOutputStream stream(file, KestroMemMgrs::getDefault());
      KestroOutputStreamPrintWriter writer(stream);
      auto serializer = make(writer, Options());
      serializer->startDocument();
      start(*serializer, u"r");
      end(*serializer, u"r");
      EXPECT_THROW(serializer->endDocument(), XSLException);
    }
    std::fclose(file);
  }
}

TEST_F(XmlSerializerTest, EndDocumentFlushesTheDevice) {
  MemoryStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  auto serializer = make(writer, Options());
  serializer->startDocument();
  start(*serializer, u"r");
  end(*serializer, u"r");
  // Nothing has reached the device yet; the four bytes arrive with endDocument.
  EXPECT_EQ(stream.bytes, "");
  serializer->endDocument();
  EXPECT_EQ(stream.bytes, "<r/>");
  // More than one flush is allowed, as the count is not part of the contract; none at all would
  // leave data in the device's own buffer.
  EXPECT_GE(stream.flushes, 1);
}

} // namespace
} // namespace kestro

namespace kestro {
namespace {

// This is a plain TEST because the fixture above keeps an initialiser alive for its whole suite,
// and here the count must be able to drop to zero.
TEST(XmlSupportInitTest, LastInitialiserRemovesTheSerializers) {
  ASSERT_EQ(XMLSupportInit::getInitCount(), 0u);
  {
    XMLSupportInit init(KestroMemMgrs::getDefault());
    EXPECT_NE(KestroXMLSerializerFactory::getCreator(KestroXMLSerializerFactory::WRITER_UTF8,
                                                     FormatterListener::XML_VERSION_1_0, false),
              nullptr);
  }
  EXPECT_EQ(KestroXMLSerializerFactory::getCreator(KestroXMLSerializerFactory::WRITER_UTF8,
                                                   FormatterListener::XML_VERSION_1_0, false),
            nullptr);
  // The stream and writer are in working order, so the missing registration is the one reason for
  // create to fail. It must throw and not return null, since make and the other callers do not
  // check the pointer.
  MemoryStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  EXPECT_THROW(KestroXMLSerializerFactory::create(
                   KestroMemMgrs::getDefault(), writer, KestroDOMString(u"1.0"), false, 0,
                   KestroDOMString(u"UTF-8"), KestroDOMString(), KestroDOMString(),
                   KestroDOMString(), false, KestroDOMString()),
               std::logic_error);
}

} // namespace
} // namespace kestro
