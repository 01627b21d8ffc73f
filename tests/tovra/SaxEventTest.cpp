// Event sequences of the SAX2 reader for small documents, compared as text logs.
#include "SaxTestSupport.hpp"

#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/util/XMLUni.hpp"

#include <gtest/gtest.h>

using namespace tovra;
using saxtest::EventLog;

namespace {

// Runs small XML documents through SAX2XMLReaderImpl and compares what its handlers receive with
// fixed text. The table tests wire one EventLog to each handler slot, parse a row's document from
// memory and compare the whole log with the row's expected string. The tests after the table cover
// external files, locator positions, reuse of a reader and attribute lookup, with small local
// handlers where a log line cannot show the point. Handlers must be set before parse, because the
// events arrive while parse runs.
struct Case {
  // Becomes the test's name suffix, so two rows must still differ after punctuation and spaces
  // turn into underscores.
  const char *name;
  const char *xml;
  // Value for the namespace-prefixes feature. When true, the xmlns declarations are expected among
  // the attributes as well as in the prefix lines.
  bool prefixes;
  // The whole log, compared exactly, so a missing, extra or reordered event fails the row.
  const char *expected;
};

// An element line reads qname {uri}local, then @qname{uri}local:type="value" for each attribute,
// so p:x="1" with p bound to urn:p gives @p:x{urn:p}x:CDATA="1". Prefix mappings end in the
// reverse of the order in which they were declared. Attributes filled in from the DTD follow the
// written ones, and a second declaration of the same attribute or entity is expected to leave no
// trace: entity f stays 'F', not 'second'.
const Case kCases[] = {
    {"plain", R"(<a x="1">hi<b/></a>)", false,
     "startDocument\n"
     "start a {}a @x{}x:CDATA=\"1\"\n"
     "chars \"hi\"\n"
     "start b {}b\n"
     "end b\n"
     "end a\n"
     "endDocument\n"},
    {"namespaces", R"(<p:a xmlns:p="urn:p" xmlns="urn:d" p:x="1" y="2"><b/></p:a>)", false,
     "startDocument\n"
     "prefix p=urn:p\n"
     "prefix =urn:d\n"
     "start p:a {urn:p}a @p:x{urn:p}x:CDATA=\"1\" @y{}y:CDATA=\"2\"\n"
     "start b {urn:d}b\n"
     "end b\n"
     "end p:a\n"
     "endPrefix \n"
     "endPrefix p\n"
     "endDocument\n"},
    {"namespace prefixes as attributes",
     R"(<p:a xmlns:p="urn:p" xmlns="urn:d" p:x="1" y="2"><b xmlns=""/></p:a>)", true,
     "startDocument\n"
     "prefix p=urn:p\n"
     "prefix =urn:d\n"
     "start p:a {urn:p}a @xmlns:p{http://www.w3.org/2000/xmlns/}p:CDATA=\"urn:p\" "
     "@xmlns{http://www.w3.org/2000/xmlns/}xmlns:CDATA=\"urn:d\" @p:x{urn:p}x:CDATA=\"1\" "
     "@y{}y:CDATA=\"2\"\n"
     "prefix =\n"
     "start b {}b @xmlns{http://www.w3.org/2000/xmlns/}xmlns:CDATA=\"\"\n"
     "end b\n"
     "endPrefix \n"
     "end p:a\n"
     "endPrefix \n"
     "endPrefix p\n"
     "endDocument\n"},
    {"attribute types and defaults from the DTD",
     "<!DOCTYPE r [\n"
     "<!-- in dtd -->\n"
     "<?pi-in-dtd x?>\n"
     "<!ELEMENT r (e)*>\n"
     "<!ATTLIST e id ID #IMPLIED ref IDREF #IMPLIED n NMTOKEN 'tok' c (a|b) 'a' f CDATA #FIXED "
     "'fx' u CDATA #IMPLIED>\n"
     "<!ATTLIST e id CDATA #IMPLIED ref CDATA 'late'>\n"
     "]>\n"
     "<!-- doc -->\n"
     "<r><e id='i1' ref='i1' u='x'/></r>",
     false,
     "startDocument\n"
     "startDTD r (null) (null)\n"
     "comment \" in dtd \"\n"
     "elementDecl r (e)*\n"
     "attributeDecl e id ID #IMPLIED (null)\n"
     "attributeDecl e ref IDREF #IMPLIED (null)\n"
     "attributeDecl e n NMTOKEN (null) tok\n"
     "attributeDecl e c (a|b) (null) a\n"
     "attributeDecl e f CDATA #FIXED fx\n"
     "attributeDecl e u CDATA #IMPLIED (null)\n"
     "endDTD\n"
     "comment \" doc \"\n"
     "start r {}r\n"
     "start e {}e @id{}id:ID=\"i1\" @ref{}ref:IDREF=\"i1\" @u{}u:CDATA=\"x\" "
     "@n{}n:NMTOKEN=\"tok\" @c{}c:ENUMERATION=\"a\" @f{}f:CDATA=\"fx\"\n"
     "end e\n"
     "end r\n"
     "endDocument\n"},
    {"CDATA, comments and processing instructions",
     "<?xml version='1.0'?><!--c1--><?p d?><a><![CDATA[x<y]]>t<?q?></a><!--c2-->", false,
     "startDocument\n"
     "comment \"c1\"\n"
     "pi p \"d\"\n"
     "start a {}a\n"
     "startCDATA\n"
     "chars \"x<y\"\n"
     "endCDATA\n"
     "chars \"t\"\n"
     "pi q \"\"\n"
     "end a\n"
     "comment \"c2\"\n"
     "endDocument\n"},
    {"internal entities expanded at every reference",
     "<!DOCTYPE a [<!ENTITY e 'v<b>&f;</b>'><!ENTITY f 'F'><!ENTITY f 'second'>]>"
     "<a t='&f;'>&e;&e;&lt;&#65;&#x1D11E;</a>",
     false,
     "startDocument\n"
     "startDTD a (null) (null)\n"
     "internalEntity e \"v<b>&f;</b>\"\n"
     "internalEntity f \"F\"\n"
     "endDTD\n"
     "start a {}a @t{}t:CDATA=\"F\"\n"
     "chars \"v\"\n"
     "start b {}b\n"
     "chars \"F\"\n"
     "end b\n"
     "chars \"v\"\n"
     "start b {}b\n"
     "chars \"F\"\n"
     "end b\n"
     "chars \"<A\xF0\x9D\x84\x9E\"\n"
     "end a\n"
     "endDocument\n"},
    {"notations and unparsed entities",
     "<!DOCTYPE a [<!NOTATION gif SYSTEM 'image/gif'><!ENTITY pic SYSTEM 'pics/p.gif' NDATA gif>"
     "<!ATTLIST a src ENTITY #IMPLIED>]><a src='pic'/>",
     false,
     "startDocument\n"
     "startDTD a (null) (null)\n"
     "notation gif (null) image/gif\n"
     "unparsed pic (null) file:///base/dir/pics/p.gif gif\n"
     "attributeDecl a src ENTITY #IMPLIED (null)\n"
     "endDTD\n"
     "start a {}a @src{}src:ENTITY=\"pic\"\n"
     "end a\n"
     "endDocument\n"},
    {"parameter entities in the internal subset",
     "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY q 'Q'>\"> %p; <!ENTITY % p 'ignored'>]><a>&q;</a>",
     false,
     "startDocument\n"
     "startDTD a (null) (null)\n"
     "internalEntity %p \"<!ENTITY q 'Q'>\"\n"
     "internalEntity q \"Q\"\n"
     "endDTD\n"
     "start a {}a\n"
     "chars \"Q\"\n"
     "end a\n"
     "endDocument\n"},
};

class SaxEvents : public ::testing::TestWithParam<Case> {};

TEST_P(SaxEvents, LogMatches) {
  const Case &c = GetParam();
  SAX2XMLReaderImpl reader;
  // Set for each row, false included, so no row depends on the reader's default.
  reader.setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, c.prefixes);
  EventLog log;
  reader.setContentHandler(&log);
  reader.setLexicalHandler(&log);
  reader.setDTDHandler(&log);
  reader.setDeclarationHandler(&log);
  reader.setErrorHandler(&log);
  auto src = saxtest::memSource(c.xml, "file:///base/dir/doc.xml");
  reader.parse(src);
  EXPECT_EQ(c.expected, log.log);
  EXPECT_TRUE(log.fatals.empty());
  // The streamed part runs only when the check fails, which is when errors has a first entry, so
  // front() is not reached on an empty vector.
  EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

INSTANTIATE_TEST_SUITE_P(Table, SaxEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           // GoogleTest accepts only letters, digits and underscores here, so each
                           // other character becomes '_': "CDATA, comments and processing
                           // instructions" turns into
                           // "CDATA__comments_and_processing_instructions".
                           std::string n;
                           for (const char *p = info.param.name; *p != 0; ++p) {
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

// Returns a new string, so a caller that passes c_str() straight on may use the pointer only until
// the end of that full expression.
std::string dataPath(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name;
}

// The DTD's own declarations must arrive between startEntity [dtd] and endEntity [dtd], and these
// inside startDTD and endDTD. The content of ext.ent appears in place of the reference with no
// entity lines around it, and attribute d comes from the default 'dflt' in the external subset.
TEST(SaxExternal, ExternalSubsetAndEntityFromLocalFiles) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setLexicalHandler(&log);
  reader.setDeclarationHandler(&log);
  reader.setErrorHandler(&log);
  const std::string dtd = dataPath("ext.dtd");
  const std::string ent = dataPath("ext.ent");
  reader.parse(dataPath("doc-ext.xml").c_str());
  EXPECT_EQ("startDocument\n"
            "startDTD a (null) ext.dtd\n"
            "startEntity [dtd]\n"
            "comment \" external subset \"\n"
            "externalEntity ext (null) ext.ent\n"
            "attributeDecl a d CDATA (null) dflt\n"
            "endEntity [dtd]\n"
            "endDTD\n"
            "start a {}a @d{}d:CDATA=\"dflt\"\n"
            "start x {}x\n"
            "chars \"ext\"\n"
            "end x\n"
            "end a\n"
            "endDocument\n",
            log.log);
  EXPECT_TRUE(log.fatals.empty());
}

// Same document as in the test above, with the external subset turned off. Without the subset
// neither the entity ext nor the default for d is declared, so the reference shows up as a skipped
// entity, element a has no attributes, and the parse still reaches endDocument.
TEST(SaxExternal, LoadExternalDtdOffSkipsTheSubset) {
  SAX2XMLReaderImpl reader;
  reader.setFeature(XMLUni::fgTovraLoadExternalDTD, false);
  EventLog log;
  reader.setContentHandler(&log);
  reader.setLexicalHandler(&log);
  reader.setErrorHandler(&log);
  reader.parse(dataPath("doc-ext.xml").c_str());
  EXPECT_EQ("startDocument\n"
            "startDTD a (null) ext.dtd\n"
            "endDTD\n"
            "start a {}a\n"
            "skipped ext\n"
            "end a\n"
            "endDocument\n",
            log.log);
}

TEST(SaxLocator, LineAndColumnOnEveryEvent) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  // Must be set before the parse, since each line takes its position from the locator at the
  // moment it is written.
  log.withLocation = true;
  reader.setContentHandler(&log);
  reader.setLexicalHandler(&log);
  // Columns count from 1 and point past the markup. "<a>" fills columns 1 to 3 and gives 1:4;
  // "<b/>" starts at 2:3 and gives 2:7 for both its start and its end, as one tag causes both
  // events; the eight characters of the comment move 3:7 to 3:15.
  auto src = saxtest::memSource("<a>\n  <b/>\n  text<!--c-->\n</a>", "loc.xml");
  reader.parse(src);
  // The position is the one just after the markup that produced the event (for
  // start-document, the start of the input).
  EXPECT_EQ("startDocument @1:1\n"
            "start a {}a @1:4\n"
            "chars \"\n  \" @2:3\n"
            "start b {}b @2:7\n"
            "end b @2:7\n"
            "chars \"\n  text\" @3:7\n"
            "comment \"c\" @3:15\n"
            "chars \"\n\" @4:1\n"
            "end a @4:5\n"
            "endDocument @4:5\n",
            log.log);
  ASSERT_NE(nullptr, log.locator);
}

// The locator is asked inside the callback because its answer follows the entity being read: a is
// reported from doc-ext.xml and x, which comes from the replacement text, from ext.ent.
TEST(SaxLocator, SystemIdOfTheEntityBeingRead) {
  struct Ids : EventLog {
    std::vector<std::string> ids;
    void startElement(const XMLCh *const u, const XMLCh *const l, const XMLCh *const q,
                      const Attributes &a) override {
      ids.push_back(saxtest::utf8(locator->getSystemId()));
      // Passing the event on keeps the normal log line; only the id is recorded in addition.
      EventLog::startElement(u, l, q, a);
    }
  } log;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&log);
  reader.parse(dataPath("doc-ext.xml").c_str());
  ASSERT_EQ(2u, log.ids.size());
  EXPECT_EQ(dataPath("doc-ext.xml"), log.ids[0]);
  EXPECT_EQ(dataPath("ext.ent"), log.ids[1]);
}

