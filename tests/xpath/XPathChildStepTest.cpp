// Child and attribute steps from many context nodes at once, element name tests over
// names that live in different trees, and numbers read from node text.
#include "../support/EvalTestContext.hpp"
#include "tests/support/UnindexedTree.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

// Elements b inside other elements b, so that the children of the nodes of //b do
// not follow one another in document order; and a namespaced element with the same
// local name as an element in no namespace.
const char s_document[] = "<r xmlns:p='urn:p'>"
                          "<a><b n='1'><b n='2'><c n='3'/></b><c n='4'/></b><b n='5'><c n='6'/></b>"
                          "<c n='7'/></a>"
                          "<p:c n='8'/><c n='9' p:n='10'/>"
                          "</r>";

struct StringCase {
  const char *expression;
  const char *expected;
};

const StringCase s_orderCases[] = {
    // From b1, b2, b5 (document order): c4 comes from b1, before c3 from b2.
    {"count(//b/c)", "3"},
    {"string((//b/c)[1]/@n)", "3"},
    {"string((//b/c)[2]/@n)", "4"},
    {"string((//b/c)[3]/@n)", "6"},
    {"string((//b/*)[2]/@n)", "3"},
    {"string((//b/node())[last()]/@n)", "6"},
    // From every element: each child once, in document order.
    {"count(//*/c)", "5"},
    {"string((//*/c)[4]/@n)", "7"},
    {"sum(//*/c/@n)", "29"},
    {"count(//*/*)", "10"},
    // Attribute steps from nested elements.
    {"count(//b/@n)", "3"},
    {"string((//b/@n)[2])", "2"},
    {"sum(//*/@*)", "55"},
    {"count(//*/@p:n)", "1"},
    // Steps from siblings only, then from a mix.
    {"string((/r/a/b/c)[2]/@n)", "6"},
    {"count(/r/*/c)", "1"},
    {"count(/r/a/b/b/c | /r/a/b/c)", "3"},
};

const StringCase s_nameCases[] = {
    // c in no namespace against p:c: same local name, other namespace.
    {"count(/r/c)", "1"},
    {"count(/r/p:c)", "1"},
    {"count(/r/*[local-name() = 'c'])", "2"},
    {"string(/r/p:c/@n)", "8"},
    {"string(/r/c/@n)", "9"},
    // Names of the same length that differ.
    {"count(//a/c | //a/b)", "3"},
    {"count(//a/d)", "0"},
};

class XPathChildStepTest : public ::testing::Test {
protected:
  XPathChildStepTest() : m_document(m_fixture.parse(s_document)) {}

  EvalFixture m_fixture;
  KestroNode *m_document;
};

TEST_F(XPathChildStepTest, StepsFromNestedNodesComeInDocumentOrder) {
  for (const StringCase &c : s_orderCases) {
    EXPECT_EQ(m_fixture.str(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathChildStepTest, NameTestsTellNamespacesAndNamesApart) {
  for (const StringCase &c : s_nameCases) {
    EXPECT_EQ(m_fixture.str(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathChildStepTest, NameTestsMatchTheSameNameFromSeveralTrees) {
  // Each document pools its names apart: the same name from two trees is two
  // strings, equal by their text.
  KestroNode *other = m_fixture.parse("<r><a><b n='11'/><x/><b n='12'/></a></r>");
  m_fixture.context().setVariable("other", m_fixture.value("/r/a", other));
  EXPECT_EQ(m_fixture.num("count((/r/a | $other)/b)", m_document), 4);
  EXPECT_EQ(m_fixture.num("sum((/r/a | $other)/b/@n)", m_document), 29);
  EXPECT_EQ(m_fixture.num("count(($other | /r/a)/x)", m_document), 1);
}

TEST_F(XPathChildStepTest, StepsOverNodesWithoutIndexes) {
  // Nodes that cannot tell their order by index: the order is found by walking.
  testing::Tree tree;
  auto *r = tree.element(tree.document, u"r");
  auto *b1 = tree.element(r, u"b");
  auto *b2 = tree.element(b1, u"b");
  tree.attr(tree.element(b2, u"c"), u"n", u"1");
  tree.attr(tree.element(b1, u"c"), u"n", u"2");
  auto *b3 = tree.element(r, u"b");
  tree.attr(tree.element(b3, u"c"), u"n", u"3");
  EXPECT_EQ(m_fixture.num("count(//b/c)", tree.document), 3);
  for (int i = 1; i <= 3; ++i) {
    const std::string expression = "string((//b/c)[" + std::to_string(i) + "]/@n)";
    EXPECT_EQ(m_fixture.str(expression, tree.document), std::to_string(i)) << expression;
  }
  EXPECT_EQ(m_fixture.num("count(//r/b/c)", tree.document), 2);
}

struct NumberCase {
  const char *text;
  double expected; // NaN for not a number
};

// Texts read as numbers: short digit runs and everything around them.
const NumberCase s_numberCases[] = {
    {"0", 0},
    {"0042", 42},
    {"7", 7},
    {"123456789", 123456789},
    {"999999999", 999999999},
    {"1234567890", 1234567890},
    {"12345678901234567", 12345678901234567.0},
    {" 42", 42},
    {"42 ", 42},
    {"-5", -5},
    {"4.5", 4.5},
    {".5", 0.5},
    {"5.", 5},
    {"", std::nan("")},
    {"4a", std::nan("")},
    {"a4", std::nan("")},
    {"/1", std::nan("")},
    {":1", std::nan("")},
    {"1e3", std::nan("")},
    {"+1", std::nan("")},
};

TEST_F(XPathChildStepTest, NumbersOfNodeText) {
  for (const NumberCase &c : s_numberCases) {
    const std::string xml = std::string("<r><v>") + c.text + "</v><v>" + c.text + "</v></r>";
    KestroNode *document = m_fixture.parse(xml);
    const double one = m_fixture.num("number(/r/v)", document);
    const double both = m_fixture.num("sum(/r/v)", document);
    const double text = m_fixture.num("number(/r/v/text())", document);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(one)) << '"' << c.text << '"';
      EXPECT_TRUE(std::isnan(both)) << '"' << c.text << '"';
      EXPECT_TRUE(std::isnan(text)) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(one, c.expected) << '"' << c.text << '"';
      EXPECT_EQ(both, 2 * c.expected) << '"' << c.text << '"';
      EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
  }
}

TEST_F(XPathChildStepTest, SumsInDocumentOrder) {
  // Addition of doubles depends on the order; the sum follows document order.
  // 0.1 + 0.2 + 0.3 differs by one unit in the last place from 0.3 + 0.2 + 0.1.
  KestroNode *document = m_fixture.parse("<r><a><v>0.1</v><v>0.2</v></a><a><v>0.3</v></a></r>");
  ASSERT_NE((0.1 + 0.2) + 0.3, (0.3 + 0.2) + 0.1);
  EXPECT_EQ(m_fixture.num("sum(/r/a/v)", document), (0.1 + 0.2) + 0.3);
  EXPECT_EQ(m_fixture.num("sum(//a/v)", document), (0.1 + 0.2) + 0.3);
  EXPECT_EQ(m_fixture.num("sum(/r/a/v[last()]/preceding::v)", document), 0.1 + 0.2);
}

} // namespace
} // namespace kestro
