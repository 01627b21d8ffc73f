// Compiling XPath expressions: op maps, token rewriting and syntax errors.
#include "XPathParserTestSupport.hpp"

#include "kestro/xpath/XPathExpression.hpp"
#include "tovra/sax/Locator.hpp"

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

// Compiles XPath texts and checks the integer op map, the rewritten tokens and the number
// literals, or the exact error text when a compile is refused. Most tests go through the fixture's
// compile(), which makes a fresh processor and path per call and returns copies in a Compiled, so
// results stay valid after the path is gone. The context and resolver belong to the fixture and
// gather reports and lookup counts for the length of one test. Tests that need a locator, a reused
// processor or a processor's own tables work on XPathProcessorImpl or XPathFunctionTable directly.
class XPathParserTest : public ::testing::Test {
protected:
  XPathParserTest() {
    // Two prefixes with real URIs let name tests, variables and extension calls such as foo:bar(1,
    // 'x') compile; "q" is left unbound on purpose for the error cases.
    m_resolver.bind("p", "urn:p");
    m_resolver.bind("foo", "urn:f");
    // Bound, but to a zero-length URI. The resolver returns a string here rather than null, so the
    // compiler must report this differently from an undeclared prefix.
    m_resolver.bind("empty", "");
  }

  Compiled compile(const std::string &text, CompileOptions options = {}) {
    // Inside namespace kestro, testing means kestro::testing, which is why the Google Test base
    // class above needs its leading colons. The qualified call also avoids calling this member
    // again.
    return testing::compile(m_context, m_resolver, text, options);
  }

  // Google Test builds a new fixture per test, so the report list starts empty for each one but
  // grows over several compiles within a test.
  RecordingConstructionContext m_context;
  TableResolver m_resolver;
};

// An expected op map, written out in full. Entry 0 is the op of the whole expression and entry 1
// the total length; nested ops follow, usually with their own extent counted from the op itself.
// In "1-2" the minus op 11 sits at 2 with extent 10, so it ends at 12, the end of the map. Its
// operands are 21 4 0 0 and 21 4 1 2: op, extent, index among the number literals, token index.
struct OpMapCase {
  const char *expression;
  // A child step reads 37 L T 31 ns name: L reaches past the predicates, T only past the node
  // test. In child::x[1] the step at 4 has L 13 and T 6, so its predicate starts at 10 and the
  // path's closing -1 is at 17. A namespace of -2 means no prefix was written, and a name of -3
  // stands for "*", as in "@*" and "p:*".
  std::vector<int> opMap;
};

