// The XPath functions of the C interface: compiling, evaluating and their codes.
#include "kestro/api/KestroCAPI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a new evaluator from SetUp, and TearDown checks that it can be destroyed, so a
// test has to destroy the expressions it compiled on it before it ends. The interface itself is
// shared by the whole program.
class KestroXPathCAPITest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Started once for the program and never terminated: a terminated interface stays down.
    const int code = KestroXPathAPIInitialize();
    // Already initialized counts as success, because something else in the same program may have
    // made the one start first.
    ASSERT_TRUE(code == KESTRO_XPATH_SUCCESS || code == KESTRO_XPATH_ALREADY_INITIALIZED);
  }
  void SetUp() override { ASSERT_EQ(KestroCreateXPathEvaluator(&m_evaluator), 0); }
  void TearDown() override { EXPECT_EQ(KestroDestroyXPathEvaluator(m_evaluator), 0); }

  KestroXPathEvaluatorHandle m_evaluator = nullptr;
};

// Two books priced 12 and 30, so the sum used below is 42 and there is no third book.
const char *const kDocument = "<library><book lang='en'><price>12</price></book>"
                              "<book lang='fr'><price>30</price></book></library>";

// Results of other types are turned into a boolean by the rules of XPath: a node-set is true when
// it has a node, a number when it is neither zero nor NaN, and a string when it is not empty.
TEST_F(KestroXPathCAPITest, EvaluatesExpressionsToTheirBooleanValue) {
  struct Case {
    const char *expression;
    int expected;
  };
  // For example, 42 > 50 is false, the string value of the missing third book is empty and so
  // false, and 0 div 0 is NaN and so false.
  const Case cases[] = {
      {"/library/book", 1},         {"/library/magazine", 0},
      {"count(//book) = 2", 1},     {"sum(//price) > 50", 0},
      {"//book[@lang='fr']", 1},    {"string(//book[3])", 0},
      {"0 div 0", 0},               {"'x'", 1},
      {"//price[. = 30]/../@lang = 'fr'", 1},
  };
  for (const Case &c : cases) {
    // Starts at a value that no boolean result has, so a call that left it alone would be noticed.
    int result = -1;
    EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, c.expression, nullptr, kDocument,
                                                     &result),
              KESTRO_XPATH_SUCCESS)
        << c.expression;
    EXPECT_EQ(result, c.expected) << c.expression;
  }
}

// The expression is compiled once and then run against four documents. The comparison is numeric,
// so 10 is greater than 2 although its text sorts before it, and a missing attribute gives an
// empty node-set, for which the comparison is false.
TEST_F(KestroXPathCAPITest, ACompiledExpressionServesManyDocuments) {
  KestroXPathHandle xpath = nullptr;
  ASSERT_EQ(KestroCreateXPath(m_evaluator, "/r/@v > 2", nullptr, &xpath), 0);
  const struct {
    const char *xml;
    int expected;
  } cases[] = {{"<r v='1'/>", 0}, {"<r v='3'/>", 1}, {"<r/>", 0}, {"<r v='10'/>", 1}};
  for (const auto &c : cases) {
    int result = -1;
    EXPECT_EQ(KestroEvaluateXPathAsBoolean(m_evaluator, xpath, c.xml, &result), 0) << c.xml;
    EXPECT_EQ(result, c.expected) << c.xml;
  }
  EXPECT_EQ(KestroDestroyXPath(m_evaluator, xpath), 0);
}

// Leaves out one argument at a time and expects the same code. The evaluator from SetUp remains
// usable, as the valid calls in between show.
TEST_F(KestroXPathCAPITest, NullOrEmptyArgumentsGiveTheInvalidArgumentCode) {
  KestroXPathHandle xpath = nullptr;
  int result = 0;
  EXPECT_EQ(KestroCreateXPathEvaluator(nullptr), KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroDestroyXPathEvaluator(nullptr), KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroCreateXPath(nullptr, "1", nullptr, &xpath), KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroCreateXPath(m_evaluator, nullptr, nullptr, &xpath),
            KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroCreateXPath(m_evaluator, "", nullptr, &xpath), KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroCreateXPath(m_evaluator, "1", nullptr, nullptr), KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroDestroyXPath(m_evaluator, nullptr), KESTRO_XPATH_INVALID_PARAMETER);
  // xpath is still null here, because the create calls above were refused and gave back no
  // expression.
  EXPECT_EQ(KestroDestroyXPath(nullptr, xpath), KESTRO_XPATH_INVALID_PARAMETER);

  // A valid expression is made at this point so that, in the calls below, the one null argument is
  // the reason for the refusal.
  ASSERT_EQ(KestroCreateXPath(m_evaluator, "1", nullptr, &xpath), 0);
  EXPECT_EQ(KestroEvaluateXPathAsBoolean(m_evaluator, nullptr, "<a/>", &result),
            KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroEvaluateXPathAsBoolean(m_evaluator, xpath, nullptr, &result),
            KESTRO_XPATH_INVALID_PARAMETER);
  // A null result pointer is refused rather than written through.
  EXPECT_EQ(KestroEvaluateXPathAsBoolean(m_evaluator, xpath, "<a/>", nullptr),
            KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, "1", nullptr, "<a/>", nullptr),
            KESTRO_XPATH_INVALID_PARAMETER);
  EXPECT_EQ(KestroDestroyXPath(m_evaluator, xpath), 0);
}

