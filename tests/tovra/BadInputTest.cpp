// Hostile and malformed input: every case ends in a SAXParseException that says
// where, without a crash, a hang, unbounded memory or a network connection.
#include "SaxTestSupport.hpp"

#include "tovra/parsers/SAX2XMLReaderImpl.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tovra;
using saxtest::EventLog;

namespace {

// Ten levels of entities, each made of ten references to the level below, so &l10; stands for
// 10^10 copies of the two-character l0: 20 billion characters from less than a kilobyte of input.
std::string billionLaughs() {
  std::string s = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY l0 'ha'>";
  for (int i = 1; i <= 10; ++i) {
    s += "<!ENTITY l" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) {
      s += "&l" + std::to_string(i - 1) + ";";
    }
    s += "'>";
  }
  return s + "]><l>&l10;</l>";
}

// One flat entity of 50,000 characters referenced 50,000 times: 2.5 billion characters from about
// 300 KB. No entity refers to another, so a limit on nesting alone would not stop it; the total
// expansion has to be bounded.
std::string quadraticBlowup() {
  std::string s = "<!DOCTYPE q [<!ENTITY big '" + std::string(50000, 'x') + "'>]><q>";
  for (int i = 0; i < 50000; ++i) {
    s += "&big;";
  }
  return s + "</q>";
}

std::string deepNesting(int depth) {
  std::string s;
  // Each level costs 7 bytes, 3 for the start tag and 4 for the end tag. The cast makes the
  // multiplication run in size_t, so a large depth cannot overflow int.
  s.reserve(static_cast<std::size_t>(depth) * 7 + 8);
  for (int i = 0; i < depth; ++i) {
    s += "<a>";
  }
  for (int i = 0; i < depth; ++i) {
    s += "</a>";
  }
  return s;
}

// `count` attributes declared with a default for element e, then `elements` empty e
// elements: each gets every default.
std::string defaultedAttributes(int count, int elements) {
  std::string s = "<!DOCTYPE r [<!ATTLIST e";
  for (int i = 0; i < count; ++i) {
    s += " a" + std::to_string(i) + " CDATA 'v'";
  }
  s += ">]><r>";
  for (int i = 0; i < elements; ++i) {
    s += "<e/>";
  }
  return s + "</r>";
}

struct Bad {
  const char *name;
  std::string xml;
  XMLFileLoc line; // 0: any line
  // Must occur somewhere in the message. An empty string is found in any message, so such rows
  // check only the location and that there is a message.
  const char *messagePart;
};

std::vector<Bad> badInputs() {
  return {
      {"mismatched end tag", "<a>\n<b>\n</a>", 3, "mismatch"},
      {"unbound element prefix", "<a>\n<p:b/></a>", 2, "p"},
      {"unbound attribute prefix", "<a q:x='1'/>", 1, "q"},
      {"duplicate attribute", "<a x='1' x='2'/>", 1, "x"},
      {"duplicate expanded attribute name", "<a xmlns:p='urn:u' xmlns:q='urn:u' p:x='1' q:x='2'/>",
       1, "x"},
      {"control character", std::string("<a>\x01</a>"), 1, ""},
      {"truncated UTF-8", std::string("<a>\xC3"), 1, ""},
      {"invalid UTF-8", std::string("<a>\xFF\xFE</a>"), 1, ""},
      {"unknown encoding", "<?xml version='1.0' encoding='x-no-such-enc'?><a/>", 1, ""},
      {"empty document", "", 0, ""},
      {"white space only", "  \n ", 0, ""},
      {"text after the document element", "<a/>junk", 1, ""},
      {"two document elements", "<a/><b/>", 1, ""},
      {"undeclared entity", "<a>&nope;</a>", 1, "nope"},
      {"unterminated comment", "<a><!-- x</a>", 1, ""},
      {"reserved xml prefix rebound", "<a xmlns:xml='urn:other'/>", 1, ""},
      {"billion laughs", billionLaughs(), 0, ""},
      {"quadratic blowup", quadraticBlowup(), 0, ""},
      {"300000 nested elements", deepNesting(300000), 0, ""},
      {"default attribute blowup", defaultedAttributes(200, 5100), 0, "Attribute defaulting"},
      {"recursive entity", "<!DOCTYPE a [<!ENTITY r '&s;'><!ENTITY s '&r;'>]><a>&r;</a>", 0, ""},
  };
}

class BadInput : public ::testing::TestWithParam<Bad> {};

TEST_P(BadInput, EndsInParseExceptionWithLocation) {
  const Bad &b = GetParam();
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  auto src = saxtest::memSource(b.xml, "bad.xml");
  try {
    reader.parse(src);
    // FAIL returns from the test, so the checks on the handler's log below run only after a
    // SAXParseException was caught.
    FAIL() << "parsed without error: " << b.name;
  } catch (const SAXParseException &e) {
    EXPECT_EQ("bad.xml", saxtest::utf8(e.getSystemId()));
    if (b.line != 0) {
      EXPECT_EQ(b.line, e.getLineNumber()) << saxtest::utf8(e.getMessage());
    } else {
      // Even rows that do not pin the line need a real one: lines count from 1, so 0 would mean no
      // location.
      EXPECT_GE(e.getLineNumber(), 1u);
    }
    const std::string msg = saxtest::utf8(e.getMessage());
    EXPECT_FALSE(msg.empty());
    EXPECT_NE(std::string::npos, msg.find(b.messagePart)) << msg;
  }
  // The handler heard the same fatal error first; it did not throw, and the parse
  // failed all the same.
  ASSERT_EQ(1u, log.fatals.size()) << b.name;
  EXPECT_EQ(std::string::npos, log.log.find("endDocument"));
}

INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(badInputs()),
                         [](const ::testing::TestParamInfo<Bad> &info) {
                           std::string n;
                           // googletest allows only letters, digits and underscores in a parameter
                           // name, so "truncated UTF-8" becomes truncated_UTF_8. Names must still
                           // differ after this replacement. The cast matters because isalnum is
                           // undefined for negative char values.
                           for (const char *p = info.param.name; *p != 0; ++p) {
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

TEST(BadInputDefaults, WithoutErrorHandlerTheParseStillThrows) {
  SAX2XMLReaderImpl reader;
  auto src = saxtest::memSource("<a><b></a>", "x.xml");
  EXPECT_THROW(reader.parse(src), SAXParseException);
}

TEST(BadInputDefaults, ErrorHandlerExceptionWins) {
  struct Strict : DefaultHandler {
    void fatalError(const SAXParseException &) override { throw std::logic_error("mine"); }
  } strict;
  SAX2XMLReaderImpl reader;
  reader.setErrorHandler(&strict);
  auto src = saxtest::memSource("<a><b></a>", "x.xml");
  EXPECT_THROW(reader.parse(src), std::logic_error);
}

TEST(BadInputDefaults, EventsStopAtTheFatalError) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  // p is not bound, so the fatal error falls on the third start tag. The events for a and b are
  // already out by then; p:c, d and the end of a must not appear.
  auto src = saxtest::memSource("<a><b/><p:c/><d/></a>", "x.xml");
  EXPECT_THROW(reader.parse(src), SAXParseException);
  EXPECT_EQ("startDocument\n"
            "start a {}a\n"
            "start b {}b\n"
            "end b\n",
            log.log);
}

TEST(BadInputDefaults, DepthWithinTheLimitParses) {
  SAX2XMLReaderImpl reader;
  // 200 levels must pass while the table's 300,000 must fail, so the depth limit has to lie
  // between the two.
  auto src = saxtest::memSource(deepNesting(200), "x.xml");
  EXPECT_NO_THROW(reader.parse(src));
}

TEST(BadInputDefaults, ModerateEntityExpansionParses) {
  // 5 million characters of replacement text: within the allowance.
  std::string s = "<!DOCTYPE q [<!ENTITY t '" + std::string(1000, 'y') + "'>]><q>";
  for (int i = 0; i < 5000; ++i) {
    s += "&t;";
  }
  s += "</q>";
  struct Count : DefaultHandler {
    std::size_t chars = 0;
    void characters(const XMLCh *const, const XMLSize_t n) override { chars += n; }
  } count;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&count);
  auto src = saxtest::memSource(s, "x.xml");
  reader.parse(src);
  EXPECT_EQ(5000000u, count.chars);
}

TEST(BadInputDefaults, DefaultedAttributesInProportionToTheInputParse) {
  // 1.5 million defaulted attributes: past the fixed allowance, but fewer than the
  // bytes of input multiplied by the allowed factor.
  struct Count : DefaultHandler {
    std::size_t attributes = 0;
    void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                      const Attributes &a) override {
      attributes += a.getLength();
    }
  } count;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&count);
  // Five defaults for each 4-byte empty element, about 1.25 attributes per byte of input. The
  // failing table row makes 200 x 5100 = 1,020,000 attributes from about 23 KB, some 44 per byte,
  // so the ratio separates the two and not the count.
  auto src = saxtest::memSource(defaultedAttributes(5, 300000), "x.xml");
  reader.parse(src);
  EXPECT_EQ(1500000u, count.attributes);
}

TEST(BadInputDefaults, ManyDeclarationsForOneElementKeepTheirTypes) {
  // Thousands of declarations for one element; the first declaration of a name wins.
  std::string s = "<!DOCTYPE e [<!ATTLIST e";
  for (int i = 0; i < 8000; ++i) {
    // Every thousandth name from a7 on (a7, a1007, up to a7007) is an NMTOKEN and the others are
    // CDATA, so a type attached to the wrong name shows up.
    s += " a" + std::to_string(i) + (i % 1000 == 7 ? " NMTOKEN 'n'" : " CDATA 'd'");
  }
  // The second list redeclares a7 as ID, which must be ignored, and adds b, which counts because
  // it is new. The element gives a7, b and a5 itself; a7007 and a7999 can only come from defaults.
  s += "><!ATTLIST e a7 ID #IMPLIED b IDREF #IMPLIED>]><e a7='x' b='x' a5='given'/>";
  EventLog log;
  SAX2XMLReaderImpl reader;
  reader.setContentHandler(&log);
  auto src = saxtest::memSource(s, "x.xml");
  reader.parse(src);
  EXPECT_NE(std::string::npos, log.log.find("@a7{}a7:NMTOKEN=\"x\"")) << log.log.substr(0, 200);
  EXPECT_NE(std::string::npos, log.log.find("@b{}b:IDREF=\"x\""));
  EXPECT_NE(std::string::npos, log.log.find("@a5{}a5:CDATA=\"given\""));
  EXPECT_NE(std::string::npos, log.log.find("@a7007{}a7007:NMTOKEN=\"n\""));
  EXPECT_NE(std::string::npos, log.log.find("@a7999{}a7999:CDATA=\"d\""));
}

TEST(BadInputDefaults, MissingFileIsAParseError) {
  SAX2XMLReaderImpl reader;
  EventLog log;
  reader.setErrorHandler(&log);
  // A source that cannot be opened takes the same route as malformed text: the error handler hears
  // one fatal error and parse throws.
  EXPECT_THROW(reader.parse("/nonexistent/dir/none.xml"), SAXParseException);
  ASSERT_EQ(1u, log.fatals.size());
  EXPECT_NE(std::string::npos, log.fatals[0].find("could not be loaded")) << log.fatals[0];
}

} // namespace
