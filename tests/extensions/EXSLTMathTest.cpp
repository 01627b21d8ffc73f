// The EXSLT math module through the stand-alone evaluator.
#include "kestro/extensions/KestroEXSLTFunctionRandom.hpp"
#include "tests/extensions/ExtensionTestSupport.hpp"

#include <thread>

namespace kestro::testing {
namespace {

// Evaluates XPath expressions that call the math functions and compares the outcome with a fixed
// expectation: a string, the selected nodes, an error message or a raw number. SetUp parses one
// small document before each fixture test, and expressions such as //n or //m pick their input
// from it. The tables are walked with non-fatal EXPECT checks, so one wrong row does not hide the
// rows after it. The last test leaves XPath aside and calls the random generator directly from two
// threads.
class EXSLTMathTest : public GlobalExtensionTest {
protected:
  void SetUp() override {
    // The values serve particular rows: n2 and n4 tie at 5 for the maximum, n3 alone is the
    // minimum, one m holds text that is not a number, and e is empty, which also converts to NaN.
    m_doc = parse("<r><n id='n1'>2</n><n id='n2'>5</n><n id='n3'>-1</n><n id='n4'>5</n>"
                  "<m>1</m><m>x</m><m>3</m><e/></r>");
  }
  KestroDocument *m_doc = nullptr;
};

struct Case {
  const char16_t *expression;
  const char16_t *result;
};

TEST_F(EXSLTMathTest, NumbersOfEveryFunction) {
  // The constant rows pin digits that are cut, not rounded: PI at 4 gives 3.1415, where rounding
  // would give 3.1416. The precision itself is rounded first, so 2.5 yields three decimals
  // (0.693), while 0.4 becomes 0 and gives NaN. A precision of 1000 or NaN returns the full
  // double. Constant names match exactly, case included, so 'pi' is NaN.
  const Case cases[] = {
      {u"math:abs(-2.5)", u"2.5"},
      {u"math:abs(0 div 0)", u"NaN"},
      {u"math:abs(-1 div 0)", u"Infinity"},
      {u"math:abs('x')", u"NaN"},
      {u"math:sqrt(16)", u"4"},
      {u"math:sqrt(-1)", u"NaN"},
      {u"math:power(2, 10)", u"1024"},
      {u"math:power(10, 400)", u"Infinity"},
      {u"math:power(-10, 401)", u"-Infinity"},
      {u"math:power(-8, 1 div 3)", u"NaN"},
      {u"math:power(0, 0)", u"1"},
      {u"math:log(1)", u"0"},
      {u"math:log(0)", u"-Infinity"},
      {u"math:exp(0)", u"1"},
      {u"math:sin(0)", u"0"},
      {u"math:cos(0)", u"1"},
      {u"math:tan(0)", u"0"},
      {u"math:asin(1) * 2 = math:constant('PI', 100)", u"true"},
      {u"math:acos(2)", u"NaN"},
      {u"math:atan(1) * 4 = math:constant('PI', 100)", u"true"},
      {u"math:atan2(1, 0) * 2 = math:constant('PI', 100)", u"true"},
      {u"math:atan2(0, -1) = math:constant('PI', 100)", u"true"},
      {u"math:constant('PI', 4)", u"3.1415"},
      {u"math:constant('PI', 0.4)", u"NaN"},
      {u"math:constant('PI', 0)", u"NaN"},
      {u"math:constant('PI', -3)", u"NaN"},
      {u"math:constant('PI', 1000) = 3.141592653589793", u"true"},
      {u"math:constant('PI', 0 div 0) = 3.141592653589793", u"true"},
      {u"math:constant('SQRT2', 3)", u"NaN"},
      {u"math:constant('SQRRT2', 3)", u"1.414"},
      {u"math:constant('E', 100) = 2.718281828459045", u"true"},
      {u"math:constant('E', 1)", u"2.7"},
      {u"math:constant('LN2', 2.5)", u"0.693"},
      {u"math:constant('LN10', 40) = 2.302585092994045", u"true"},
      {u"math:constant('LOG2E', 3)", u"1.442"},
      {u"math:constant('SQRT1_2', 6)", u"0.707106"},
      {u"math:constant('pi', 4)", u"NaN"},
      {u"math:min(//n)", u"-1"},
      {u"math:max(//n)", u"5"},
      {u"math:min(/..)", u"NaN"},
      {u"math:max(/..)", u"NaN"},
      {u"math:max(//m)", u"NaN"},
      {u"math:min(//e)", u"NaN"},
      {u"math:min(//n[1])", u"2"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTMathTest, HighestAndLowestKeepEveryTie) {
  // Results are node ids in document order. A single member that is not a number empties the whole
  // result, as the //m rows show, in line with max(//m) being NaN.
  const Case cases[] = {
      {u"math:highest(//n)", u"n2 n4"},
      {u"math:lowest(//n)", u"n3"},
      {u"math:highest(//n[4] | //n[1])", u"n4"},
      {u"math:highest(/..)", u""},
      {u"math:highest(//m)", u""},
      {u"math:lowest(//m)", u""},
      {u"math:lowest(//n[1])", u"n1"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(nodes(c.expression, m_doc), narrowOf(c.result)) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTMathTest, ArgumentCountsAndTypes) {
  struct ErrorCase {
    const char16_t *expression;
    const char *message;
  };
  // Messages are compared in full, so the parentheses after 'constant' and their absence after the
  // other names both matter. The last two rows have the right argument count and fail on the type
  // instead.
  const ErrorCase cases[] = {
      {u"math:abs()", "The EXSLT function 'abs' accepts one argument."},
      {u"math:sqrt(1, 2)", "The EXSLT function 'sqrt' accepts one argument."},
      {u"math:power(2)", "The EXSLT function 'power' accepts two arguments."},
      {u"math:atan2(1)", "The EXSLT function 'atan2' accepts two arguments."},
      {u"math:constant('PI')", "The EXSLT function 'constant()' accepts two arguments."},
      {u"math:random(1)", "The EXSLT function 'random' does not accept any arguments."},
      {u"math:min()", "The EXSLT function 'min' accepts one argument."},
      {u"math:highest(//n, //n)", "The EXSLT function 'highest' accepts one argument."},
      {u"math:max(3)", "Cannot convert 'number' to 'node-set'."},
      {u"math:lowest('3')", "Cannot convert 'string' to 'node-set'."},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(error(c.expression, m_doc), c.message) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTMathTest, RandomStaysBelowOneAndMoves) {
  bool changed = false;
  double first = -1;
  for (int i = 0; i < 200; ++i) {
    const double r = value(u"math:random()", m_doc)->num();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    // The first draw is the reference. One later draw that differs is enough, so chance repeats
    // among the 200 do not fail the test.
    if (i == 0) {
      first = r;
    } else if (r != first) {
      changed = true;
    }
  }
  EXPECT_TRUE(changed);
}

TEST(EXSLTRandomTest, AThreadsGeneratorIsItsOwn) {
  // Two threads seeded alike still draw different streams, and each stays in [0, 1).
  KestroEXSLTFunctionRandom::seed(42);
  double a = 0;
  double b = 0;
  std::thread one([&a] { a = KestroEXSLTFunctionRandom::next(); });
  std::thread two([&b] { b = KestroEXSLTFunctionRandom::next(); });
  // Both joins must come before the comparison: they make each thread's write to its own double
  // visible here and rule out a data race.
  one.join();
  two.join();
  EXPECT_NE(a, b);
  for (const double r : {a, b}) {
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

} // namespace
} // namespace kestro::testing