// Token indices in the maps below count the expression's tokens from 0; an unprefixed
// variable gets an empty namespace token inserted before its name.
const OpMapCase s_opMapCases[] = {
    // Operators of one level associate to the left; the outer extent covers the inner.
    {"1 - 2 - 3", {1, 18, 11, 16, 11, 10, 21, 4, 0, 0, 21, 4, 1, 2, 21, 4, 2, 4}},
    // "or" nests to the right.
    {"a or b or c", {1,  33, 2, 31, 25, 9, 37, 6,  6, 31, -2, 0, -1, 2,  20, 25, 9,
                     37, 6,  6, 31, -2, 2, -1, 25, 9, 37, 6,  6, 31, -2, 4,  -1}},
    {"child::x[1]", {1, 18, 25, 16, 37, 13, 6, 31, -2, 2, 26, 7, 21, 4, 0, 4, -1, -1}},
    // A root step, descendant-or-self::node(), then the child step.
    {"//x", {1, 19, 25, 17, 47, 4, 4, 32, 39, 4, 4, 30, 37, 6, 6, 31, -2, 2, -1}},
    // A filter expression becomes a location path led by the primary expression.
    {"$v[1]/x", {1, 22, 25, 20, 19, 4, 1, 2, 26, 7, 21, 4, 0, 4, -1, 37, 6, 6, 31, -2, 7, -1}},
    {"'a' = \"b\"", {1, 10, 5, 8, 18, 3, 0, 18, 3, 2}},
    {"count(a) > 2", {1, 20, 9, 18, 58, 12, 25, 9, 37, 6, 6, 31, -2, 2, -1, -1, 21, 4, 0, 5}},
    // string() is a table function (id 14) with its argument count.
    {"string(.)", {1, 14, 24, 12, 14, 1, 25, 7, 45, 4, 4, 30, -1, -1}},
    {"@p:a | text()", {1, 21, 17, 19, 25, 9, 36, 6, 6, 31, 1, 3, -1, 25, 7, 37, 4, 4, 28, -1, -1}},
    {"-x div 2", {1, 19, 13, 17, 15, 11, 25, 9, 37, 6, 6, 31, -2, 1, -1, 21, 4, 0, 3}},
    // A run of minus signs nests: --1 is -(-1), the outer negation covering the inner.
    {"--1", {1, 10, 15, 8, 15, 6, 21, 4, 0, 2}},
    {"x[position() = last()]",
     {1, 22, 25, 20, 37, 17, 6, 31, -2, 0, 55, 11, 5, 8, 56, 3, -1, 57, 3, -1, -1, -1}},
    {"name(a)", {1, 14, 64, 12, 25, 9, 37, 6, 6, 31, -2, 2, -1, -1}},
    {"foo:bar(1, 'x')", {1, 14, 23, 12, 0, 2, 21, 4, 0, 4, 18, 3, 6, -1}},
    {"processing-instruction('p')", {1, 10, 25, 8, 37, 5, 5, 29, 2, -1}},
    {"(a)", {1, 13, 20, 11, 25, 9, 37, 6, 6, 31, -2, 1, -1}},
    {"1.5 + .5", {1, 12, 10, 10, 21, 4, 0, 0, 21, 4, 1, 2}},
    // A lone "/" is a complete path before "|", "=", ")" and "]".
    {"/ | x", {1, 21, 17, 19, 25, 7, 47, 4, 4, 32, -1, 25, 9, 37, 6, 6, 31, -2, 2, -1, -1}},
    {"x[/]", {1, 21, 25, 19, 37, 16, 6, 31, -2, 0, 26, 10, 25, 7, 47, 4, 4, 32, -1, -1, -1}},
    {"/ = $v", {1, 15, 5, 13, 25, 7, 47, 4, 4, 32, -1, 19, 4, 3, 4}},
    {"(/)", {1, 11, 20, 9, 25, 7, 47, 4, 4, 32, -1}},
    {"a-b", {1, 11, 25, 9, 37, 6, 6, 31, -2, 0, -1}},
    {"a - b", {1, 22, 11, 20, 25, 9, 37, 6, 6, 31, -2, 0, -1, 25, 9, 37, 6, 6, 31, -2, 2, -1}},
    {"1-2", {1, 12, 11, 10, 21, 4, 0, 0, 21, 4, 1, 2}},
    {"@*", {1, 11, 25, 9, 36, 6, 6, 31, -2, -3, -1}},
    {"p:*", {1, 11, 25, 9, 37, 6, 6, 31, 0, -3, -1}},
    {"..", {1, 9, 25, 7, 42, 4, 4, 30, -1}},
    {"a < b and a >= 1", {1,  39, 3, 37, 7, 20, 25, 9, 37, 6, 6, 31, -2, 0, -1, 25, 9, 37, 6, 6,
                          31, -2, 2, -1, 8, 15, 25, 9, 37, 6, 6, 31, -2, 4, -1, 21, 4, 0,  7}},
};

TEST_F(XPathParserTest, CompilesExpressionsToTheirOpMaps) {
  for (const OpMapCase &c : s_opMapCases) {
    const Compiled result = compile(c.expression);
    // A refused compile leaves the map empty and fills in the error, so stopping here shows the
    // real cause instead of a map mismatch.
    ASSERT_TRUE(result.ok) << c.expression << ": " << result.error;
    EXPECT_EQ(result.opMap, c.opMap) << c.expression;
  }
}

