// Compiling XSLT match patterns: op maps and syntax errors.
#include "XPathParserTestSupport.hpp"

#include "kestro/xpath/XPathExpression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::Compiled;
using testing::CompileOptions;
using testing::firstLine;
using testing::RecordingConstructionContext;
using testing::TableResolver;

// Compiles XSLT match patterns and checks their op maps or the first line of their errors. The
// fixture's compile() forces pattern mode, so the tests reach initMatchPattern with the same
// helper and result type as plain expressions. A pattern's map holds one construct per alternative
// of the union, each with its own steps and end mark, and one test walks these by their extents.
// The last test uses the processor directly, because the copied result does not tell how large the
// stored map is.
class XPathPatternTest : public ::testing::Test {
protected:
  XPathPatternTest() { m_resolver.bind("p", "urn:p"); }

  Compiled compile(const std::string &text, CompileOptions options = {}) {
    // Set on the by-value copy, so a caller can pass options for the flags alone and still get a
    // pattern.
    options.pattern = true;
    return testing::compile(m_context, m_resolver, text, options);
  }

  RecordingConstructionContext m_context;
  TableResolver m_resolver;
};

// The map opens with 48 and the total length, then gives 49 and an extent per alternative. For "a"
// the alternative at 2 has extent 9 and its step at 4 has length 6. The step ends at 10, where -1
// closes the alternative, and the -1 at 11 closes the pattern.
struct PatternCase {
  const char *pattern;
  // The step op tells how the step is reached: 52 for a plain child step, 50 for an attribute, 51
  // for a step in front of "//", 53 for a leading "//". Each slash is a token of its own, so in
  // "a//b" the name b is token 3.
  std::vector<int> opMap;
};

// Every pattern step is laid out as op L T node-test predicates, like a location step.
const PatternCase s_patternCases[] = {
    {"a", {48, 12, 49, 9, 52, 6, 6, 31, -2, 0, -1, -1}},
    // The step in front of "//" matches any ancestor; an attribute step stays one.
    {"a//b", {48, 18, 49, 15, 51, 6, 6, 31, -2, 0, 52, 6, 6, 31, -2, 3, -1, -1}},
    {"@a//b", {48, 18, 49, 15, 50, 6, 6, 31, -2, 1, 52, 6, 6, 31, -2, 4, -1, -1}},
    {"/", {48, 10, 49, 7, 47, 4, 4, 32, -1, -1}},
    {"//a", {48, 16, 49, 13, 53, 4, 4, 30, 52, 6, 6, 31, -2, 2, -1, -1}},
    {"/a", {48, 16, 49, 13, 47, 4, 4, 32, 52, 6, 6, 31, -2, 1, -1, -1}},
    {"id('x')//b",
     {48, 23, 49, 20, 24, 8, 0, 1, 18, 3, 2, -1, 54, 3, 4, 52, 6, 6, 31, -2, 6, -1, -1}},
    {"key('k', 'v')", {48, 17, 49, 14, 24, 11, 1, 2, 18, 3, 2, 18, 3, 4, -1, -1, -1}},
    {"a | b[1]", {48, 28, 49, 9,  52, 6,  6, 31, -2, 0, -1, 49, 16, 52,
                  13, 6,  31, -2, 2,  26, 7, 21, 4,  0, 4,  -1, -1, -1}},
    {"child::a/attribute::b", {48, 18, 49, 15, 52, 6, 6, 31, -2, 2, 50, 6, 6, 31, -2, 6, -1, -1}},
    {"a//@b", {48, 18, 49, 15, 51, 6, 6, 31, -2, 0, 50, 6, 6, 31, -2, 4, -1, -1}},
    {"text() | comment() | node()",
     {48, 24, 49, 7, 52, 4, 4, 28, -1, 49, 7, 52, 4, 4, 27, -1, 49, 7, 52, 4, 4, 30, -1, -1}},
    {"processing-instruction('x')", {48, 11, 49, 8, 52, 5, 5, 29, 2, -1, -1}},
    {"p:*", {48, 12, 49, 9, 52, 6, 6, 31, 0, -3, -1, -1}},
    {"a[@x]",
     {48, 24, 49, 21, 52, 18, 6, 31, -2, 0, 26, 12, 25, 9, 36, 6, 6, 31, -2, 3, -1, -1, -1, -1}},
};

TEST_F(XPathPatternTest, CompilesPatternsToTheirOpMaps) {
  for (const PatternCase &c : s_patternCases) {
    const Compiled result = compile(c.pattern);
    // Stops at the first refused pattern and prints its error, since its map would be empty.
    ASSERT_TRUE(result.ok) << c.pattern << ": " << result.error;
    EXPECT_EQ(result.opMap, c.opMap) << c.pattern;
  }
}

