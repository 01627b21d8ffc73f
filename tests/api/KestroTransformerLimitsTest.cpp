// The host's limits on one transform, set on the transformer facade: they hold for
// every transform it runs until set again, and a transform that passes one fails
// with its text while the transformer stays usable.
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace kestro;

// Builds the path of a stylesheet from its bare name: "exponential-call-tree" gives
// engine/hostile/exponential-call-tree.xsl below the test data directory.
std::string hostile(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/engine/hostile/" + name + ".xsl";
}
const std::string kSource = std::string(KESTRO_TEST_DATA) + "/api/doc.xml";
const std::string kGreeting = std::string(KESTRO_TEST_DATA) + "/api/greeting.xsl";

// GoogleTest makes a new fixture object for each test, so a limit set in one test cannot reach
// another, while the library itself is started and stopped once for the suite.
class KestroTransformerLimitsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { KestroTransformer::initialize(); }
  static void TearDownTestSuite() { KestroTransformer::terminate(); }

  // Hands back the transform's code and fills output whether or not the transform succeeded;
  // callers check the code first.
  int run(const std::string &stylesheet, std::string &output) {
    std::ostringstream out;
    XSLTResultTarget target(out);
    const int code = m_transformer.transform(XSLTInputSource(kSource.c_str()),
                                             XSLTInputSource(stylesheet.c_str()), target);
    output = out.str();
    return code;
  }

  KestroTransformer m_transformer;
};

TEST_F(KestroTransformerLimitsTest, EachLimitEndsItsRunawayTransformAndStays) {
  m_transformer.setMaxSteps(100000);
  // 1 << 20 is 1048576. The strings in these cases are reported at 2097152 characters, twice the
  // limit, which is the length that first passes it when a string grows by doubling.
  m_transformer.setMaxStringLength(1 << 20);
  struct Case {
    const char *file;
    const char *text;
  };
  const Case cases[] = {
      {"exponential-call-tree", "more than 100000 steps"},
      {"exponential-fragment-copy", "more than 100000 steps"},
      {"exponential-string-growth", "A string of 2097152 characters was built, past the limit of "
                                    "1048576."},
      {"exponential-text-merge", "A string of 2097152 characters was built"},
      {"exponential-attribute-growth", "A string of 2097152 characters was built"},
      {"exponential-comment-growth", "A string of 2097152 characters was built"},
  };
  // Twice over: the settings outlast a transform, and the count starts again each time.
  for (int round = 0; round < 2; ++round) {
    for (const Case &c : cases) {
      std::string output;
      EXPECT_NE(run(hostile(c.file), output), 0) << c.file;
      EXPECT_NE(std::string(m_transformer.getLastError()).find(c.text), std::string::npos)
          << c.file << ": " << m_transformer.getLastError();
    }
    // An ordinary transform after six failures, with both limits still set, shows that the
    // transformer works on and that small transforms stay below the limits.
    std::string output;
    EXPECT_EQ(run(kGreeting, output), 0) << m_transformer.getLastError();
    EXPECT_EQ(output, "doc:nobody");
  }
}

TEST_F(KestroTransformerLimitsTest, ZeroTakesALimitAwayAgain) {
  // The result "doc:nobody" has ten characters, so a limit of 4 must stop even this small
  // stylesheet.
  m_transformer.setMaxStringLength(4);
  std::string output;
  EXPECT_NE(run(kGreeting, output), 0) << output;
  // Zero means no limit rather than a limit of no characters, so the same transform now succeeds.
  m_transformer.setMaxStringLength(0);
  EXPECT_EQ(run(kGreeting, output), 0) << m_transformer.getLastError();
  EXPECT_EQ(output, "doc:nobody");
}

} // namespace