TEST_F(XPathParserTest, OpMapLengthEntryMatchesTheMap) {
  for (const OpMapCase &c : s_opMapCases) {
    const Compiled result = compile(c.expression);
    ASSERT_TRUE(result.ok) << c.expression;
    // Guards the read of entry 1 below, which would run off a shorter vector.
    ASSERT_GE(result.opMap.size(), 2u);
    EXPECT_EQ(result.opMap[1], static_cast<int>(result.opMap.size())) << c.expression;
  }
}

// Op maps refer to tokens by index, so the compiler can replace a token's text in place without
// changing the map. This checks the texts that are left in the queue afterwards.
TEST_F(XPathParserTest, RewritesLiteralNumberAndPrefixTokens) {
  const Compiled literal = compile("'a\"b' = \"c\"");
  ASSERT_TRUE(literal.ok) << literal.error;
  // Only the delimiting quotes go; the double quote inside a single-quoted literal stays part of
  // its value. Token 1 is the "=".
  EXPECT_EQ(literal.tokens[0], "a\"b");
  EXPECT_EQ(literal.tokens[2], "c");

  const Compiled numbers = compile("1.50 + .5");
  ASSERT_TRUE(numbers.ok) << numbers.error;
  // The token becomes the text of the parsed number: 1.50 loses its trailing zero and .5 gains a
  // leading one. The values themselves are kept in a separate list, in order of appearance.
  EXPECT_EQ(numbers.tokens[0], "1.5");
  EXPECT_EQ(numbers.tokens[2], "0.5");
  EXPECT_EQ(numbers.numbers, (std::vector<double>{1.5, 0.5}));

  const Compiled prefixed = compile("@p:a");
  ASSERT_TRUE(prefixed.ok) << prefixed.error;
  // The tokens are "@", "p", ":" and "a". The prefix is overwritten by its URI, so the namespace
  // entry of the step can point straight at token 1.
  EXPECT_EQ(prefixed.tokens[1], "urn:p");

  // The addition and its extent fill entries 2 and 3, the first variable entries 4 to 7 and the
  // second 8 to 11. Namespace and local name are therefore read at 6 and 7, then at 10 and 11.
  const Compiled variable = compile("$p:v + $w");
  ASSERT_TRUE(variable.ok) << variable.error;
  // 19 4 ns local: the prefixed one points at the URI, the other at an empty token.
  EXPECT_EQ(variable.tokens[variable.opMap[6]], "urn:p");
  EXPECT_EQ(variable.tokens[variable.opMap[7]], "v");
  // The empty token is inserted into the queue, so the indices of the tokens after it move up by
  // one. Reading through the map avoids depending on those positions.
  EXPECT_EQ(variable.tokens[variable.opMap[10]], "");
  EXPECT_EQ(variable.tokens[variable.opMap[11]], "w");
}