TEST_F(XPathPatternTest, UnionAlternativesAreSeparateConstructs) {
  // Each alternative is its own opLocationPathPattern with its own steps and
  // predicates, so it can be scored on its own.
  const Compiled result = compile("a[1] | b | c[@x]");
  ASSERT_TRUE(result.ok) << result.error;
  std::vector<int> firstSteps;
  // Skips the pattern op and the total length; the first alternative starts right behind them.
  int position = 2;
  // Ends at the mark that closes the whole pattern, which stands where a further alternative would
  // begin.
  while (result.opMap[position] == XPathExpression::opLocationPathPattern) {
    // Two entries, the op and the extent, lie between the start of an alternative and its first
    // step.
    firstSteps.push_back(position + 2);
    // The extents are 16, 9 and 21, so the alternatives start at 2, 18 and 27 and the walk stops
    // at 48.
    position += result.opMap[position + 1];
  }
  EXPECT_EQ(result.opMap[position], XPathExpression::opEnd);
  // Asserted rather than expected, because the checks below index three elements.
  ASSERT_EQ(firstSteps.size(), 3u);
  // The node-test end T says where the predicates start: a predicate follows for
  // the first and third alternatives, the alternative's end for the second.
  const auto followsNodeTest = [&](int step) {
    // T is stored two entries into the step and counts from the step's start. For b the step is at
    // 20 and T is 6, so entry 26 is read, the end of that alternative.
    return result.opMap[step + result.opMap[step + 2]];
  };
  EXPECT_EQ(followsNodeTest(firstSteps[0]), XPathExpression::opPredicate);
  EXPECT_EQ(followsNodeTest(firstSteps[1]), XPathExpression::opEnd);
  EXPECT_EQ(followsNodeTest(firstSteps[2]), XPathExpression::opPredicate);
}

// As for expressions, only the first line of the error is compared.
struct PatternErrorCase {
  const char *pattern;
  const char *message;
};

// Patterns are narrower than expressions: other axes are refused, also after "/" and "//", and
// id() and key() take literals only. What is missing after a slash depends on what stands before
// it: a bare "//" asks for an axis or node test, "a/" and "id('x')//" for a node test.
const PatternErrorCase s_patternErrors[] = {
    {"ancestor::a", "Only 'child' and 'attribute' axes are allowed in match patterns."},
    {"a/descendant::b", "Only 'child' and 'attribute' axes are allowed in match patterns."},
    {"a//ancestor::b", "Only 'child' and 'attribute' axes are allowed in match patterns."},
    {"id(@x)", "A literal argument is required."},
    {"key('k', $v)", "A literal argument is required."},
    // A trailing or doubled "|" and a pattern that ends in "//" select nothing:
    // they are syntax errors.
    {"a |", "Expected a token but reached the end of the expression instead."},
    {"a | | b", "The token '|' was unexpected."},
    {"| a", "The token '|' was unexpected."},
    {"//", "An axis or node test was expected."},
    {"// | a", "An axis or node test was expected."},
    {"id('x')//", "A node test was expected."},
    {"a/", "A node test was expected."},
    {"id('x') b", "The token 'b' was unexpected."},
    {"a b", "Extra illegal token."},
    {"a[", "Expected a token but reached the end of the expression instead."},
    {"q:a", "The prefix 'q' is not declared."},
};

TEST_F(XPathPatternTest, RejectsBadPatternsWithTheirMessages) {
  for (const PatternErrorCase &c : s_patternErrors) {
    const Compiled result = compile(c.pattern);
    // An accepted pattern would have no error text to compare, so the test stops here and names
    // it.
    ASSERT_FALSE(result.ok) << c.pattern;
    EXPECT_EQ(firstLine(result.error), c.message) << c.pattern;
  }
}

TEST_F(XPathPatternTest, PatternErrorsNameThePattern) {
  const Compiled result = compile("ancestor::a");
  ASSERT_FALSE(result.ok);
  // The second line labels the source as a pattern, not an expression. The 23 characters cover the
  // label and the quoted text and leave out the token list that follows.
  EXPECT_EQ(result.error.substr(result.error.find('\n') + 1, 23), "pattern = 'ancestor::a'");
}

TEST_F(XPathPatternTest, HonoursTheVariableFlag) {
  // Variables are allowed by default, and the flag must also reach predicates, which are compiled
  // as expressions inside the pattern.
  EXPECT_TRUE(compile("a[$v]").ok);
  CompileOptions noVariables;
  noVariables.allowVariables = false;
  EXPECT_EQ(firstLine(compile("a[$v]", noVariables).error),
            "A variable reference is allowed in a match pattern or expression in this context.");
}

TEST_F(XPathPatternTest, TheMapIsShrunkToItsLength) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathProcessorImpl processor(manager);
  XPath path(manager);
  const KestroDOMString text(u"a/b", manager);
  processor.initMatchPattern(path, m_context, text, m_resolver);
  const XPathExpression &expression = path.getExpression();
  // The size counts the stored entries and the length those in use. Equality means that no spare
  // room from compiling is kept in the finished pattern.
  EXPECT_EQ(expression.opCodeMapSize(), expression.opCodeMapLength());
}

} // namespace
} // namespace kestro