// The first parse leaves the reader in the middle of an unclosed b, so the second one shows that
// no open elements or failure state carry over. It also shows that a feature can be changed
// between two parses of the same reader.
TEST(SaxReader, ReusableAfterFailureAndNamespacesOff) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  auto bad = saxtest::memSource("<a><b></a>", "bad.xml");
  EXPECT_THROW(reader.parse(bad), SAXParseException);
  // Drops the events that were logged before the failure, so the comparison below sees only the
  // second document.
  log.log.clear();
  reader.setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
  // The prefix q is not bound. With namespaces off that is accepted, the uri and local name are
  // empty, and xmlns:z is an ordinary attribute without a prefix line.
  auto good = saxtest::memSource("<q:a xmlns:z='urn:z' q:x='1'/>", "good.xml");
  reader.parse(good);
  EXPECT_EQ("startDocument\n"
            "start q:a {} @xmlns:z{}:CDATA=\"urn:z\" @q:x{}:CDATA=\"1\"\n"
            "end q:a\n"
            "endDocument\n",
            log.log);
  EXPECT_FALSE(reader.getFeature(XMLUni::fgSAX2CoreNameSpaces));
}

TEST(SaxReader, UnknownFeatureIsRejected) {
  SAX2XMLReaderImpl reader;
  EXPECT_THROW(reader.setFeature(u"urn:no-such-feature", true), SAXNotRecognizedException);
  EXPECT_THROW(reader.getProperty(u"urn:no-such-property"), SAXNotRecognizedException);
  // The setter takes a pointer to non-const data, hence the cast on the literal. The check below
  // compares the text and not the pointer, so it holds whether the reader keeps the pointer or a
  // copy.
  reader.setProperty(XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation,
                     const_cast<XMLCh *>(u"s.xsd"));
  EXPECT_EQ(u"s.xsd", std::u16string(static_cast<const XMLCh *>(reader.getProperty(
                          XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation))));
}