// Tells apart the places where an evaluation can fail: the document, the name of the encoding, the
// bytes of the expression and its syntax.
TEST_F(KestroXPathCAPITest, FailuresHaveTheirOwnCodes) {
  int result = -1;
  struct Case {
    const char *expression;
    const char *encoding;
    const char *xml;
    int code;
  };
  // The bytes FF FE are not valid text for the default encoding, and C3 opens a two-byte UTF-8
  // sequence that never gets its second byte. A call to an unknown function counts as an invalid
  // expression, like the unclosed bracket.
  const Case cases[] = {
      {"/a", nullptr, "<a><b></a>", KESTRO_XPATH_XML_PARSE_ERROR},
      {"/a", nullptr, "", KESTRO_XPATH_XML_PARSE_ERROR},
      {"/a", "no-such-encoding", "<a/>", KESTRO_XPATH_UNSUPPORTED_ENCODING},
      {"\xff\xfe", nullptr, "<a/>", KESTRO_XPATH_TRANSCODING_ERROR},
      {"/a[\xc3", "UTF-8", "<a/>", KESTRO_XPATH_TRANSCODING_ERROR},
      {"/a[", nullptr, "<a/>", KESTRO_XPATH_INVALID_EXPRESSION},
      {"no-such-function()", nullptr, "<a/>", KESTRO_XPATH_INVALID_EXPRESSION},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, c.expression, c.encoding, c.xml,
                                                     &result),
              c.code)
        << c.expression << " / " << c.xml;
  }
}

// An expression belongs to the evaluator that compiled it. Another evaluator refuses to destroy
// it, and it stays intact, so its own evaluator can still do so afterwards.
TEST_F(KestroXPathCAPITest, AnExpressionFromAnotherEvaluatorIsNotDestroyed) {
  KestroXPathEvaluatorHandle other = nullptr;
  ASSERT_EQ(KestroCreateXPathEvaluator(&other), 0);
  KestroXPathHandle xpath = nullptr;
  ASSERT_EQ(KestroCreateXPath(other, "1", nullptr, &xpath), 0);
  EXPECT_EQ(KestroDestroyXPath(m_evaluator, xpath), KESTRO_XPATH_INVALID_EXPRESSION);
  // The expression goes before the evaluator it was compiled on.
  EXPECT_EQ(KestroDestroyXPath(other, xpath), 0);
  EXPECT_EQ(KestroDestroyXPathEvaluator(other), 0);
}

TEST_F(KestroXPathCAPITest, NamedEncodingsDecodeTheWholeExpression) {
  // Latin-1 bytes: the attribute value is "é" once decoded.
  int result = -1;
  // The expression has é as the single Latin-1 byte E9 and the document has it as the UTF-8 bytes
  // C3 A9. They are equal only if each is decoded by its own encoding.
  EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, "/a/@v = '\xe9'", "ISO-8859-1",
                                                   "<a v='\xc3\xa9'/>", &result),
            0);
  EXPECT_EQ(result, 1);

  // Far longer than one transcoding block: a cut expression would compare a shorter literal.
  const std::string literal(5000, 'x');
  // True only when all 5000 characters arrive; a lost or doubled block would change the length.
  const std::string expression = "string-length('" + literal + "') = 5000";
  // A null encoding means the local one. The cast gives the null the same type as the other
  // entries, which the list in braces needs.
  for (const char *encoding : {"UTF-8", "ISO-8859-1", static_cast<const char *>(nullptr)}) {
    result = -1;
    EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, expression.c_str(), encoding,
                                                     "<a/>", &result),
              0)
        << (encoding ? encoding : "local");
    EXPECT_EQ(result, 1) << (encoding ? encoding : "local");
  }
  const std::string xml = "<a v='" + literal + "'/>";
  result = -1;
  // Compares the long literal with an attribute of the same length, so its content is checked and
  // not just its length. The joined string is a temporary that lives until the call has returned.
  EXPECT_EQ(KestroEvaluateXPathExpressionAsBoolean(m_evaluator, ("/a/@v = '" + literal + "'").c_str(),
                                                   "UTF-8", xml.c_str(), &result),
            0);
  EXPECT_EQ(result, 1);
}

} // namespace
