// The EXSLT sets module through the stand-alone evaluator.
#include "tests/extensions/ExtensionTestSupport.hpp"

namespace kestro::testing {
namespace {

// Checks the node-set functions by evaluating expressions over one document and comparing the ids
// of the resulting nodes, a boolean turned into text, or an error message. The document is parsed
// again before each test, and its a and b elements are interleaved so that document order shows in
// the results.
class EXSLTSetsTest : public GlobalExtensionTest {
protected:
  void SetUp() override {
    // a1 and a3 share the text x, so distinct(//a) keeps a1, the first in document order, and
    // drops a3.
    m_doc = parse("<r><a id='a1'>x</a><b id='b1'/><a id='a2'>y</a><a id='a3'>x</a>"
                  "<b id='b2'/><a id='a4'>z</a></r>");
  }
  KestroDocument *m_doc = nullptr;
};

struct Case {
  const char16_t *expression;
  const char *result;
};

TEST_F(EXSLTSetsTest, NodeSetResults) {
  const Case cases[] = {
      {u"set:difference(//a, //a[2])", "a1 a3 a4"},
      {u"set:difference(//*[@id], //a)", "b1 b2"},
      {u"set:intersection(//*[@id], //a[@id='a3'] | //b)", "b1 a3 b2"},
      {u"set:intersection(//a, //b)", ""},
      {u"set:distinct(//a)", "a1 a2 a4"},
      {u"set:distinct(/..)", ""},
      {u"set:leading(//a, //a[3])", "a1 a2"},
      {u"set:leading(//*[@id], //b[2])", "a1 b1 a2 a3"},
      {u"set:leading(//a, //b)", ""},
      {u"set:leading(//a, /..)", "a1 a2 a3 a4"},
      {u"set:leading(/.., //a)", ""},
      {u"set:leading(//a, //a[1])", ""},
      {u"set:trailing(//a, //a[2])", "a3 a4"},
      {u"set:trailing(//*[@id], //b[1])", "a2 a3 b2 a4"},
      {u"set:trailing(//a, //b)", ""},
      {u"set:trailing(//a, /..)", "a1 a2 a3 a4"},
      {u"set:trailing(//a, //a[4])", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(nodes(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTSetsTest, HasSameNode) {
  const Case cases[] = {
      {u"set:has-same-node(/.., /..)", "false"},       {u"set:has-same-node(//a, //a[3])", "true"},
      {u"set:has-same-node(//a, //b)", "false"},       {u"set:has-same-node(//a, /..)", "false"},
      {u"set:has-same-node(//*, //b[2] | /)", "true"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(narrowOf(str(c.expression, m_doc)), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTSetsTest, ArgumentErrors) {
  // The last two rows pass two arguments, so they get past the count check and fail because a
  // string or number is not converted to a node-set.
  const Case cases[] = {
      {u"set:difference(//a)", "The EXSLT function 'difference()' accepts two arguments."},
      {u"set:distinct(//a, //a)", "The EXSLT function 'distinct()' accepts one argument."},
      {u"set:intersection(//a)", "The EXSLT function 'intersection()' accepts two arguments."},
      {u"set:has-same-node(//a)", "The EXSLT function 'has-same-node()' accepts two arguments."},
      {u"set:leading(//a)", "The EXSLT function 'leading()' accepts two arguments."},
      {u"set:trailing()", "The EXSLT function 'trailing()' accepts two arguments."},
      {u"set:leading(//a, 'a')", "Cannot convert 'string' to 'node-set'."},
      {u"set:has-same-node(1, //a)", "Cannot convert 'number' to 'node-set'."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(error(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

} // namespace
} // namespace kestro::testing