TEST(SaxReader, HandlerExceptionLeavesParseUnchanged) {
  struct Thrower : DefaultHandler {
    int elements = 0;
    void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                      const Attributes &) override {
      // Throws at b, the second start tag. The count of 2 checked afterwards proves that c and d
      // were not delivered once the handler had thrown.
      if (++elements == 2) {
        throw std::runtime_error("stop here");
      }
    }
  } handler;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&handler);
  auto src = saxtest::memSource("<a><b/><c/><d/></a>");
  try {
    reader.parse(src);
    // Reached only if parse swallowed the exception.
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ("stop here", e.what());
  }
  EXPECT_EQ(2, handler.elements);
  // The reader is usable again after the exception.
  handler.elements = -100;
  auto again = saxtest::memSource("<a><b/></a>");
  reader.parse(again);
  // Starting from -100, the two elements of the second document give -98. The count cannot pass
  // through 2 on the way, so the handler does not throw again.
  EXPECT_EQ(-98, handler.elements);
}

// Looks attributes up by index, by qualified name and by uri with local name. The declaration
// xmlns:p is not listed, as the namespace-prefixes feature is not turned on, so p:x has index 0
// and y index 1. An unknown name gives -1 and an index past the end a null value, which utf8
// prints as (null).
TEST(SaxReader, AttributesLookups) {
  struct Probe : DefaultHandler {
    std::string out;
    void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                      const Attributes &a) override {
      out += std::to_string(a.getIndex(u"urn:p", u"x")) + " " + std::to_string(a.getIndex(u"y")) +
             " " + std::to_string(a.getIndex(u"nope")) + " " + saxtest::utf8(a.getValue(u"p:x")) +
             " " + saxtest::utf8(a.getType(u"", u"y")) + " " + saxtest::utf8(a.getValue(99)) + " " +
             saxtest::utf8(a.getValue(u"urn:p", u"x"));
    }
  } probe;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&probe);
  auto src = saxtest::memSource("<a xmlns:p='urn:p' p:x='px' y='yv'/>");
  reader.parse(src);
  EXPECT_EQ("0 1 -1 px CDATA (null) px", probe.out);
}

} // namespace