// Functions with an op code of their own need no id in the map, and some have separate codes for
// the forms without and with an argument. The rest share opFunction and are told apart by an id.
TEST_F(XPathParserTest, InlinesCoreFunctionsAndCallsTheOthersById) {
  struct Case {
    const char *expression;
    int opCode;
  };
  const Case cases[] = {
      {"position()", XPathExpression::opFuncPosition},
      {"last()", XPathExpression::opFuncLast},
      {"count(a)", XPathExpression::opFuncCount},
      {"not(a)", XPathExpression::opFuncNot},
      {"true()", XPathExpression::opFuncTrue},
      {"false()", XPathExpression::opFuncFalse},
      {"boolean(a)", XPathExpression::opFuncBoolean},
      {"name()", XPathExpression::opFuncName0},
      {"name(a)", XPathExpression::opFuncName1},
      {"local-name()", XPathExpression::opFuncLocalName0},
      {"local-name(a)", XPathExpression::opFuncLocalName1},
      {"floor(1)", XPathExpression::opFuncFloor},
      {"ceiling(1)", XPathExpression::opFuncCeiling},
      {"round(1)", XPathExpression::opFuncRound},
      {"number()", XPathExpression::opFuncNumber0},
      {"number(a)", XPathExpression::opFuncNumber1},
      {"string-length()", XPathExpression::opFuncStringLength0},
      {"string-length(a)", XPathExpression::opFuncStringLength1},
      {"sum(a)", XPathExpression::opFuncSum},
      {"namespace-uri()", XPathExpression::opFunction},
      {"concat('a', 'b', 'c')", XPathExpression::opFunction},
      {"key('k', 'v')", XPathExpression::opFunction},
  };
  for (const Case &c : cases) {
    const Compiled result = compile(c.expression);
    ASSERT_TRUE(result.ok) << c.expression << ": " << result.error;
    // Entry 2 is the first op after the two header entries, which for a lone call is the call
    // itself.
    EXPECT_EQ(result.opMap[2], c.opCode) << c.expression;
  }

  // A call by id is laid out as opFunction, extent, id, argument count, then the arguments.
  // Starting at entry 2, that puts the id at 4 and the count at 5.
  const Compiled concat = compile("concat('a', 'b', 'c')");
  EXPECT_EQ(concat.opMap[4], XPathFunctionTable::getFunctionIndex(u"concat"));
  EXPECT_EQ(concat.opMap[5], 3);
  const Compiled uri = compile("namespace-uri()");
  EXPECT_EQ(uri.opMap[4], 27);
  // An omitted argument is recorded as a count of zero; no default argument is added to the map.
  EXPECT_EQ(uri.opMap[5], 0);
}

// Needs no fixture, because it looks at the static tables and the function table without compiling
// anything.
TEST(XPathParserTablesTest, EveryNameIsFoundByItsSearch) {
  // The searches halve the tables, so an entry out of order would be missed.
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathFunctionTable table;
  for (int id = 0; id < XPathFunctionTable::eTableSize; ++id) {
    KestroDOMString name(manager);
    table.idToName(id, name);
    // Going from id to name and back also catches a name listed twice, since the search could
    // return only one of its two ids.
    EXPECT_EQ(table.nameToID(name), id) << testing::narrow(name);
    EXPECT_TRUE(table.isInstalledFunction(name));
  }
  // Neither 36 nor -1 is the id of a function, and idToName must then leave the caller's string as
  // it was.
  KestroDOMString unchanged(u"keep", manager);
  table.idToName(36, unchanged);
  table.idToName(-1, unchanged);
  EXPECT_EQ(unchanged, u"keep");
  EXPECT_EQ(table.nameToID(u"unknown"), -1);
  // "id" is a known function, so this proves that the search compares whole names and does not
  // accept a matching beginning.
  EXPECT_EQ(table.nameToID(u"ids"), -1);

  // Pairs an array with its length, which the processor publishes as a separate constant, so that
  // one loop can walk tables of different sizes.
  struct Table {
    const XPathProcessorImpl::TableEntry *entries;
    int size;
  };
  const Table tables[] = {
      {XPathProcessorImpl::s_functionTable, XPathProcessorImpl::s_functionTableSize},
      {XPathProcessorImpl::s_nodeTypeTable, XPathProcessorImpl::s_nodeTypeTableSize},
      {XPathProcessorImpl::s_axisTable, XPathProcessorImpl::s_axisTableSize},
  };
  // The loop below takes its bounds from the tables themselves and would not notice a missing row.
  // These fixed counts do.
  EXPECT_EQ(XPathProcessorImpl::s_functionTableSize, 19);
  EXPECT_EQ(XPathProcessorImpl::s_nodeTypeTableSize, 5);
  EXPECT_EQ(XPathProcessorImpl::s_axisTableSize, 13);
  for (const Table &t : tables) {
    for (int i = 0; i < t.size; ++i) {
      const KestroDOMString keyword(t.entries[i].m_keyword, manager);
      // Searching for a row's own keyword must lead back to that row's op code. A row the search
      // cannot reach would give -1 instead.
      EXPECT_EQ(XPathProcessorImpl::searchTable(t.entries, t.size, keyword).m_opCode,
                t.entries[i].m_opCode)
          << testing::narrow(keyword);
    }
    const KestroDOMString missing(u"nothing", manager);
    // A failed search still returns an entry, marked by op code -1, so callers test the code
    // rather than a pointer.
    EXPECT_EQ(XPathProcessorImpl::searchTable(t.entries, t.size, missing).m_opCode, -1);
  }
}

