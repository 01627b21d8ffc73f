// What the back end has to say reaches the host's error handler, worded for a user of
// this layer, and never standard error; the back end's own error channels are left
// as the host had them.
#include "SaxTestSupport.hpp"

#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/util/XMLUni.hpp"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace tovra;
using saxtest::EventLog;

namespace {

std::string readData(const char *name) {
  std::ifstream in(std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  std::string stderrText;
  std::string log;
  std::vector<std::string> warnings, errors, fatals;
  bool threw = false;
  std::string exceptionText;
};

Outcome parse(const std::string &bytes, bool validate = false) {
  SAX2XMLReaderImpl reader;
  reader.setFeature(XMLUni::fgSAX2CoreValidation, validate);
  EventLog log;
  reader.setContentHandler(&log);
  reader.setErrorHandler(&log);
  auto src = saxtest::memSource(bytes, "m.xml");
  Outcome run;
  ::testing::internal::CaptureStderr();
  try {
    reader.parse(src);
  } catch (const SAXParseException &e) {
    run.threw = true;
    run.exceptionText = saxtest::utf8(e.getMessage());
  }
  run.stderrText = ::testing::internal::GetCapturedStderr();
  run.log = log.log;
  run.warnings = log.warnings;
  run.errors = log.errors;
  run.fatals = log.fatals;
  return run;
}

TEST(BackendMessage, EbcdicDocumentParsesWithoutAWord) {
  // libxml2 first decodes any EBCDIC page as EBCDIC-US, which has no e acute, and
  // says so on its own channel before it switches to the declared page.
  const std::string bytes = readData("ibm037.xml"); // "<a>x\u00E9y</a>" in IBM037
  ASSERT_FALSE(bytes.empty());
  const Outcome run = parse(bytes);
  EXPECT_FALSE(run.threw) << run.exceptionText;
  EXPECT_EQ("", run.stderrText);
  EXPECT_TRUE(run.warnings.empty() && run.errors.empty() && run.fatals.empty());
  EXPECT_NE(std::string::npos, run.log.find("chars \"x\xC3\xA9y\"")) << run.log;
}

TEST(BackendMessage, ValidityChecksOfDeclarationsOnlyWhenValidating) {
  // Two ID attributes for one element type break a validity constraint, which
  // libxml2 checks while it reads the declarations, whatever the mode.
  const std::string xml = "<!DOCTYPE e [<!ELEMENT e EMPTY>"
                          "<!ATTLIST e a ID #IMPLIED b ID #IMPLIED>]><e/>";
  const Outcome plain = parse(xml);
  EXPECT_FALSE(plain.threw);
  EXPECT_EQ("", plain.stderrText);
  EXPECT_TRUE(plain.errors.empty()) << plain.errors.front();

  const Outcome validating = parse(xml, true);
  EXPECT_FALSE(validating.threw);
  EXPECT_EQ("", validating.stderrText);
  ASSERT_FALSE(validating.errors.empty());
  EXPECT_NE(std::string::npos, validating.errors[0].find("ID")) << validating.errors[0];
}

struct Limit {
  std::string xml;
  const char *says;
};

TEST(BackendMessage, LimitsAreStatedWithoutBackEndOptions) {
  std::string elements;
  for (int i = 0; i < 1000; ++i) {
    elements += "<a>";
  }
  const std::string model = "<!DOCTYPE a [<!ELEMENT a " + std::string(300, '(') + "b" +
                            std::string(300, ')') + ">]><a/>";
  for (const Limit &limit : {Limit{elements, "nested more than"},
                             Limit{model, "A content model in the DTD is nested 129 levels deep"}}) {
    const Outcome run = parse(limit.xml);
    ASSERT_TRUE(run.threw);
    EXPECT_EQ("", run.stderrText);
    ASSERT_EQ(1u, run.fatals.size());
    EXPECT_EQ(std::string::npos, run.fatals[0].find("XML_PARSE")) << run.fatals[0];
    EXPECT_EQ(std::string::npos, run.exceptionText.find("XML_PARSE")) << run.exceptionText;
    EXPECT_NE(std::string::npos, run.exceptionText.find(limit.says)) << run.exceptionText;
  }
}

void hostStructured(void *, xmlErrorPtr) {}
void hostGeneric(void *, const char *, ...) {}

TEST(BackendMessage, HostErrorChannelsAreLeftAsTheyWere) {
  int marker = 0;
  xmlSetStructuredErrorFunc(&marker, hostStructured);
  xmlSetGenericErrorFunc(&marker, hostGeneric);
  parse("<a><b></a>");
  parse("<a/>");
  EXPECT_EQ(&hostStructured, xmlStructuredError);
  EXPECT_EQ(&marker, xmlStructuredErrorContext);
  EXPECT_EQ(&hostGeneric, xmlGenericError);
  EXPECT_EQ(&marker, xmlGenericErrorContext);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlSetGenericErrorFunc(nullptr, nullptr);
}

} // namespace
