// DTD validation through the reader's validation features, and the SAX1 parser.
#include "SaxTestSupport.hpp"

#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/parsers/SAXParser.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/DocumentHandler.hpp"
#include "tovra/util/XMLUni.hpp"

#include <gtest/gtest.h>

using namespace tovra;
using saxtest::EventLog;

namespace {

// Checks DTD and XML Schema validation through reader features, then the SAX1 parser. parseWith
// and parseWithSchema build a fresh reader for each document, set the features, parse from memory
// and return the log and errors as an Outcome. A fatal problem leaves them as an exception, so an
// Outcome describes a parse that ran to its end. Sax1Log does the logging for the SAX1 tests. This
// DTD stops after its closing bracket, so that tests append a root element; it allows only e
// inside r and requires an ID on each e.
const char *kDtd = "<!DOCTYPE r [<!ELEMENT r (e)*><!ELEMENT e (#PCDATA)>"
                   "<!ATTLIST e id ID #REQUIRED>"
                   "<!ENTITY two '<e id=\"a\">x</e><e id=\"b\">y</e>'>]>";

// Holds copies, because the reader and the EventLog they come from are gone when the helper
// returns.
struct Outcome {
  std::string log;
  std::vector<std::string> errors;
  std::vector<std::string> fatals;
};

Outcome parseWith(const std::string &xml, bool validation, bool dynamic) {
  SAX2XMLReaderImpl reader;
  reader.setFeature(XMLUni::fgSAX2CoreValidation, validation);
  // Matters only together with validation: a document without a grammar is then accepted instead
  // of reported.
  reader.setFeature(XMLUni::fgTovraDynamic, dynamic);
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  auto src = saxtest::memSource(xml, "v.xml");
  reader.parse(src);
  return {log.log, log.errors, log.fatals};
}

// The DTD gives r element content only, so the line breaks and spaces around e are reported as
// ignorable. The text in e is declared as #PCDATA and stays a chars event.
TEST(SaxValidation, ValidDocumentHasNoErrorsAndIgnorableWhiteSpace) {
  const Outcome o = parseWith(std::string(kDtd) + "<r>\n <e id='i'>t</e>\n</r>", true, false);
  EXPECT_TRUE(o.errors.empty()) << o.errors.front();
  EXPECT_EQ("startDocument\n"
            "start r {}r\n"
            "ignorable \"\n \"\n"
            "start e {}e @id{}id:ID=\"i\"\n"
            "chars \"t\"\n"
            "end e\n"
            "ignorable \"\n\"\n"
            "end r\n"
            "endDocument\n",
            o.log);
}

TEST(SaxValidation, InvalidDocumentReportsErrorsButParses) {
  const Outcome o =
      parseWith(std::string(kDtd) + "<r><e>no id</e><x/><e id='d'/><e id='d'/></r>", true, false);
  // Missing required attribute, undeclared element (and content), duplicate ID.
  ASSERT_GE(o.errors.size(), 3u);
  for (const auto &e : o.errors) {
    EXPECT_EQ(0u, e.find("v.xml:1:")) << e;
  }
  EXPECT_TRUE(o.fatals.empty());
  EXPECT_NE(std::string::npos, o.log.find("endDocument"));
}

// The element x is as undeclared as in the test above, but with validation off nothing is
// reported.
TEST(SaxValidation, WithoutValidationNoValidityErrors) {
  const Outcome o = parseWith(std::string(kDtd) + "<r><x/></r>", false, false);
  EXPECT_TRUE(o.errors.empty());
}

// With dynamic off, a document that brings no DTD counts as invalid.
TEST(SaxValidation, AlwaysWithoutGrammarIsAnError) {
  EXPECT_FALSE(parseWith("<r/>", true, false).errors.empty());
}

// The two calls differ only in whether a DTD is present: a bare r passes, while the same settings
// report x once the DTD is there.
TEST(SaxValidation, DynamicValidatesOnlyDocumentsWithAGrammar) {
  EXPECT_TRUE(parseWith("<r/>", true, true).errors.empty());
  EXPECT_FALSE(parseWith(std::string(kDtd) + "<r><x/></r>", true, true).errors.empty());
}

TEST(SaxValidation, EntityContentReachesTheHandlerAtEveryReference) {
  const Outcome o = parseWith(std::string(kDtd) + "<r>&two;</r>", true, false);
  // Two references to the same entity would declare the IDs twice; one reference
  // is valid. The events of the single reference must be complete.
  EXPECT_TRUE(o.errors.empty()) << o.errors.front();
  EXPECT_EQ("startDocument\n"
            "start r {}r\n"
            "start e {}e @id{}id:ID=\"a\"\n"
            "chars \"x\"\n"
            "end e\n"
            "start e {}e @id{}id:ID=\"b\"\n"
            "chars \"y\"\n"
            "end e\n"
            "end r\n"
            "endDocument\n",
            o.log);
  const Outcome twice = parseWith(std::string(kDtd) + "<r>&two;&two;</r>", true, false);
  EXPECT_EQ(2u, [&] {
    std::size_t n = 0;
    // Each search starts one character past the last hit, so the loop ends when no further match
    // is left. The attribute must appear twice, once for each reference to the entity.
    for (std::size_t p = twice.log.find("id:ID=\"b\""); p != std::string::npos;
         p = twice.log.find("id:ID=\"b\"", p + 1)) {
      ++n;
    }
    return n;
  }());
  EXPECT_FALSE(twice.errors.empty()); // the repeated IDs
}

// XML Schema ------------------------------------------------------------------

std::string dataPath(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name;
}

// Empty location strings mean that the property is left unset. Validation is dynamic, so when no
// schema is used and the document has no DTD, nothing is reported.
Outcome parseWithSchema(const std::string &xml, const std::u16string &locations,
                        const std::u16string &noNamespace, bool schema = true) {
  SAX2XMLReaderImpl reader;
  reader.setFeature(XMLUni::fgSAX2CoreValidation, true);
  reader.setFeature(XMLUni::fgTovraDynamic, true);
  reader.setFeature(XMLUni::fgTovraSchema, schema);
  if (!locations.empty()) {
    // The cast only meets the setter's parameter type. The strings belong to the caller and live
    // until this function returns, so they outlast the parse.
    reader.setProperty(XMLUni::fgTovraSchemaExternalSchemaLocation,
                       const_cast<XMLCh *>(locations.c_str()));
  }
  if (!noNamespace.empty()) {
    reader.setProperty(XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation,
                       const_cast<XMLCh *>(noNamespace.c_str()));
  }
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  // Relative schema locations are taken against the document.
  auto src = saxtest::memSource(xml, dataPath("doc.xml").c_str());
  reader.parse(src);
  return {log.log, log.errors, log.fatals};
}

TEST(SaxSchema, NoNamespaceSchemaFromTheExternalLocation) {
  const Outcome ok = parseWithSchema("<r n='3'><v>1</v><v>2</v></r>", u"", u"nons.xsd");
  EXPECT_TRUE(ok.errors.empty()) << ok.errors.front();
  EXPECT_EQ("startDocument\nstart r {}r @n{}n:CDATA=\"3\"\nstart v {}v\nchars \"1\"\nend v\n"
            "start v {}v\nchars \"2\"\nend v\nend r\nendDocument\n",
            ok.log);
  const Outcome bad = parseWithSchema("<r n='x'><v>one</v></r>", u"", u"nons.xsd");
  // Two errors are expected for two bad values: 'x' in attribute n and 'one' in element v.
  EXPECT_EQ(2u, bad.errors.size());
  EXPECT_TRUE(bad.fatals.empty());
}

TEST(SaxSchema, NamespacedSchemaFromLocationPairs) {
  // A list of namespace and location pairs separated by white space; the two spaces check that a
  // run of blanks counts as one separator.
  const std::u16string pairs = u"urn:t  ns.xsd";
  EXPECT_TRUE(parseWithSchema("<t xmlns='urn:t' k='true'/>", pairs, u"").errors.empty());
  EXPECT_FALSE(parseWithSchema("<t xmlns='urn:t' k='maybe'/>", pairs, u"").errors.empty());
  // Both kinds at once.
  EXPECT_FALSE(parseWithSchema("<r n='1'><v>x</v></r>", pairs, u"nons.xsd").errors.empty());
}

// The value 'x' is an error in the first schema test. Here the location is still set but must have
// no effect.
TEST(SaxSchema, SchemaFeatureOffSkipsSchemaValidation) {
  const Outcome o = parseWithSchema("<r n='x'/>", u"", u"nons.xsd", false);
  EXPECT_TRUE(o.errors.empty()) << o.errors.front();
}

// Unlike an invalid document, an unusable schema throws. The message must hold the full path,
// which shows that the relative name was resolved against the document.
TEST(SaxSchema, SchemaThatCannotBeLoadedEndsTheParse) {
  try {
    parseWithSchema("<r n='1'/>", u"", u"no-such.xsd");
    FAIL() << "parsed";
  } catch (const SAXParseException &e) {
    const std::string msg = saxtest::utf8(e.getMessage());
    EXPECT_NE(std::string::npos, msg.find("could not be loaded")) << msg;
    EXPECT_NE(std::string::npos, msg.find(dataPath("no-such.xsd"))) << msg;
  }
}

TEST(SaxSchema, SchemaOnTheNetworkIsNotFetched) {
  EXPECT_THROW(parseWithSchema("<r n='1'/>", u"", u"http://127.0.0.1:9/s.xsd"), SAXParseException);
}

// SAX1 --------------------------------------------------------------------------

struct Sax1Log : DocumentHandler {
  std::string log;
  // Unlike EventLog this does not merge pieces, so the tests expect the short text in a single
  // call.
  void characters(const XMLCh *const c, const XMLSize_t n) override {
    log += "chars \"" + saxtest::utf8(c, n) + "\"\n";
  }
  void endDocument() override { log += "endDocument\n"; }
  void endElement(const XMLCh *const name) override { log += "end " + saxtest::utf8(name) + "\n"; }
  void ignorableWhitespace(const XMLCh *const, const XMLSize_t) override { log += "ignorable\n"; }
  void processingInstruction(const XMLCh *const t, const XMLCh *const d) override {
    log += "pi " + saxtest::utf8(t) + " " + saxtest::utf8(d) + "\n";
  }
  void resetDocument() override { log += "resetDocument\n"; }
  void setDocumentLocator(const Locator *const) override {}
  void startDocument() override { log += "startDocument\n"; }
  // Writes name:type=value for each attribute, then a bracket with two lookups by name: the first
  // attribute's value and that of "nope", which is expected to be (null).
  void startElement(const XMLCh *const name, AttributeList &attrs) override {
    log += "start " + saxtest::utf8(name);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      log += " " + saxtest::utf8(attrs.getName(i)) + ":" + saxtest::utf8(attrs.getType(i)) + "=" +
             saxtest::utf8(attrs.getValue(i));
    }
    // The guard is needed because the lookup takes its name from attribute 0, which does not exist
    // in an empty list.
    if (attrs.getLength() > 0) {
      log += " [" + saxtest::utf8(attrs.getValue(attrs.getName(0))) + "|" +
             saxtest::utf8(attrs.getValue("nope")) + "]";
    }
    log += "\n";
  }
};