// The path header fills entries 2 and 3 and the step x starts at 4. Its node test takes 6 entries,
// so the predicate op is at 4 + 6 = 10 in all of these expressions.
TEST_F(XPathParserTest, MarksOnlyThePredicatesThatCallPositionOrLast) {
  const Compiled direct = compile("x[position() = 1]");
  ASSERT_TRUE(direct.ok);
  EXPECT_EQ(direct.opMap[10], XPathExpression::opPredicatePositional);

  const Compiled insideCall = compile("x[string(position())]");
  ASSERT_TRUE(insideCall.ok);
  // The mark depends on the call occurring anywhere in the predicate's own expression, here as an
  // argument of string(), not on it being the outermost operation.
  EXPECT_EQ(insideCall.opMap[10], XPathExpression::opPredicatePositional);

  const Compiled number = compile("x[1]");
  ASSERT_TRUE(number.ok);
  // A plain number does select by position, but it calls neither function and so keeps the
  // ordinary op code.
  EXPECT_EQ(number.opMap[10], XPathExpression::opPredicate);

  // x[y[last()]]: only the inner predicate is positional.
  const Compiled nested = compile("x[y[last()]]");
  ASSERT_TRUE(nested.ok);
  // last() refers to the context of the predicate that directly encloses it, so the mark must not
  // spread to the outer one.
  EXPECT_EQ(nested.opMap[10], XPathExpression::opPredicate);
  // The inner step y starts at 14 (after 26 L 25 L); its predicate follows its node test.
  EXPECT_EQ(nested.opMap[14], XPathExpression::opAxisChild);
  // The inner node test also takes 6 entries, and 14 + 6 = 20.
  EXPECT_EQ(nested.opMap[20], XPathExpression::opPredicatePositional);
}

TEST_F(XPathParserTest, MarksThePredicatesThatCallExtensionFunctions) {
  // An extension function may read the context position or size.
  const Compiled direct = compile("x[p:f()]");
  ASSERT_TRUE(direct.ok) << direct.error;
  EXPECT_EQ(direct.opMap[10], XPathExpression::opPredicatePositional);

  const Compiled argument = compile("x[string(p:f(1))]");
  ASSERT_TRUE(argument.ok) << argument.error;
  // As with position(), being wrapped in a core function call does not hide the extension call.
  EXPECT_EQ(argument.opMap[10], XPathExpression::opPredicatePositional);

  const Compiled nested = compile("x[y[p:f()]]");
  ASSERT_TRUE(nested.ok) << nested.error;
  // The mark stays with the innermost enclosing predicate here too, at the same offsets as
  // x[y[last()]].
  EXPECT_EQ(nested.opMap[10], XPathExpression::opPredicate);
  EXPECT_EQ(nested.opMap[20], XPathExpression::opPredicatePositional);
}

// A name followed by "::" is an axis or node type context, not a prefix. If "child" were taken for
// a prefix, the resolver would be asked for it.
TEST_F(XPathParserTest, AxisNamesDoNotConsultTheResolver) {
  // The resolver counts a lookup even when it finds nothing, so comparing the count before and
  // after also exposes a failed query that the compiler ignored.
  const int before = m_resolver.lookups();
  const Compiled result = compile("child::x/descendant-or-self::node()/attribute::y");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(m_resolver.lookups(), before);
}

