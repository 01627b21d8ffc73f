// The transformer functions of the C interface: results in memory, files and callbacks,
// reuse of compiled stylesheets and parsed sources, parameters, codes and error texts.
#include "kestro/api/KestroCAPI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Builds the path of a test file below the directory that the build passes in as KESTRO_TEST_DATA.
std::string data(const char *name) { return std::string(KESTRO_TEST_DATA) + "/api/" + name; }

// The library is initialized once for the whole suite, while each test gets a transformer of its
// own, so parameters and error texts set by one test cannot reach the next.
class KestroCAPITest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_EQ(KestroInitialize(), 0); }
  static void TearDownTestSuite() { KestroTerminate(); }
  void SetUp() override {
    m_transformer = CreateKestroTransformer();
    ASSERT_NE(m_transformer, nullptr);
  }
  void TearDown() override { DeleteKestroTransformer(m_transformer); }

  // The result of a file transform in memory; "<code N>: error" on failure.
  std::string toData(const std::string &xml, const char *xsl) {
    char *out = nullptr;
    // The path is held in a named string because the call below uses its c_str(). A null xsl is
    // passed on as null, not as an empty path, since null is the request for the stylesheet named
    // in the document.
    const std::string xslPath = xsl == nullptr ? std::string() : data(xsl);
    const int code = KestroTransformToData(xml.c_str(), xsl == nullptr ? nullptr : xslPath.c_str(),
                                           &out, m_transformer);
    return collect(code, out);
  }

  // Turns the outcome of a transform into one string and frees the result. Callers must start
  // their pointer at null, because on failure it is expected to be null still. Putting the code
  // and error text into the returned string makes a failed comparison show the reason.
  std::string collect(int code, char *out) {
    if (code != 0) {
      EXPECT_EQ(out, nullptr);
      return "<code " + std::to_string(code) + ">: " + KestroGetLastError(m_transformer);
    }
    EXPECT_NE(out, nullptr);
    // EXPECT_NE records a failure but goes on, so a null result has to be handled here before a
    // string is built from it.
    const std::string result = out == nullptr ? std::string() : std::string(out);
    // The bytes were copied above, so the library's buffer can be released before the comparison.
    KestroFreeData(out);
    return result;
  }

  KestroHandle m_transformer = nullptr;
};

TEST_F(KestroCAPITest, TransformsFilesIntoMemoryExactlyAndZeroTerminated) {
  char *out = nullptr;
  ASSERT_EQ(KestroTransformToData(data("doc.xml").c_str(), data("greeting.xsl").c_str(), &out,
                                  m_transformer),
            0)
      << KestroGetLastError(m_transformer);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::strlen(out), 10u);
  // The result has 10 characters, and comparing 11 bytes covers the terminator too. The explicit
  // length is needed on the expected side, as a plain literal would stop at the zero.
  EXPECT_EQ(std::string(out, 11), std::string("doc:nobody\0", 11));
  KestroFreeData(out);
  // After a success the error text is an empty string, not a null pointer.
  EXPECT_STREQ(KestroGetLastError(m_transformer), "");
}

TEST_F(KestroCAPITest, ANullStylesheetNameUsesTheXmlStylesheetInstruction) {
  EXPECT_EQ(toData(data("withpi.xml"), nullptr), "linked:nobody");
}

