// Whitespace stripping of the source tree when answers are kept between questions: the
// same parsed source seen by stylesheets with different rules, a document large enough
// that its later nodes carry large numbers, and repeated visits.
#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace kestro;

class WhitespaceStrippingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { KestroTransformer::initialize(); }
  static void TearDownTestSuite() { KestroTransformer::terminate(); }

  std::string run(const KestroParsedSource &source, const std::string &rulesAndTemplates) {
    std::istringstream stylesheet(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
        " xmlns:exsl='http://exslt.org/common'>"
        "<xsl:output method='text'/>" +
        rulesAndTemplates + "</xsl:stylesheet>");
    std::ostringstream out;
    EXPECT_EQ(m_transformer.transform(source, XSLTInputSource(&stylesheet), XSLTResultTarget(out)),
              0)
        << m_transformer.getLastError();
    return out.str();
  }

  KestroTransformer m_transformer;
};

// Counts the white-space text children of k, s and p elements, twice over, so that the
// second count reads what the first one worked out.
const std::string s_counts =
    "<xsl:template match='/'>"
    "<xsl:for-each select='/ | /r'>"
    "<xsl:value-of select=\"concat(count(//k/text()), ' ', count(//s/text()), ' ',"
    " count(//p/text()), ';')\"/></xsl:for-each></xsl:template>";

TEST_F(WhitespaceStrippingTest, OneSourceAnswersEachStylesheetByItsOwnRules) {
  // Thousands of nodes, so that the later text nodes carry large numbers; every few
  // hundred elements one sits under xml:space='preserve'.
  std::string xml = "<r>";
  const int groups = 3000;
  for (int i = 0; i < groups; ++i) {
    xml += "<k> </k><s>\n</s>";
    if (i % 500 == 0) {
      xml += "<w xml:space='preserve'><s> </s></w>";
    }
    xml += "<p> x </p>";
  }
  xml += "</r>";
  std::istringstream input(xml);
  const KestroParsedSource *source = nullptr;
  ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(&input), source), 0);
  ASSERT_NE(source, nullptr);

  const std::string all = std::to_string(groups);
  const std::string preserved = std::to_string(groups / 500);
  const std::string withPreserved = std::to_string(groups + groups / 500);
  struct Case {
    const char *name;
    std::string rules;
    std::string expected;
  };
  const Case cases[] = {
      {"no rules", "", all + " " + withPreserved + " " + all + ";"},
      {"strip everything", "<xsl:strip-space elements='*'/>", "0 " + preserved + " " + all + ";"},
      {"strip s only", "<xsl:strip-space elements='s'/>", all + " " + preserved + " " + all + ";"},
      {"strip all but k", "<xsl:strip-space elements='*'/><xsl:preserve-space elements='k'/>",
       all + " " + preserved + " " + all + ";"},
  };
  // Each stylesheet runs twice, after the others, over the same parsed source.
  for (int round = 0; round < 2; ++round) {
    for (const Case &c : cases) {
      EXPECT_EQ(run(*source, c.rules + s_counts), c.expected + c.expected)
          << c.name << ", round " << round;
    }
  }
  m_transformer.destroyParsedSource(source);
}

// Stripping applies to the source and to documents that document() loads, not to the
// trees the transform builds itself: a result tree fragment seen as a node-set keeps its
// white-space text under the same rule.
TEST_F(WhitespaceStrippingTest, TreesBuiltByTheTransformKeepTheirWhiteSpace) {
  const std::string loaded = testing::TempDir() + "whitespace-stripping-loaded.xml";
  {
    std::ofstream file(loaded);
    file << "<r><s> </s><s>x</s></r>";
  }
  std::istringstream input("<r><s> </s><s>y</s></r>");
  const KestroParsedSource *source = nullptr;
  ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(&input), source), 0);
  const std::string counts =
      "<xsl:template match='/'>"
      "<xsl:variable name='v'><s><xsl:text> </xsl:text></s><s>z</s></xsl:variable>"
      "<xsl:value-of select=\"concat(count(/r/s/text()), ' ',"
      " count(document('file://" + loaded + "')/r/s/text()), ' ',"
      " count(exsl:node-set($v)/s/text()), ' [', string(exsl:node-set($v)), ']')\"/>"
      "</xsl:template>";
  EXPECT_EQ(run(*source, "<xsl:strip-space elements='s'/>" + counts), "1 1 2 [ z]");
  EXPECT_EQ(run(*source, counts), "2 2 2 [ z]");
  m_transformer.destroyParsedSource(source);
  std::remove(loaded.c_str());
}

} // namespace