// Even with namespaces on, the SAX1 attribute list includes xmlns:p, here at index 0, which is why
// the bracket shows urn:p. The type ID of k comes from the DTD.
TEST(SaxParserSax1, QualifiedNamesAndNamespaceDeclarationsAsAttributes) {
  SAXParser parser;
  parser.setDoNamespaces(true);
  Sax1Log log;
  parser.setDocumentHandler(&log);
  auto src = saxtest::memSource("<!DOCTYPE p:a [<!ATTLIST p:a k ID #IMPLIED>]>"
                                "<p:a xmlns:p='urn:p' k='v'>t<?x y?></p:a>");
  parser.parse(src);
  EXPECT_EQ("resetDocument\n"
            "startDocument\n"
            "start p:a xmlns:p:CDATA=urn:p k:ID=v [urn:p|(null)]\n"
            "chars \"t\"\n"
            "pi x y\n"
            "end p:a\n"
            "endDocument\n",
            log.log);
}

// The prefix u is bound nowhere. The same text passes with namespaces off and must throw once the
// same parser has them turned on.
TEST(SaxParserSax1, NamespacesOffAcceptsUnboundPrefixes) {
  SAXParser parser;
  parser.setDoNamespaces(false);
  Sax1Log log;
  parser.setDocumentHandler(&log);
  auto src = saxtest::memSource("<u:a u:x='1'/>");
  parser.parse(src);
  EXPECT_EQ(
      "resetDocument\nstartDocument\nstart u:a u:x:CDATA=1 [1|(null)]\nend u:a\nendDocument\n",
      log.log);
  parser.setDoNamespaces(true);
  auto again = saxtest::memSource("<u:a u:x='1'/>");
  EXPECT_THROW(parser.parse(again), SAXParseException);
}