TEST_F(KestroCAPITest, FailuresLeaveTheOutputAloneAndExplainThemselves) {
  char sentinel = 'x';
  // Starting from a valid address instead of null shows a write of any other value, including
  // null, on a failed call.
  char *out = &sentinel;
  EXPECT_EQ(KestroTransformToData(data("malformed.xml").c_str(), data("greeting.xsl").c_str(), &out,
                                  m_transformer),
            KESTRO_SAX_ERROR);
  EXPECT_EQ(out, &sentinel);
  const std::string parseError = KestroGetLastError(m_transformer);
  EXPECT_NE(parseError.find("malformed.xml"), std::string::npos) << parseError;
  // The error text has to lead the user to the spot, so both the file name and the line are looked
  // for.
  EXPECT_NE(parseError.find("line 3"), std::string::npos) << parseError;

  // Here both files can be read and the failure comes from running the stylesheet, which has a
  // code different from that of a parse error.
  EXPECT_EQ(KestroTransformToData(data("doc.xml").c_str(), data("failing.xsl").c_str(), &out,
                                  m_transformer),
            KESTRO_LIBRARY_ERROR);
  EXPECT_EQ(out, &sentinel);
  const std::string runError = KestroGetLastError(m_transformer);
  EXPECT_NE(runError.find("giving up"), std::string::npos) << runError;

  // For a stylesheet that does not exist only a non-zero code and some error text are required,
  // not a particular code.
  EXPECT_NE(KestroTransformToData(data("doc.xml").c_str(), data("absent.xsl").c_str(), &out,
                                  m_transformer),
            0);
  EXPECT_STRNE(KestroGetLastError(m_transformer), "");
  EXPECT_EQ(out, &sentinel);
}

TEST_F(KestroCAPITest, TransformsToAFile) {
  const std::string path = ::testing::TempDir() + "kestro-capi-out.txt";
  // Removes what an earlier run may have left, so the text read below must come from this
  // transform.
  std::remove(path.c_str());
  ASSERT_EQ(KestroTransformToFile(data("doc.xml").c_str(), data("greeting.xsl").c_str(),
                                  path.c_str(), m_transformer),
            0)
      << KestroGetLastError(m_transformer);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "doc:nobody");
  std::remove(path.c_str());
}

TEST_F(KestroCAPITest, ACompiledStylesheetServesManySourcesWithTheSameResults) {
  KestroCompiledStylesheetHandle stylesheet = nullptr;
  ASSERT_EQ(KestroCompileStylesheet(data("copy.xsl").c_str(), m_transformer, &stylesheet), 0)
      << KestroGetLastError(m_transformer);
  const char *const sources[] = {"<a/>", "<b><c/><c/></b>", "<d>text</d>"};
  // The attribute n matches the number of elements in the source: b with its two c children gives
  // 3, the single elements give 1.
  const char *const expected[] = {"<out n=\"1\"><a/></out>", "<out n=\"3\"><b><c/><c/></b></out>",
                                  "<out n=\"1\"><d>text</d></out>"};
  // Three rounds over three sources make nine transforms with one compiled stylesheet; state kept
  // from one run would show up as a wrong result in a later one.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3; ++i) {
      KestroParsedSourceHandle source = nullptr;
      ASSERT_EQ(KestroParseSourceFromStream(sources[i], std::strlen(sources[i]), m_transformer,
                                            &source),
                0);
      char *out = nullptr;
      const int code = KestroTransformToDataPrebuilt(source, stylesheet, &out, m_transformer);
      EXPECT_EQ(collect(code, out), expected[i]) << "round " << round;
      // The source goes away after each transform while the stylesheet stays in use, so neither
      // handle may depend on the other's lifetime.
      EXPECT_EQ(KestroDestroyParsedSource(source, m_transformer), 0);
    }
  }
  EXPECT_EQ(KestroDestroyCompiledStylesheet(stylesheet, m_transformer), 0);
}

TEST_F(KestroCAPITest, APrebuiltSourceIsTransformedRepeatedly) {
  KestroParsedSourceHandle source = nullptr;
  ASSERT_EQ(KestroParseSource(data("doc.xml").c_str(), m_transformer, &source), 0);
  // Counts every element of the source, so the three elements of doc.xml give "3" in each run, in
  // memory as well as in the file.
  static const char xsl[] =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:output method='text'/><xsl:template match='/'>"
      "<xsl:value-of select='count(//*)'/></xsl:template></xsl:stylesheet>";
  KestroCompiledStylesheetHandle stylesheet = nullptr;
  ASSERT_EQ(KestroCompileStylesheetFromStream(xsl, std::strlen(xsl), m_transformer, &stylesheet), 0)
      << KestroGetLastError(m_transformer);
  for (int i = 0; i < 3; ++i) {
    char *out = nullptr;
    const int code = KestroTransformToDataPrebuilt(source, stylesheet, &out, m_transformer);
    EXPECT_EQ(collect(code, out), "3");
  }
  const std::string path = ::testing::TempDir() + "kestro-capi-prebuilt.txt";
  ASSERT_EQ(KestroTransformToFilePrebuilt(source, stylesheet, path.c_str(), m_transformer), 0);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "3");
  std::remove(path.c_str());
}

