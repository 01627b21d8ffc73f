// Random expressions and patterns: every compilation either fails with a syntax error
// or yields an op map whose constructs nest exactly as their extents say.
#include "XPathParserTestSupport.hpp"

#include "kestro/xpath/XPathExpression.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::RecordingConstructionContext;
using testing::TableResolver;
using XE = XPathExpression;

// Walks a compiled op map by the layouts the evaluator relies on and fails the test at
// the first entry that does not fit.
class OpMapChecker {
public:
  // Keeps a reference, so the expression must outlive the checker; compileAndCheck declares the
  // path that owns it first.
  explicit OpMapChecker(const XPathExpression &expression) : m_expression(expression) {}

  // The root expression starts at 2, after the op code and total length, and must end exactly at
  // the map's size. There is no closing opEnd here, unlike in a pattern.
  void checkExpression() {
    ASSERT_EQ(value(0), XE::opXPath);
    ASSERT_EQ(value(1), m_expression.opCodeMapSize());
    ASSERT_EQ(expression(2), m_expression.opCodeMapSize());
  }

  // Each alternative carries its own extent and ends in opEnd, and one more opEnd fills the last
  // slot of the map. The outer loop stops at the first entry that is not an alternative, so the
  // checks after it catch trailing entries.
  void checkPattern() {
    ASSERT_EQ(value(0), XE::opMatchPattern);
    const int size = m_expression.opCodeMapSize();
    ASSERT_EQ(value(1), size);
    int position = 2;
    int alternatives = 0;
    while (value(position) == XE::opLocationPathPattern) {
      const int end = extentEnd(position);
      int step = position + 2;
      int steps = 0;
      while (step < end - 1) {
        step = patternStep(step);
        ++steps;
      }
      EXPECT_EQ(step, end - 1);
      EXPECT_EQ(value(end - 1), XE::opEnd);
      EXPECT_GT(steps, 0) << "an alternative without a step";
      position = end;
      ++alternatives;
    }
    EXPECT_GT(alternatives, 0);
    EXPECT_EQ(position, size - 1);
    EXPECT_EQ(value(position), XE::opEnd);
  }

private:
  // A position outside the map records a failure and reads as opEnd, so the loops that look for a
  // particular op code stop instead of running on.
  int value(int position) {
    if (!m_expression.isValidOpCodePosition(position)) {
      ADD_FAILURE() << "position " << position << " outside the map";
      return XE::opEnd;
    }
    return m_expression.getOpCodeMapValue(position);
  }

  // Extents are relative to the entry's own start and count its two header slots. A zero, negative
  // or oversized extent becomes the map's size, so a walk from inside the map always moves
  // forward.
  int extentEnd(int position) {
    const int end = position + value(position + 1);
    if (end <= position || end > m_expression.opCodeMapSize()) {
      ADD_FAILURE() << "bad extent at " << position;
      return m_expression.opCodeMapSize();
    }
    return end;
  }

  // The slot holds an index into the token queue, not a token; only its range is checked.
  void token(int position) {
    EXPECT_TRUE(m_expression.isValidTokenQueuePosition(value(position)))
        << "token index at " << position;
  }

  // Arguments up to the closing opEnd of the construct ending at `end`.
  void argumentsUntil(int position, int end) {
    while (position < end - 1 && !::testing::Test::HasFailure()) {
      position = expression(position);
    }
    EXPECT_EQ(position, end - 1);
    EXPECT_EQ(value(end - 1), XE::opEnd);
  }

