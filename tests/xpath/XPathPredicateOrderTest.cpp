// Predicates that stop early or are judged over a whole descendant walk: [test][n]
// keeps the n-th node that passes, and //t[test] is descendant::t[test] while the
// test does not ask for positions.
#include "../support/EvalTestContext.hpp"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

// t elements inside t elements, so that //t[...] and descendant::t[...] differ as
// soon as a predicate counts positions among siblings.
const char s_document[] = "<r>"
                          "<s k='a'><t n='1' c='x'/><t n='2'/><t n='3' c='x'><t n='4' c='x'/>"
                          "<t n='5'/></t><t n='6' c='x'/></s>"
                          "<s k='b'><t n='7'/><t n='8' c='x'/></s>"
                          "</r>";

struct Case {
  const char *expression;
  const char *expected;
};

const Case s_nthPassingCases[] = {
    {"string((//t)[@c][1]/@n)", "1"},
    {"string((//t)[@c][2]/@n)", "3"},
    {"string((//t)[@c][5]/@n)", "8"},
    {"count((//t)[@c][6])", "0"},
    {"count((//t)[@c][1.5])", "0"},
    {"count((//t)[@c][0])", "0"},
    {"count((//t)[@c][-1])", "0"},
    {"string((//t)[@c][1][@n > 2]/@n)", ""},
    {"string((//t)[@c][@n > 2][1]/@n)", "3"},
    {"string((//t)[not(@c)][2]/@n)", "5"},
    // A reverse axis counts from the context node outwards.
    {"string(//t[@n = 6]/preceding-sibling::t[@c][1]/@n)", "3"},
    {"string(//t[@n = 6]/preceding-sibling::t[@c][2]/@n)", "1"},
    {"string(//t[@n = 4]/ancestor::*[@k or @c][1]/@n)", "3"},
    {"string(//t[@n = 4]/ancestor::*[@k or @c][2]/@k)", "a"},
    {"string(//t[@n = 5]/preceding::t[@c][1]/@n)", "4"},
    // The second predicate asks for a position itself, or is no literal.
    {"string((//t)[@c][last()]/@n)", "8"},
    {"string((//t)[@c][position() = 2]/@n)", "3"},
    {"string((//t)[@c][number('2')]/@n)", "3"},
    // The first predicate asks for a position: the positions of the whole list.
    {"string((//t)[position() > 2][1]/@n)", "3"},
    {"string((//t)[position() mod 2 = 0][2]/@n)", "4"},
    // Per step: the first of each parent's children that passes.
    {"count(//s/t[@c][1])", "2"},
    {"count(//t/t[@c][1])", "1"},
    {"sum(/r/s/t[not(@c)][1]/@n)", "9"},
};

const Case s_descendantCases[] = {
    {"count(//t[@c])", "5"},
    {"string((//t[@c])[3]/@n)", "4"},
    {"string((//t[@c])[last()]/@n)", "8"},
    {"count(//t[t])", "1"},
    {"count(//t[@c][not(t)])", "4"},
    {"count(/r//t[@c = 'x'])", "5"},
    {"count(//s[@k = 'b']//t[@c])", "1"},
    {"sum(//t[@c]/@n)", "22"},
    // Positions among each parent's children, not among all descendants.
    {"count(//t[1])", "3"},
    {"count(//t[last()])", "3"},
    {"count(//t[@c][1])", "3"},
    {"count(//t[position() = 2])", "3"},
    {"count(//t[2])", "3"},
    {"count(//t[count(preceding-sibling::t) = 0])", "3"},
    {"string(//t[@n > 4][1]/@n)", "5"},
};

class XPathPredicateOrderTest : public ::testing::Test {
protected:
  XPathPredicateOrderTest() : m_document(m_fixture.parse(s_document)) {}

  EvalFixture m_fixture;
  KestroNode *m_document;
};

TEST_F(XPathPredicateOrderTest, TheNthNodeThatPasses) {
  for (const Case &c : s_nthPassingCases) {
    EXPECT_EQ(m_fixture.str(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathPredicateOrderTest, DescendantsUnderPredicates) {
  for (const Case &c : s_descendantCases) {
    EXPECT_EQ(m_fixture.str(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathPredicateOrderTest, NodeSetVariablesFilteredTwice) {
  m_fixture.context().setVariable("all", m_fixture.value("//t", m_document));
  EXPECT_EQ(m_fixture.str("string($all[@c][3]/@n)", m_document), "4");
  EXPECT_EQ(m_fixture.str("string($all[not(@c)][1]/@n)", m_document), "2");
  EXPECT_EQ(m_fixture.num("count($all[@c][9])", m_document), 0);
  // The variable's own list is left as it was.
  EXPECT_EQ(m_fixture.num("count($all)", m_document), 8);
}

} // namespace
} // namespace kestro
