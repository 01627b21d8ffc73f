// Long chains of left-associative operators are evaluated without a frame per operator.
#include "../support/EvalTestContext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

std::string chain(const std::string &operand, const std::string &op, int count,
                  const std::string &last = std::string()) {
  std::string text = operand;
  for (int i = 1; i < count; ++i) {
    text += op;
    text += i == count - 1 && !last.empty() ? last : operand;
  }
  return text;
}

class XPathLongChainTest : public ::testing::Test {
protected:
  XPathLongChainTest() : m_document(m_fixture.parse("<r><a>2</a><a>3</a></r>")->getFirstChild()) {}

  EvalFixture m_fixture;
  KestroNode *m_document; // the r element
};

TEST_F(XPathLongChainTest, Arithmetic) {
  EXPECT_EQ(m_fixture.num(chain("1", "+", 30000), m_document), 30000);
  EXPECT_EQ(m_fixture.num(chain("1", " - ", 30000), m_document), -29998);
  EXPECT_EQ(m_fixture.num(chain("1", "*", 30000, "2"), m_document), 2);
  EXPECT_EQ(m_fixture.num("10 - " + chain("1", "+", 30000), m_document), 30008);
  // Mixed precedence: each product is one operand of the sum.
  EXPECT_EQ(m_fixture.num(chain("2*3", "+", 20000), m_document), 120000);
  EXPECT_EQ(m_fixture.num(chain("a", "+", 20000), m_document), 40000);
  EXPECT_EQ(m_fixture.num(chain("sum(a)", "-", 20000), m_document), 5 - 19999 * 5);
  EXPECT_EQ(m_fixture.str("string(" + chain("1", "+", 30000) + ")", m_document), "30000");
  EXPECT_TRUE(std::isnan(m_fixture.num(chain("1", "+", 30000, "'x'"), m_document)));
}

TEST_F(XPathLongChainTest, Comparisons) {
  // 1<1 is false (0); 0<1 is true (1); 1<1 false again: odd operator counts are false.
  EXPECT_FALSE(m_fixture.boolean(chain("1", "<", 50000), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("1", "<", 49999), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("1", "=", 30000), m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("1", "!=", 30000), m_document));
  EXPECT_EQ(m_fixture.num("number(" + chain("1", "<=", 30000) + ")", m_document), 1);
  // A node-set on the right of a boolean: compared as its boolean, or as a number
  // of that boolean for the relations.
  EXPECT_TRUE(m_fixture.boolean(chain("1", "=", 30000, "a"), m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("1", "=", 30000, "b"), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("1", "<", 29999, "a"), m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("1", "<", 30000, "a"), m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("1", ">=", 30000, "'x'"), m_document));
}

TEST_F(XPathLongChainTest, LogicalOperators) {
  EXPECT_TRUE(m_fixture.boolean(chain("0", " or ", 30000, "a"), m_document));
  EXPECT_FALSE(m_fixture.boolean("(" + chain("a", " or ", 30000, "0") + ") and 0", m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("1", " and ", 30000, "b"), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("a", " and ", 30000), m_document));
  // and binds tighter: each conjunction is one operand of the disjunction.
  EXPECT_FALSE(m_fixture.boolean(chain("1 and 0", " or ", 20000), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("1 and 0", " or ", 20000, "a and 1"), m_document));
  EXPECT_TRUE(m_fixture.boolean(chain("0 or 1", " and ", 20000), m_document));
  EXPECT_FALSE(m_fixture.boolean(chain("0 or 1", " and ", 20000, "(0 or b)"), m_document));
  EXPECT_EQ(m_fixture.num("(" + chain("1", " and ", 30000) + ") + 1", m_document), 2);
}

TEST_F(XPathLongChainTest, ValuesOfChainsAreTheirResults) {
  const XObjectPtr sum = m_fixture.value(chain("1", "+", 30000), m_document);
  EXPECT_EQ(sum->num(m_fixture.context()), 30000);
  const XObjectPtr test = m_fixture.value(chain("1", "<", 30000), m_document);
  EXPECT_EQ(test->getType(), XObject::eTypeBoolean);
  EXPECT_FALSE(test->boolean(m_fixture.context()));
}

} // namespace
} // namespace kestro
