// The EXSLT common and dynamic modules.
#include "tests/extensions/ExtensionTestSupport.hpp"

namespace kestro::testing {
namespace {

// Evaluates XPath expressions that call the two modules and compares the values or messages. The
// fixture's tests share one parsed document with two a elements and go through helpers, of which
// typed() gives the type name, a colon and the text. The last two tests start and end the
// evaluator themselves and install one module into a local harness, so that they can read the
// warnings and errors its environment collects. Their documents and harness sit in an inner block
// because they must be gone before the evaluator is terminated.
class EXSLTCommonDynamicTest : public GlobalExtensionTest {
protected:
  void SetUp() override { m_doc = parse("<r><a id='a1'>1</a><a id='a2'>2</a></r>"); }
  KestroDocument *m_doc = nullptr;
};

struct Case {
  const char16_t *expression;
  const char16_t *result;
};

TEST_F(EXSLTCommonDynamicTest, ObjectTypeNamesEveryType) {
  const Case cases[] = {
      {u"exsl:object-type(1)", u"number"},
      {u"exsl:object-type(0 div 0)", u"number"},
      {u"exsl:object-type('1')", u"string"},
      {u"exsl:object-type(string(//a))", u"string"},
      {u"exsl:object-type(true())", u"boolean"},
      {u"exsl:object-type(//a)", u"node-set"},
      {u"exsl:object-type(/..)", u"node-set"},
      {u"exsl:object-type(exsl:node-set('x'))", u"node-set"},
  };
  for (const Case &c : cases) {
    // The type name comes back as a string value, so typed() puts its own prefix before it: the
    // expression with 1 must give string:number.
    EXPECT_EQ(typed(c.expression, m_doc), std::u16string(u"string:") + c.result)
        << narrowOf(c.expression);
  }
}

// A text node has no children, so the step /text() finding abc shows that the set holds a node
// around the text, not the text node itself. A number isn't wrapped and stays a number.
TEST_F(EXSLTCommonDynamicTest, NodeSetOfAString) {
  EXPECT_EQ(str(u"count(exsl:node-set('abc'))", m_doc), u"1");
  EXPECT_EQ(str(u"exsl:node-set('abc')", m_doc), u"abc");
  EXPECT_EQ(str(u"exsl:node-set('abc')/text()", m_doc), u"abc");
  EXPECT_EQ(typed(u"exsl:node-set(2)", m_doc), u"number:2");
}

// Text that doesn't parse, has an undeclared prefix or calls a function wrongly gives an empty
// node-set, seen as nothing after the colon, and the expression around it goes on: its count is 0.
TEST_F(EXSLTCommonDynamicTest, EvaluateFailsSoftly) {
  const Case cases[] = {
      {u"dyn:evaluate('1 + 2')", u"number:3"},
      {u"dyn:evaluate('//a[2]/@id')", u"node-set:a2"},
      {u"dyn:evaluate(\"concat('a', 'b')\")", u"string:ab"},
      {u"dyn:evaluate('1 +')", u"node-set:"},
      {u"dyn:evaluate('')", u"node-set:"},
      {u"dyn:evaluate('q:x')", u"node-set:"},
      {u"dyn:evaluate('math:sqrt()')", u"node-set:"},
      {u"count(dyn:evaluate('(((('))", u"number:0"},
      {u"dyn:evaluate(\"dyn:evaluate('2 * 3')\")", u"number:6"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(typed(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTCommonDynamicTest, ArgumentErrors) {
  struct ErrorCase {
    const char16_t *expression;
    const char *message;
  };
  const ErrorCase cases[] = {
      {u"exsl:object-type()", "The EXSLT function 'object-type' accepts one argument."},
      {u"exsl:node-set(1, 2)", "The EXSLT function 'node-set()' accepts one argument."},
      {u"exsl:node-set()", "The EXSLT function 'node-set()' accepts one argument."},
  };
  for (const ErrorCase &c : cases) {
    // The messages are compared whole, and only those for node-set carry parentheses after the
    // name.
    EXPECT_EQ(error(c.expression, m_doc), c.message) << narrowOf(c.expression);
  }
  // dyn:evaluate with a wrong count ends in an empty node-set too.
  EXPECT_EQ(typed(u"dyn:evaluate('1', '2')", m_doc), u"node-set:");
  EXPECT_EQ(typed(u"dyn:evaluate()", m_doc), u"node-set:");
}

TEST(EXSLTCommonWarningTest, NodeSetWarnsWithTheEXSLTText) {
  XPathEvaluator::initialize(KestroMemMgrs::getDefault());
  {
    ValueTestDocuments documents;
    KestroDocument *doc = documents.parse("<r/>");
    LocalHarness harness;
    KestroEXSLTCommonFunctionsInstaller::installLocal(harness.env());
    // The boolean is handed back unchanged, and the one warning is the only sign that the argument
    // didn't fit.
    EXPECT_EQ(harness.str(u"exsl:node-set(true())", doc), u"true");
    ASSERT_EQ(harness.env().warnings.size(), 1u);
    EXPECT_EQ(harness.env().warnings[0],
              "Invalid argument type in the EXSLT function 'node-set()'.");
  }
  XPathEvaluator::terminate();
}

TEST(EXSLTDynamicTest, RecursionThroughAVariableEndsEmpty) {
  XPathEvaluator::initialize(KestroMemMgrs::getDefault());
  {
    ValueTestDocuments documents;
    KestroDocument *doc = documents.parse("<r/>");
    LocalHarness harness;
    KestroEXSLTDynamicFunctionsInstaller::installLocal(harness.env());
    // The variable holds the very call that evaluates it, so each level starts another. 19 is the
    // length of that text and has to change with it.
    harness.context().variables[u"loop"] =
        harness.factory().createString(u"dyn:evaluate($loop)", 19);
    const XObjectPtr result = harness.value(u"dyn:evaluate($loop)", doc);
    EXPECT_EQ(result->getType(), XObject::eTypeNodeSet);
    EXPECT_EQ(result->nodeset().getLength(), 0u);
    EXPECT_FALSE(harness.env().errors.empty());
    EXPECT_EQ(harness.env().errors.back(),
              "The function 'evaluate()' is nested too deeply: more than 256 levels.");
  }
  XPathEvaluator::terminate();
}

} // namespace
} // namespace kestro::testing