// The message is compared exactly with the first line of the error. Tokens are quoted as they
// stand, so the literal 'b' appears with doubled quotes, and a missing token appears as ''.
struct ErrorCase {
  const char *expression;
  const char *message;
};

// Similar inputs are paired to keep their messages apart. "q:x" has no binding while "empty:x" has
// an unusable one; "foo()" fails as a function, "foo::a" as an axis and "child::foo()" as a node
// type. "1.2.3" splits into 1.2 and .3, which makes the second number an extra token.
const ErrorCase s_errorCases[] = {
    {"", "The expression is empty."},
    {" \t\r\n ", "The expression is empty."},
    {"\"abc", "A string literal is not terminated. A '\"' or \"'\" is missing."},
    {"1.2.3", "Extra illegal token."},
    {"a b", "Extra illegal token."},
    {".[1]", "Use 'self::node()[predicate]' instead of '.[predicate]'."},
    {"..[1]", "Use 'parent::node()[predicate]' instead of '..[predicate]'."},
    {"q:x", "The prefix 'q' is not declared."},
    {"a[q:x]", "The prefix 'q' is not declared."},
    {"empty:x", "The prefix 'empty' is bound to a zero-length URI."},
    {"p:1", "'1' is not a valid NCName."},
    {"1:a", "The name '' is not a valid NCName."},
    {"count(a, b)", "The function 'count' accepts one argument."},
    {"not()", "The function 'not' accepts one argument."},
    {"name(a, b)", "The function 'name' requires zero or one arguments."},
    {"true(1)", "The function 'true' does not accept any arguments."},
    {"position(1)", "The function 'position' does not accept any arguments."},
    {"foo()", "The function 'foo' was not found."},
    {"concat(,'a')", "Found ',' but no preceding argument."},
    {"concat('a',)", "Found ',' but no following argument."},
    {"concat('a' 'b')", "Expected ',', but found ''b'' instead."},
    {"concat('a'", "Expected ')', but found '' instead."},
    {"(1", "Expected ')', but found '' instead."},
    {"a[1", "Expected ']', but found '' instead."},
    {"foo::a", "'foo' is not a valid axis."},
    {"child::foo()", "'foo' is an unknown node type."},
    {"a//", "An axis or node test was expected."},
    {"a/", "A node test was expected."},
    {"child::1", "A node test was expected."},
    {"a/'x'", "The token ''x'' was unexpected."},
    {"a +", "Expected a token but reached the end of the expression instead."},
    {"a or", "Expected a token but reached the end of the expression instead."},
    {"1 <", "Expected a token but reached the end of the expression instead."},
    {"a |", "Expected a token but reached the end of the expression instead."},
    {"-", "Expected a token but reached the end of the expression instead."},
    {"$", "Expected a token but reached the end of the expression instead."},
    {"processing-instruction(1)", "A literal argument is required."},
};

TEST_F(XPathParserTest, RejectsBadExpressionsWithTheirMessages) {
  for (const ErrorCase &c : s_errorCases) {
    // The helper catches only XPathParserException, so any other exception type ends the test as a
    // failure.
    const Compiled result = compile(c.expression);
    ASSERT_FALSE(result.ok) << c.expression;
    EXPECT_EQ(firstLine(result.error), c.message) << c.expression;
  }
}

// The second line of the text quotes the source and lists tokens. For "a +" the list still shows
// the operator that lacks its right operand.
TEST_F(XPathParserTest, ErrorTextNamesTheSourceAndTheRemainingTokens) {
  const Compiled result = compile("a +");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Expected a token but reached the end of the expression instead.\n"
                          "expression = 'a +' Remaining tokens are:  ( '+')");

  const Compiled fromStart = compile("q:x");
  ASSERT_FALSE(fromStart.ok);
  // An undeclared prefix is reported with no tokens listed, which leaves the parentheses empty.
  EXPECT_EQ(fromStart.error, "The prefix 'q' is not declared.\n"
                             "expression = 'q:x' Remaining tokens are:  ()");

  const Compiled extra = compile("1.2.3");
  ASSERT_FALSE(extra.ok);
  EXPECT_EQ(extra.error, "Extra illegal token.\n"
                         "expression = '1.2.3' Remaining tokens are:  ( '.3')");
}

