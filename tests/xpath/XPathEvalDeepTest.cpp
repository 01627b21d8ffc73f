// Deep documents are walked without recursion: a chain of 100000 nested elements.
#include "../support/EvalTestContext.hpp"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using testing::EvalFixture;
using testing::toNarrow;

// Evaluates XPath expressions over a chain of 100000 nested x elements with one y holding the text
// leaf at the bottom. The fixture builds the chain and finds the innermost element by a loop, so
// that tests can start from either end: downward axes from the document, reverse axes and pattern
// scores from y.
const testing::EvalTestStatics s_statics;

constexpr int s_depth = 100000;

class XPathEvalDeepTest : public ::testing::Test {
protected:
  XPathEvalDeepTest() : m_document(m_fixture.buildDeep(s_depth, u"x", u"y", u"leaf")) {
    // The descent starts at the document node and ends at y, whose first child is text and not an
    // element.
    m_innermost = m_document;
    while (m_innermost->getFirstChild() != nullptr &&
           m_innermost->getFirstChild()->getNodeType() == KestroNode::ELEMENT_NODE) {
      m_innermost = m_innermost->getFirstChild();
    }
  }

  // Must stay declared before m_document, whose initializer calls buildDeep on it.
  EvalFixture m_fixture;
  KestroNode *m_document;
  KestroNode *m_innermost;
};

TEST_F(XPathEvalDeepTest, DescendantsAndDoubleSlash) {
  EXPECT_EQ(m_fixture.num("count(//x)", m_document), s_depth);
  EXPECT_EQ(m_fixture.num("count(//*)", m_document), s_depth + 1);
  EXPECT_EQ(m_fixture.num("count(/descendant::y)", m_document), 1);
  EXPECT_EQ(m_fixture.num("count(//x[y])", m_document), 1);
  EXPECT_EQ(m_fixture.num("count(//x//y)", m_document), 1);
  EXPECT_EQ(m_fixture.str("name(//y/..)", m_document), "x");
}

TEST_F(XPathEvalDeepTest, AncestorsAndReverseAxes) {
  ASSERT_EQ(toNarrow(m_innermost->getNodeName()), "y");
  EXPECT_EQ(m_fixture.num("count(ancestor::*)", m_innermost), s_depth);
  // The two extra nodes are y itself and the document node.
  EXPECT_EQ(m_fixture.num("count(ancestor-or-self::node())", m_innermost), s_depth + 2);
  EXPECT_EQ(m_fixture.num("count(preceding::node())", m_innermost), 0);
  EXPECT_EQ(m_fixture.num("count(/x/following::node())", m_document), 0);
  EXPECT_EQ(m_fixture.str("name(ancestor::*[last()])", m_innermost), "x");
  EXPECT_EQ(m_fixture.num("count(ancestor::x[1]/..)", m_innermost), 1);
}

TEST_F(XPathEvalDeepTest, StringValuesAndPatterns) {
  EXPECT_EQ(m_fixture.str("string(/)", m_document), "leaf");
  EXPECT_EQ(m_fixture.num("string-length(/x)", m_document), 4);
  EXPECT_EQ(m_fixture.score("x//y", m_innermost), XPath::scoreOther);
  EXPECT_EQ(m_fixture.score("/x//y", m_innermost), XPath::scoreOther);
  EXPECT_EQ(m_fixture.score("y//x", m_innermost), XPath::scoreNone);
}

} // namespace
} // namespace kestro
