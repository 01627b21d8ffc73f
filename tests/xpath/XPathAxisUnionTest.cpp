// Steps from many context nodes whose axes overlap, and node-sets used as booleans.
#include "../support/EvalTestContext.hpp"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

// Nested siblings, so that the axes of the context nodes overlap in every way: a node
// inside another's subtree, siblings under several parents, attributes as context.
const char s_document[] = "<r><a id='1'><e n='1'/><e n='2'><e n='3'/><f/></e><f n='4'/><e n='5'/>"
                          "</a><e n='6'/><b><e n='7'/><!--c--></b></r>";

struct Case {
  const char *expression;
  double expected;
};

// Unions over every e (or @n): the axis of each context node must count once, and
// steps with positional predicates must still see each node's own axis.
const Case s_unionCases[] = {
    {"count(//e/following-sibling::*)", 5},
    {"count(//e/following-sibling::e)", 2},
    {"count(//e/following-sibling::*[@n])", 3},
    {"count(//e/following-sibling::*[1])", 4},
    {"count(//e/following-sibling::*[last()])", 3},
    {"count(//e/following-sibling::*[position() > 1])", 2},
    {"sum(//e/following-sibling::*/@n)", 11},
    {"count(//e/preceding-sibling::*)", 4},
    {"count(//e/preceding-sibling::*[1])", 3},
    {"sum(//e/preceding-sibling::*/@n)", 7},
    {"count(//f/preceding-sibling::e[@n])", 3},
    {"count(//e/following::*)", 8},
    {"count(//e/following::node())", 9},
    {"count(//e/following::*[1])", 5},
    {"sum(//e/following::*/@n)", 27},
    {"count(//e/preceding::*)", 8},
    {"count(//e/preceding::*[1])", 4},
    {"sum(//e/preceding::e[@n > 2]/@n)", 14},
    {"count(//e/ancestor::*)", 4},
    {"count(//e/ancestor::*[1])", 4},
    {"count(//e/ancestor-or-self::*)", 9},
    {"count(//e/..)", 4},
    {"count(//@n/following::*)", 8},
    {"count(//@n/preceding::*)", 8},
    {"count(//@n/ancestor::*)", 10},
    {"count(//@n/following-sibling::*)", 0},
    {"count(//@n/..)", 7},
    // The same steps under a predicate that only looks at the candidate.
    {"count(//e/following-sibling::*[not(self::f)])", 3},
    {"count(//e/preceding::*[self::e])", 5},
    {"count(//e/ancestor-or-self::*[@n])", 6},
    // Predicates that ask for positions: each node's own axis.
    {"count(//e/following-sibling::*[position() = last()])", 3},
    {"count(//e/preceding-sibling::*[last()])", 2},
};

const Case s_booleanCases[] = {
    {"count(//e[following-sibling::e])", 2},
    {"count(//e[following-sibling::*[1][self::f]])", 2},
    {"count(//*[.//f])", 3},
    {"count(//*[e/f])", 1},
    {"count(//e[not(following::e)])", 1},
    {"count(//*[preceding-sibling::e or following-sibling::f])", 7},
    {"count(//e[boolean(ancestor::b)])", 1},
    {"count(//*[following-sibling::*[2]])", 3},
    {"count(//*[(following-sibling::e)[1]/@n = 5])", 2},
    {"count(//e[following::comment()])", 6},
    {"count(//e[preceding::f | following::f])", 6},
    {"count(//e[@n][ancestor::a][following-sibling::*])", 3},
    {"count(//*[e][e/e])", 1},
    {"count(//e[following-sibling::*/self::e])", 2},
    {"count(//e[./following::e[@n = 7]])", 5},
    {"count(//e[following-sibling::e[last()]])", 2},
};

class XPathAxisUnionTest : public ::testing::Test {
protected:
  XPathAxisUnionTest() : m_document(m_fixture.parse(s_document)) {}

  EvalFixture m_fixture;
  KestroNode *m_document;
};

TEST_F(XPathAxisUnionTest, UnionsOfOverlappingAxesCountEachNodeOnce) {
  for (const Case &c : s_unionCases) {
    EXPECT_EQ(m_fixture.num(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathAxisUnionTest, NodeSetsAsBooleans) {
  for (const Case &c : s_booleanCases) {
    EXPECT_EQ(m_fixture.num(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathAxisUnionTest, UnionsComeInDocumentOrder) {
  EXPECT_EQ(m_fixture.str("string(//f/following-sibling::*/@n)", m_document), "5");
  EXPECT_EQ(m_fixture.str("string(//e[3]/preceding::*/@n)", m_document), "1");
  EXPECT_EQ(m_fixture.str("name((//e/following::*)[last()])", m_document), "e");
  EXPECT_EQ(m_fixture.str("string((//e/following-sibling::*/@n)[last()])", m_document), "5");
  EXPECT_EQ(m_fixture.str("string((//e/ancestor::*)[2]/@id)", m_document), "1");
  EXPECT_EQ(m_fixture.str("name((//@n/preceding::*)[1])", m_document), "a");
}

TEST_F(XPathAxisUnionTest, ManySiblings) {
  std::string xml = "<r>";
  for (int i = 0; i < 3000; ++i) {
    xml += i % 3 == 0 ? "<e/>" : "<f/>";
  }
  xml += "</r>";
  KestroNode *document = m_fixture.parse(xml);
  EXPECT_EQ(m_fixture.num("count(//e/following-sibling::*)", document), 2999);
  EXPECT_EQ(m_fixture.num("count(//f/preceding-sibling::*)", document), 2999);
  EXPECT_EQ(m_fixture.num("count(//e/following::f)", document), 2000);
  EXPECT_EQ(m_fixture.num("count(//e/preceding::*)", document), 2997);
  EXPECT_EQ(m_fixture.num("count(//e/following-sibling::*[1])", document), 1000);
  EXPECT_EQ(m_fixture.num("count(//e[following-sibling::e])", document), 999);
  EXPECT_EQ(m_fixture.num("count(//e[not(preceding-sibling::f)])", document), 1);
}

} // namespace
} // namespace kestro