TEST(SaxParserSax1, ValidationSchemes) {
  SAXParser parser;
  EventLog errors;
  parser.setErrorHandler(&errors);
  const std::string invalid = std::string(kDtd) + "<r><x/></r>";
  for (auto scheme : {SAXParser::Val_Never, SAXParser::Val_Always, SAXParser::Val_Auto}) {
    // The log keeps errors across parses, so it is emptied to let the count below match this parse
    // alone.
    errors.errors.clear();
    parser.setValidationScheme(scheme);
    EXPECT_EQ(scheme, parser.getValidationScheme());
    auto src = saxtest::memSource(invalid);
    parser.parse(src);
    // True when errors are present exactly for the schemes that validate; Val_Auto counts as one
    // here because the document has a DTD.
    EXPECT_EQ(scheme != SAXParser::Val_Never, !errors.errors.empty()) << scheme;
    // One parser serves all rounds, so this also requires its counter to start again with each
    // parse.
    EXPECT_EQ(errors.errors.size(), parser.getErrorCount());
  }
  errors.errors.clear();
  parser.setValidationScheme(SAXParser::Val_Auto);
  // Without a DTD, Val_Auto must not validate, so the bare element gives no error.
  auto plain = saxtest::memSource("<r/>");
  parser.parse(plain);
  EXPECT_TRUE(errors.errors.empty());
}

} // namespace