TEST_F(KestroCAPITest, ParametersOfEveryKindReachTheStylesheet) {
  KestroParsedSourceHandle nodes = nullptr;
  // Three elements, t and two u, which is the 3 expected in the third field once this tree is
  // passed as a node set.
  static const char tree[] = "<t><u/><u/></t>";
  ASSERT_EQ(KestroParseSourceFromStream(tree, std::strlen(tree), m_transformer, &nodes), 0);

  EXPECT_EQ(toData(data("doc.xml"), "params.xsl"), "none|0|0|unset");
  // The value is an expression, so a string needs quotes of its own inside the C string: 'plain'
  // arrives as plain.
  KestroSetStylesheetParam("text", "'plain'", m_transformer);
  KestroSetStylesheetParamNumber("number", 21, m_transformer);
  KestroSetStylesheetParamNodeset("nodes", nodes, m_transformer);
  // The stylesheet doubles the number: 21 appears as 42 here, and 1.5 as 3 in the next check.
  EXPECT_EQ(toData(data("doc.xml"), "params.xsl"), "plain|42|3|unset");

  // Setting the same names through the UTF-16 functions replaces the earlier values. The character
  // U+00E9 comes out as the two UTF-8 bytes c3 a9.
  KestroSetStylesheetParamUTF(u"text", u"'wide \u00e9'", m_transformer);
  KestroSetStylesheetParamUTFNumber(u"number", 1.5, m_transformer);
  KestroSetStylesheetParamUTFNodeset(u"nodes", nodes, m_transformer);
  KestroSetStylesheetParam("p:x", "'qualified'", m_transformer);
  EXPECT_EQ(toData(data("doc.xml"), "params.xsl"), "wide \xc3\xa9|3|3|qualified");

  // Clearing brings back all four defaults. The parsed source is destroyed only afterwards, when
  // no parameter refers to it any more.
  KestroClearStylesheetParams(m_transformer);
  EXPECT_EQ(toData(data("doc.xml"), "params.xsl"), "none|0|0|unset");
  EXPECT_EQ(KestroDestroyParsedSource(nodes, m_transformer), 0);
}

TEST_F(KestroCAPITest, DestroyingForeignOrDestroyedHandlesIsRefused) {
  KestroHandle other = CreateKestroTransformer();
  ASSERT_NE(other, nullptr);
  KestroParsedSourceHandle source = nullptr;
  ASSERT_EQ(KestroParseSource(data("doc.xml").c_str(), other, &source), 0);
  // The source belongs to the other transformer. The refusal must also leave it intact, since its
  // owner destroys it successfully just below; a second attempt by the owner is then refused like
  // a foreign one.
  EXPECT_EQ(KestroDestroyParsedSource(source, m_transformer), -1);
  EXPECT_STREQ(KestroGetLastError(m_transformer), "An invalid parsed source was provided.");
  EXPECT_EQ(KestroDestroyParsedSource(source, other), 0);
  EXPECT_EQ(KestroDestroyParsedSource(source, other), -1);

  KestroCompiledStylesheetHandle stylesheet = nullptr;
  ASSERT_EQ(KestroCompileStylesheet(data("greeting.xsl").c_str(), m_transformer, &stylesheet), 0);
  EXPECT_EQ(KestroDestroyCompiledStylesheet(stylesheet, m_transformer), 0);
  EXPECT_EQ(KestroDestroyCompiledStylesheet(stylesheet, m_transformer), -1);
  EXPECT_STREQ(KestroGetLastError(m_transformer), "An invalid compiled stylesheet was provided.");
  // TearDown deletes only m_transformer, so the second transformer is deleted by hand.
  DeleteKestroTransformer(other);
}