  // Returns the position just past the expression, which is where a sibling begins. After any
  // failure in the current test it returns the map's size without reading further, which unwinds
  // the recursion and ends the callers' loops.
  int expression(int position) {
    if (::testing::Test::HasFailure()) {
      return m_expression.opCodeMapSize();
    }
    const int opCode = value(position);
    const int end = extentEnd(position);
    switch (opCode) {
    case XE::opOr:
    case XE::opAnd:
    case XE::opNotEquals:
    case XE::opEquals:
    case XE::opLessOrEqual:
    case XE::opLess:
    case XE::opGreaterOrEqual:
    case XE::opGreater:
    case XE::opPlus:
    case XE::opMinus:
    case XE::opMult:
    case XE::opDiv:
    case XE::opMod:
      // The inner call returns the end of the left operand, which is the start of the right one.
      // Two number literals of 4 slots each give 2 + 4 + 4 = 10: left at +2, right at +6, end at
      // +10.
      EXPECT_EQ(expression(expression(position + 2)), end) << "operands of " << opCode;
      break;
    case XE::opNeg:
    case XE::opGroup:
      // A single operand fills the rest of the extent, with no closing opEnd.
      EXPECT_EQ(expression(position + 2), end);
      break;
    case XE::opLiteral:
      EXPECT_EQ(end - position, 3);
      token(position + 2);
      break;
    case XE::opNumberLiteral:
      EXPECT_EQ(end - position, 4);
      // Slot 2 indexes the table of number literals, while slot 3 indexes the token queue.
      EXPECT_LT(value(position + 2), m_expression.numberLiteralCount());
      token(position + 3);
      break;
    case XE::opVariable:
      EXPECT_EQ(end - position, 4);
      token(position + 2);
      token(position + 3);
      break;
    case XE::opUnion:
      argumentsUntil(position + 2, end);
      break;
    case XE::opFunction: {
      // The argument count sits at +3 and the arguments start at +4. Walking exactly that many
      // must land on the closing opEnd, so count and extent have to agree.
      int argument = position + 4;
      for (int i = 0; i < value(position + 3); ++i) {
        argument = expression(argument);
      }
      EXPECT_EQ(argument, end - 1);
      EXPECT_EQ(value(end - 1), XE::opEnd);
      break;
    }
    case XE::opExtFunction:
      token(position + 2);
      token(position + 3);
      // No count is stored for these; the arguments simply run from +4 to the closing opEnd.
      argumentsUntil(position + 4, end);
      break;
    case XE::opLocationPath: {
      int step = position + 2;
      while (step < end - 1 && !::testing::Test::HasFailure()) {
        step = locationStep(step);
      }
      EXPECT_EQ(step, end - 1);
      EXPECT_EQ(value(end - 1), XE::opEnd);
      break;
    }
    default:
      // Built-in functions have op codes of their own, tested as a range, so the order of the
      // enumerators matters here. Their arguments start right after the header.
      if (opCode >= XE::opFuncPosition && opCode <= XE::opFuncSum) {
        argumentsUntil(position + 2, end);
      } else {
        ADD_FAILURE() << "op code " << opCode << " where an expression belongs";
      }
      break;
    }
    return end;
  }

  // Checks the slots from `from` up to but not including `to`. A name test takes three: op code,
  // namespace, local name. Either name may be a wildcard marker, and the namespace may also be
  // marked empty; those markers are not token indexes, so they skip the token check.
  void nodeTest(int from, int to) {
    const int opCode = value(from);
    if (opCode == XE::opNodeName) {
      EXPECT_EQ(to - from, 3);
      const int space = value(from + 1);
      if (space != XE::opNameEmpty && space != XE::opNameWildcard) {
        token(from + 1);
      }
      if (value(from + 2) != XE::opNameWildcard) {
        token(from + 2);
      }
    } else if (opCode == XE::opNodeTypePI && to - from == 2) {
      // The second slot is the target name. Without a target the test is one slot long and is
      // handled by the last branch.
      token(from + 1);
    } else {
      EXPECT_EQ(to - from, 1);
      EXPECT_TRUE(opCode >= XE::opNodeTypeComment && opCode <= XE::opNodeTypeAnyElement)
          << "node test " << opCode;
    }
  }