// The recording context returns normally from problem(), so the exception has to come from the
// compiler. That the report exists after a failed compile shows it was made first.
TEST_F(XPathParserTest, ReportsTheErrorToTheConstructionContextBeforeThrowing) {
  const Compiled result = compile("foo()");
  ASSERT_FALSE(result.ok);
  // Exactly one: an error must not be reported again on its way out.
  ASSERT_EQ(m_context.reports().size(), 1u);
  const auto &report = m_context.reports().front();
  EXPECT_EQ(report.source, ProblemListenerBase::eXPATH);
  EXPECT_EQ(report.classification, ProblemListenerBase::eERROR);
  // Listener and exception carry the same full text, including the line with the source and
  // remaining tokens.
  EXPECT_EQ(report.message, result.error);
}

// Supplies a fixed position, so that the test can recognise the line and system id when they come
// back in the exception.
class FixedLocator : public tovra::Locator {
public:
  const tovra::XMLCh *getPublicId() const override { return nullptr; }
  const tovra::XMLCh *getSystemId() const override { return u"file:///style.xsl"; }
  tovra::XMLFileLoc getLineNumber() const override { return 3; }
  tovra::XMLFileLoc getColumnNumber() const override { return 9; }
};

// The shared helper passes a null locator, so this test drives the processor itself.
TEST_F(XPathParserTest, SyntaxErrorsCarryTheLocator) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathProcessorImpl processor(manager);
  XPath path(manager);
  const FixedLocator locator;
  const KestroDOMString text(u"a[", manager);
  try {
    processor.initXPath(path, m_context, text, m_resolver, &locator);
    // Without this the test would pass if "a[" were accepted. FAIL returns from the test rather
    // than throwing, so it cannot land in the handler below.
    FAIL() << "nothing thrown";
  } catch (const XPathParserException &e) {
    EXPECT_EQ(KestroDOMString(e.getType(), manager), u"XPathParserException");
    EXPECT_EQ(e.getLineNumber(), 3u);
    EXPECT_EQ(e.getURI(), u"file:///style.xsl");
  }
  // back() on an empty vector is undefined, hence the assertion before it.
  ASSERT_FALSE(m_context.reports().empty());
  // Compares addresses: the context receives the caller's own locator, not a copy of its values.
  EXPECT_EQ(m_context.reports().back().locator, &locator);
}

TEST_F(XPathParserTest, HonoursTheVariableAndKeyFlags) {
  CompileOptions noVariables;
  noVariables.allowVariables = false;
  // If the compile wrongly succeeded, the error would be empty and this comparison would fail, so
  // no separate check of ok is needed.
  EXPECT_EQ(firstLine(compile("$v", noVariables).error),
            "A variable reference is allowed in a match pattern or expression in this context.");
  EXPECT_TRUE(compile("$v").ok);

  CompileOptions noKey;
  noKey.allowKey = false;
  EXPECT_EQ(firstLine(compile("key('k', 'v')", noKey).error),
            "The value of either the 'use' attribute or the 'match' attribute of xsl:key "
            "cannot contain a call to the key() function.");
  // The flag forbids key() alone; id() must still compile under it.
  EXPECT_TRUE(compile("id('a')", noKey).ok);
}