TEST_F(KestroCAPITest, AMissingStylesheetIsAnErrorNotACrash) {
  KestroParsedSourceHandle source = nullptr;
  ASSERT_EQ(KestroParseSource(data("doc.xml").c_str(), m_transformer, &source), 0);
  char *out = nullptr;
  // The source is valid, so the missing stylesheet alone causes the error.
  EXPECT_EQ(KestroTransformToDataPrebuilt(source, nullptr, &out, m_transformer), -1);
  EXPECT_STREQ(KestroGetLastError(m_transformer), "No stylesheet is available to process.");
  EXPECT_EQ(out, nullptr);
}

TEST_F(KestroCAPITest, NullHandlesAndPointersGiveTheErrorCode) {
  char *out = nullptr;
  KestroParsedSourceHandle source = nullptr;
  KestroCompiledStylesheetHandle stylesheet = nullptr;
  const std::string xml = data("doc.xml"), xsl = data("greeting.xsl");
  // The first four calls each have a single null argument among valid ones, so the code can only
  // be due to that argument.
  EXPECT_EQ(KestroTransformToData(xml.c_str(), xsl.c_str(), &out, nullptr), -1);
  EXPECT_EQ(KestroTransformToData(xml.c_str(), xsl.c_str(), nullptr, m_transformer), -1);
  EXPECT_EQ(KestroTransformToData(nullptr, xsl.c_str(), &out, m_transformer), -1);
  EXPECT_EQ(KestroTransformToFile(xml.c_str(), xsl.c_str(), nullptr, m_transformer), -1);
  EXPECT_EQ(KestroTransformToFilePrebuilt(nullptr, nullptr, "x", m_transformer), -1);
  EXPECT_EQ(KestroTransformToDataPrebuilt(nullptr, nullptr, &out, m_transformer), -1);
  EXPECT_EQ(KestroTransformToHandler(xml.c_str(), xsl.c_str(), m_transformer, nullptr, nullptr,
                                     nullptr),
            -1);
  EXPECT_EQ(KestroTransformToHandlerPrebuilt(nullptr, nullptr, m_transformer, nullptr, nullptr,
                                             nullptr),
            -1);
  EXPECT_EQ(KestroCompileStylesheet(xsl.c_str(), m_transformer, nullptr), -1);
  EXPECT_EQ(KestroCompileStylesheet(nullptr, m_transformer, &stylesheet), -1);
  // A length of 4 with no data behind it must be refused before anything is read.
  EXPECT_EQ(KestroCompileStylesheetFromStream(nullptr, 4, m_transformer, &stylesheet), -1);
  EXPECT_EQ(KestroParseSource(xml.c_str(), nullptr, &source), -1);
  EXPECT_EQ(KestroParseSourceFromStream("<a/>", 4, m_transformer, nullptr), -1);
  EXPECT_EQ(KestroDestroyParsedSource(nullptr, m_transformer), -1);
  EXPECT_EQ(KestroDestroyCompiledStylesheet(nullptr, nullptr), -1);
  // These functions return nothing, so the check is simply that each call comes back.
  KestroSetStylesheetParam(nullptr, "1", m_transformer);
  KestroSetStylesheetParam("a", "1", nullptr);
  KestroSetStylesheetParamNodeset("a", nullptr, m_transformer);
  KestroSetStylesheetParamUTF(nullptr, nullptr, nullptr);
  KestroClearStylesheetParams(nullptr);
  DeleteKestroTransformer(nullptr);
  // Even without a transformer the error text is a real pointer, so a caller can print it
  // unchecked.
  EXPECT_NE(KestroGetLastError(nullptr), nullptr);
  // None of the refused calls may have written to its output argument.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(stylesheet, nullptr);
}

// State that the callbacks reach through the untyped handle; it must outlive the transform that is
// given its address.
struct Sink {
  std::string bytes;
  int flushes = 0;
  bool refuse = false;
};