  void predicates(int position, int end) {
    while (position < end && !::testing::Test::HasFailure()) {
      const int opCode = value(position);
      EXPECT_TRUE(opCode == XE::opPredicate || opCode == XE::opPredicatePositional);
      const int predicateEnd = extentEnd(position);
      // A predicate closes with its own opEnd, so its expression ends one slot before the
      // predicate does.
      EXPECT_EQ(expression(position + 2), predicateEnd - 1);
      EXPECT_EQ(value(predicateEnd - 1), XE::opEnd);
      position = predicateEnd;
    }
    EXPECT_EQ(position, end);
  }

  int stepWithNodeTest(int position) {
    const int end = extentEnd(position);
    // Slot 2 holds the offset from the step's start to the end of its node test, which begins at
    // +3 and needs at least one slot. A three-slot name test without predicates gives offset 6 and
    // extent 6.
    const int testEnd = position + value(position + 2);
    EXPECT_GE(testEnd, position + 4);
    EXPECT_LE(testEnd, end);
    nodeTest(position + 3, testEnd);
    predicates(testEnd, end);
    return end;
  }

  int locationStep(int position) {
    const int opCode = value(position);
    if (opCode >= XE::opAxisAncestor && opCode <= XE::opAxisRoot) {
      return stepWithNodeTest(position);
    }
    if (opCode == XE::opVariable || opCode == XE::opGroup || opCode == XE::opFunction ||
        opCode == XE::opExtFunction || (opCode >= XE::opFuncPosition && opCode <= XE::opFuncSum) ||
        opCode == XE::opLiteral || opCode == XE::opNumberLiteral) {
      const int end = expression(position);
      // A filter expression's own predicates follow it directly.
      int next = end;
      // These predicates lie outside the filter's extent. In $v[1]/x the variable takes 4 slots,
      // so the predicate is looked for at +4. The path's closing opEnd ends the loop.
      while (value(next) == XE::opPredicate || value(next) == XE::opPredicatePositional) {
        const int predicateEnd = extentEnd(next);
        EXPECT_EQ(expression(next + 2), predicateEnd - 1);
        next = predicateEnd;
      }
      return next;
    }
    if (opCode == XE::opPredicate || opCode == XE::opPredicatePositional) {
      const int predicateEnd = extentEnd(position);
      EXPECT_EQ(expression(position + 2), predicateEnd - 1);
      return predicateEnd;
    }
    ADD_FAILURE() << "op code " << opCode << " where a step belongs";
    return m_expression.opCodeMapSize();
  }

  int patternStep(int position) {
    const int opCode = value(position);
    switch (opCode) {
    case XE::opFunction:
      return expression(position);
    case XE::opMatchAnyAncestorAfterIdKey:
      // This entry has a fixed length of 3 and carries no node test or predicates, so it cannot go
      // through stepWithNodeTest.
      EXPECT_EQ(value(position + 1), 3);
      return position + 3;
    case XE::opAxisRoot:
    case XE::opMatchAnyAncestorFromRoot:
    case XE::opMatchAttribute:
    case XE::opMatchAnyAncestor:
    case XE::opMatchImmediateAncestor:
      return stepWithNodeTest(position);
    default:
      ADD_FAILURE() << "op code " << opCode << " where a pattern step belongs";
      return m_expression.opCodeMapSize();
    }
  }

  const XPathExpression &m_expression;
};

// Fragments are joined without separators, so neighbours can fuse: "a" then "and" is the name
// aand, and "1" then "2.5" is 12.5. The lone quotes and unclosed brackets produce many inputs that
// must be rejected.
const char *const s_fragments[] = {
    "a",          "b",
    "p:c",        "p:*",
    "@",          "*",
    "/",          "//",
    "[",          "]",
    "(",          ")",
    "1",          "2.5",
    "'s'",        "$v",
    "$p:w",       "|",
    "+",          "-",
    "=",          "!=",
    "<",          ">=",
    "and",        "or",
    "div",        "mod",
    "count(",     "name(",
    "text()",     "node()",
    "..",         ".",
    "::",         "child",
    "attribute",  "ancestor",
    ",",          " ",
    "id(",        "key(",
    "position()", "last()",
    "concat(",    "processing-instruction(",
    "f:g(",       "\"",
    "'",
};