// A processor holds working state between calls, so each init must start from scratch, even after
// the previous one ended in an exception.
TEST_F(XPathParserTest, OneProcessorCompilesManyExpressionsIndependently) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathProcessorImpl processor(manager);
  XPath first(manager);
  XPath second(manager);
  const KestroDOMString bad(u"q:x", manager);
  const KestroDOMString good(u"p:x", manager);
  // Abandons a compile part way through. The next call on the same processor must not see its
  // leftover tokens or prefixes.
  EXPECT_THROW(processor.initXPath(first, m_context, bad, m_resolver), XPathParserException);
  processor.initXPath(second, m_context, good, m_resolver);
  EXPECT_EQ(second.getExpression().getOpCodeMapValue(2), XPathExpression::opLocationPath);
  // A prefix declared for one expression is not remembered for the next.
  TableResolver none;
  XPath third(manager);
  // The text is the one that compiled a moment ago; only the resolver differs. Success here would
  // mean that the binding of "p" had been carried over.
  EXPECT_THROW(processor.initXPath(third, m_context, good, none), XPathParserException);

  // Objects from create() are handed back through the matching destroy(), unlike the ones above,
  // which end with their scope.
  XPathProcessorImpl *made = XPathProcessorImpl::create(manager);
  XPath *target = XPath::create(manager);
  made->initMatchPattern(*target, m_context, good, m_resolver);
  // A pattern is recognised by entry 0, whereas the location path op above is found at entry 2,
  // behind the expression header.
  EXPECT_EQ(target->getExpression().getOpCodeMapValue(0), XPathExpression::opMatchPattern);
  XPath::destroy(target);
  XPathProcessorImpl::destroy(made);
}

// Wraps a number in balanced parentheses: nested(2) gives ((1)).
std::string nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + "1" +
         std::string(static_cast<std::size_t>(depth), ')');
}

// Puts each predicate inside the one before it: nestedPredicates(2) gives a[a[a]].
std::string nestedPredicates(int depth) {
  std::string text = "a";
  for (int i = 0; i < depth; ++i) {
    text += "[a";
  }
  return text + std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(XPathParserTest, BoundsNestingWithASyntaxError) {
  // Each group or predicate is one level; the top-level expression is one more.
  const int limit = XPathProcessorImpl::s_maxNestingDepth - 1;
  // With the top-level expression counted, this depth uses exactly the permitted maximum and must
  // still compile. One more group, below, must not.
  EXPECT_TRUE(compile(nested(limit)).ok);
  EXPECT_TRUE(compile(nestedPredicates(limit)).ok);

  const Compiled groups = compile(nested(limit + 1));
  ASSERT_FALSE(groups.ok);
  EXPECT_EQ(firstLine(groups.error), "The expression is nested too deeply.");

  // Far beyond the limit the result must be the same ordinary error, which requires the depth
  // check to act during the descent and not after it.
  const Compiled hostile = compile(nested(100000));
  ASSERT_FALSE(hostile.ok);
  EXPECT_EQ(firstLine(hostile.error), "The expression is nested too deeply.");

  const Compiled predicates = compile(nestedPredicates(50000));
  ASSERT_FALSE(predicates.ok);
  EXPECT_EQ(firstLine(predicates.error), "The expression is nested too deeply.");

  // These calls are never closed and have no argument, so the depth error must be raised before
  // the parser gets far enough to complain about either.
  std::string calls;
  for (int i = 0; i < 50000; ++i) {
    calls += "not(";
  }
  const Compiled functions = compile(calls);
  ASSERT_FALSE(functions.ok);
  EXPECT_EQ(firstLine(functions.error), "The expression is nested too deeply.");
}

// Length must not count against the depth limit, whatever shape the op map takes: "+" associates
// to the left, "or" nests to the right in the map, and path steps simply follow one another.
TEST_F(XPathParserTest, LongFlatChainsAreNotNesting) {
  std::string sum = "1";
  std::string ors = "a";
  std::string path = "a";
  for (int i = 0; i < 5000; ++i) {
    sum += " + 1";
    ors += " or a";
    path += "/a";
  }
  EXPECT_TRUE(compile(sum).ok);
  EXPECT_TRUE(compile(ors).ok);
  EXPECT_TRUE(compile(path).ok);
}

} // namespace
} // namespace kestro