uint32_t accept(const char *bytes, uint32_t length, void *handle) {
  Sink &sink = *static_cast<Sink *>(handle);
  if (sink.refuse) {
    // Reports fewer bytes than were sent: for 10 bytes the answer is 5. Nothing is stored in this
    // case.
    return length / 2;
  }
  sink.bytes.append(bytes, length);
  return length;
}

void flushed(void *handle) { ++static_cast<Sink *>(handle)->flushes; }

TEST_F(KestroCAPITest, CallbacksReceiveTheWholeResult) {
  Sink sink;
  ASSERT_EQ(KestroTransformToHandler(data("doc.xml").c_str(), data("big.xsl").c_str(),
                                     m_transformer, &sink, accept, flushed),
            0)
      << KestroGetLastError(m_transformer);
  std::string expected;
  // 300 times ten digits makes 3000 bytes. The sink joins the pieces, so the test does not depend
  // on how many calls deliver them.
  for (int i = 0; i < 300; ++i) {
    expected += "0123456789";
  }
  EXPECT_EQ(sink.bytes, expected);
  // Requires a flush but leaves the exact number open.
  EXPECT_GE(sink.flushes, 1);

  Sink quiet;
  KestroParsedSourceHandle source = nullptr;
  KestroCompiledStylesheetHandle stylesheet = nullptr;
  ASSERT_EQ(KestroParseSource(data("doc.xml").c_str(), m_transformer, &source), 0);
  ASSERT_EQ(KestroCompileStylesheet(data("greeting.xsl").c_str(), m_transformer, &stylesheet), 0);
  // The flush callback is optional: with null in its place the bytes must still arrive complete.
  EXPECT_EQ(KestroTransformToHandlerPrebuilt(source, stylesheet, m_transformer, &quiet, accept,
                                             nullptr),
            0);
  EXPECT_EQ(quiet.bytes, "doc:nobody");
}

TEST_F(KestroCAPITest, AShortCountFromTheOutputCallbackFailsTheTransform) {
  // Runs a result of 3000 bytes and one of 10, so the short count has to be noticed whatever the
  // amount of output.
  for (const char *xsl : {"big.xsl", "greeting.xsl"}) {
    Sink sink;
    sink.refuse = true;
    EXPECT_EQ(KestroTransformToHandler(data("doc.xml").c_str(), data(xsl).c_str(), m_transformer,
                                       &sink, accept, flushed),
              -1)
        << xsl;
    // Searches within the text instead of comparing it whole, so the message may be wrapped in
    // further details.
    EXPECT_NE(std::string(KestroGetLastError(m_transformer))
                  .find("Number of bytes written does not equal number of bytes sent."),
              std::string::npos)
        << xsl << ": " << KestroGetLastError(m_transformer);
  }
}

// Uses plain TEST, not the fixture, because the fixture's suite setup would already hold one
// initialization and the first two checks need the library to be down.
TEST(KestroCAPILifecycle, InitializationIsCountedAndTerminateWithoutItDoesNothing) {
  KestroTerminate();
  EXPECT_EQ(CreateKestroTransformer(), nullptr);
  ASSERT_EQ(KestroInitialize(), 0);
  ASSERT_EQ(KestroInitialize(), 0);
  // Two initializations less one termination leave a count of one, so a transformer can still be
  // created and used.
  KestroTerminate();
  KestroHandle transformer = CreateKestroTransformer();
  ASSERT_NE(transformer, nullptr);
  char *out = nullptr;
  EXPECT_EQ(KestroTransformToData((std::string(KESTRO_TEST_DATA) + "/api/doc.xml").c_str(),
                                  (std::string(KESTRO_TEST_DATA) + "/api/greeting.xsl").c_str(),
                                  &out, transformer),
            0)
      << KestroGetLastError(transformer);
  KestroFreeData(out);
  DeleteKestroTransformer(transformer);
  // This call takes the count from one to zero. The next one is surplus and must do nothing, after
  // which no transformer can be created.
  KestroTerminate();
  KestroTerminate();
  EXPECT_EQ(CreateKestroTransformer(), nullptr);
}

} // namespace