std::string randomText(std::mt19937 &random) {
  std::uniform_int_distribution<int> count(1, 12);
  // Both bounds are inclusive, hence the - 1 to stay inside the array.
  std::uniform_int_distribution<std::size_t> pick(0,
                                                  sizeof(s_fragments) / sizeof(s_fragments[0]) - 1);
  std::string text;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    text += s_fragments[pick(random)];
  }
  return text;
}

// The resolver is bound before anything compiles, for the prefixes used in the fragments. Context
// and resolver are shared by all compilations within one test.
class XPathParserRandomTest : public ::testing::Test {
protected:
  XPathParserRandomTest() {
    m_resolver.bind("p", "urn:p");
    m_resolver.bind("f", "urn:f");
  }

  // Compiles `text`; answers whether it compiled. Anything thrown but a syntax error
  // fails the test.
  bool compileAndCheck(const std::string &text, bool pattern) {
    MemoryManager &manager = KestroMemMgrs::getDefault();
    XPathProcessorImpl processor(manager);
    XPath path(manager);
    const KestroDOMString source(testing::wide(text).c_str(), manager);
    try {
      if (pattern) {
        processor.initMatchPattern(path, m_context, source, m_resolver);
      } else {
        processor.initXPath(path, m_context, source, m_resolver);
      }
    } catch (const XPathParserException &) {
      return false;
    }
    // Reached only when compilation succeeded. Misfits are reported as test failures, not through
    // the result, so true means compiled, not well formed.
    OpMapChecker checker(path.getExpression());
    if (pattern) {
      checker.checkPattern();
    } else {
      checker.checkExpression();
    }
    return true;
  }

  RecordingConstructionContext m_context;
  TableResolver m_resolver;
};

TEST_F(XPathParserRandomTest, CompiledExpressionsAreWellFormed) {
  // A fixed seed repeats the same texts on each run, though the standard leaves the distributions'
  // algorithm open, so another library may draw different ones.
  std::mt19937 random(20261222);
  int compiled = 0;
  // Stops at the first failure, because the checker skips its walk once the test has failed. The
  // trace names the text responsible.
  for (int i = 0; i < 4000 && !HasFailure(); ++i) {
    const std::string text = randomText(random);
    SCOPED_TRACE(text);
    if (compileAndCheck(text, false)) {
      ++compiled;
    }
  }
  // The mix is meant to compile often enough to exercise the checker.
  EXPECT_GT(compiled, 200);
}

TEST_F(XPathParserRandomTest, CompiledPatternsAreWellFormed) {
  std::mt19937 random(7);
  int compiled = 0;
  for (int i = 0; i < 4000 && !HasFailure(); ++i) {
    const std::string text = randomText(random);
    SCOPED_TRACE(text);
    if (compileAndCheck(text, true)) {
      ++compiled;
    }
  }
  // Keeps the test from passing merely because nearly every text was rejected.
  EXPECT_GT(compiled, 100);
}

TEST_F(XPathParserRandomTest, KnownGoodInputsPassTheChecker) {
  // Fixed inputs reach layouts the random mix may miss, such as predicates after a group or an
  // extension call. In 1 - 2 - 3 the inner difference takes 10 slots and is the left operand, so
  // the outer extent is 2 + 10 + 4 = 16.
  const char *const expressions[] = {
      "1 - 2 - 3",
      "a or b and c = d",
      "$v[1]/x",
      "(a | b)[2]//c",
      "f:g(1, 'x')[1]",
      "count(//a[@b = 'c']) > -1",
      "x[position() = last()]",
      "/ | x",
      "x[/]",
  };
  for (const char *text : expressions) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(compileAndCheck(text, false));
  }
  // The pattern "/" must still yield one step, since checkPattern rejects an alternative without
  // any.
  const char *const patterns[] = {"a//b", "/", "id('x')//b", "key('k', 'v') | @a", "//a[1]/b"};
  for (const char *text : patterns) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(compileAndCheck(text, true));
  }
}

} // namespace
} // namespace kestro
