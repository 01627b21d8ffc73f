#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using kestro::DoubleSupport;
using kestro::KestroDOMChar;
using kestro::KestroDOMString;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Copying the bytes reads the representation without breaking the aliasing rules, which a pointer
// cast would do.
std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Equal as XPath results: both NaN, or the same bits (so +0 and -0 differ).
::testing::AssertionResult sameNumber(double expected, double actual) {
  // Has to come before the bit comparison, because two NaN values can carry different payloads and
  // signs.
  if (std::isnan(expected) && std::isnan(actual)) {
    return ::testing::AssertionSuccess();
  }
  if (bits(expected) == bits(actual)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected " << expected << (std::signbit(expected) ? " (sign set)" : "") << ", got "
         << actual << (std::signbit(actual) ? " (sign set)" : "");
}

// Turns each char into one unit without decoding, which suits ASCII text.
std::u16string utf16(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// Reads the global pointer at each call, not during static initialisation, so it only has to be
// set by the time a test runs.
tovra::MemoryManager &defaultManager() { return *tovra::XMLPlatformUtils::fgMemoryManager; }

// Counts what passes through, so a test can see that long texts use the
// caller's manager and give everything back.
using CountingManager = kestro::test::CountingMemoryManager;

// Uses the zero-terminated form. The widened text is held in a local so that it outlives the call.
double toDouble(const std::string &text) {
  const std::u16string units = utf16(text);
  return DoubleSupport::toDouble(units.c_str(), defaultManager());
}

TEST(DoubleSupportConstants, SpecialValuesAndPredicates) {
  EXPECT_TRUE(std::isnan(DoubleSupport::getNaN()));
  EXPECT_EQ(Inf, DoubleSupport::getPositiveInfinity());
  EXPECT_EQ(-Inf, DoubleSupport::getNegativeInfinity());

  EXPECT_TRUE(DoubleSupport::isNaN(NaN));
  EXPECT_FALSE(DoubleSupport::isNaN(Inf));
  EXPECT_TRUE(DoubleSupport::isPositiveInfinity(Inf));
  EXPECT_FALSE(DoubleSupport::isPositiveInfinity(-Inf));
  // The largest finite value must not pass for infinity.
  EXPECT_FALSE(DoubleSupport::isPositiveInfinity(DBL_MAX));
  EXPECT_TRUE(DoubleSupport::isNegativeInfinity(-Inf));
  EXPECT_FALSE(DoubleSupport::isNegativeInfinity(Inf));
  EXPECT_TRUE(DoubleSupport::isPositiveZero(0.0));
  // The == operator treats both zeros as equal, so the predicate has to look at the sign as well.
  EXPECT_FALSE(DoubleSupport::isPositiveZero(-0.0));
  // The smallest positive subnormal is not zero, however close it comes.
  EXPECT_FALSE(DoubleSupport::isPositiveZero(DBL_TRUE_MIN));
  EXPECT_TRUE(DoubleSupport::isNegativeZero(-0.0));
  EXPECT_FALSE(DoubleSupport::isNegativeZero(0.0));

  // The constants are also readable as raw 64-bit patterns, so they are compared with bits() and
  // not as doubles.
  EXPECT_EQ(bits(0.0), DoubleSupport::s_positiveZero.dwords);
  EXPECT_EQ(bits(-0.0), DoubleSupport::s_negativeZero.dwords);
  EXPECT_EQ(bits(Inf), DoubleSupport::s_positiveInfinity.dwords);
  EXPECT_EQ(bits(-Inf), DoubleSupport::s_negativeInfinity.dwords);
}

struct ValidityCase {
  const char *text;
  bool valid;
};

// A valid text is an optional minus, then digits with at most one point and at least one digit on
// either side of it, with white space allowed only around the whole. Hence "5." and ".5" pass,
// while "." , "- 1" and "+1" do not.
TEST(DoubleSupportIsValid, XPathNumberSyntax) {
  const ValidityCase cases[] = {
      {"0", true},
      {"7", true},
      {" 7 ", true},
      {"\t3\n", true},
      {"\r\n 42 \t", true},
      {"5.", true},
      {".5", true},
      {"-.5", true},
      {"-5.", true},
      {"-0", true},
      {"007", true},
      {"1.5", true},
      {"", false},
      {"   ", false},
      {"-", false},
      {".", false},
      {"-.", false},
      {"+1", false},
      {"1e3", false},
      {"1E3", false},
      {"1 2", false},
      {"- 1", false},
      {"--1", false},
      {"1-", false},
      {"1.2.3", false},
      {"..5", false},
      {"12abc", false},
      {"abc", false},
      {"1 .", false},
      {"0x10", false},
      {"Infinity", false},
      {"NaN", false},
      {"1,5", false},
      {" 1 \t 2", false},
      {"\xA0"
       "1",
       false},
  };
  for (const ValidityCase &c : cases) {
    const std::u16string units = utf16(c.text);
    EXPECT_EQ(c.valid, DoubleSupport::isValid(units.c_str())) << '"' << c.text << '"';
    // The form with a length must reach the same verdict as the one that looks for the terminator.
    EXPECT_EQ(c.valid, DoubleSupport::isValid(units.data(), units.size())) << '"' << c.text << '"';
  }
  // The cast picks the pointer overload; a null pointer is simply not a number.
  EXPECT_FALSE(DoubleSupport::isValid(static_cast<const KestroDOMChar *>(nullptr)));
}

TEST(DoubleSupportIsValid, NonAsciiDigitsAndWhitespaceAreNotNumbers) {
  // Arabic-Indic five, a full-width one, and a no-break space around a digit.
  const std::u16string texts[] = {u"\u0665", u"\uFF11", u"1\u00A0", u"\u20281"};
  for (const std::u16string &t : texts) {
    EXPECT_FALSE(DoubleSupport::isValid(t.c_str()));
    EXPECT_TRUE(std::isnan(DoubleSupport::toDouble(t.c_str(), defaultManager())));
  }
}

struct ConversionCase {
  const char *text;
  double expected;
};

// Text that isValid would reject converts to NaN. Zero depends on the spelling: "-0" loses its
// sign in the short integer path, while "-0.0" keeps it. 9007199254740995 lies midway between
// ...994 and ...996 and goes to ...996, whose significand is even.
TEST(DoubleSupportToDouble, Table) {
  const ConversionCase cases[] = {
      {"", NaN},
      {"   ", NaN},
      {"-", NaN},
      {".", NaN},
      {"1e5", NaN},
      {"1e3", NaN},
      {"+1", NaN},
      {"12abc", NaN},
      {"1 2", NaN},
      {"  12  ", 12.0},
      {"\t3\n", 3.0},
      {"-.5", -0.5},
      {".5", 0.5},
      {"1.", 1.0},
      {"007", 7.0},
      {"-0", 0.0}, // the short integer path gives +0
      {"-123456789", -123456789.0},
      {"999999999", 999999999.0},
      {"9999999999", 9999999999.0}, // ten digits: the decimal path
      {"  -9999999999  ", -9999999999.0},
      {"0.1", 0.1},
      {"-0.0", -0.0},
      {"123.456", 123.456},
      {"3.141592653589793", 3.141592653589793},
      {"9007199254740993", 9007199254740992.0}, // tie, rounds to even
      {"9007199254740995", 9007199254740996.0},
      {"2147483648", 2147483648.0},
      {"-2147483648", -2147483648.0},
      {"0.30000000000000004", 0.30000000000000004},
      {"1000000000000000000000", 1e21},
      {"0.0000001", 1e-7},
  };
  for (const ConversionCase &c : cases) {
    EXPECT_TRUE(sameNumber(c.expected, toDouble(c.text))) << '"' << c.text << '"';
  }
  // Null gives NaN, in line with isValid rejecting it.
  EXPECT_TRUE(std::isnan(
      DoubleSupport::toDouble(static_cast<const KestroDOMChar *>(nullptr), defaultManager())));
}

TEST(DoubleSupportToDouble, StringFormsAgreeWithTheUnitForms) {
  const char *texts[] = {" 12.5 ", "-.5", "1e3", "", "-", "007", "9999999999", "1 2"};
  for (const char *text : texts) {
    const std::u16string units = utf16(text);
    const KestroDOMString string(units.c_str(), defaultManager());
    EXPECT_EQ(DoubleSupport::isValid(units.c_str()), DoubleSupport::isValid(string)) << text;
    // Several of these texts convert to NaN, for which a plain equality check would fail even when
    // both forms agree.
    EXPECT_TRUE(sameNumber(toDouble(text), DoubleSupport::toDouble(string, defaultManager())))
        << text;
  }
  // A string may hold a zero unit; it is not a terminator there, and not a number.
  const KestroDOMChar withZero[] = {u'1', 0, u'2'};
  // The explicit length of 3 carries the zero unit into the string.
  const KestroDOMString string(withZero, defaultManager(), 3);
  EXPECT_FALSE(DoubleSupport::isValid(string));
  EXPECT_TRUE(std::isnan(DoubleSupport::toDouble(string, defaultManager())));
  // The same array passed as a bare pointer ends at the zero unit, leaving "1".
  EXPECT_EQ(1.0, DoubleSupport::toDouble(withZero, defaultManager()));
}

TEST(DoubleSupportToDouble, LengthFormStopsAtTheGivenLength) {
  const std::u16string text = u"12.5abc";
  // The first four units are "12.5". What follows them must not be read, since it would make the
  // text invalid; the next call includes it and gets NaN.
  EXPECT_EQ(12.5, DoubleSupport::toDouble(text.data(), 4, defaultManager()));
  EXPECT_TRUE(std::isnan(DoubleSupport::toDouble(text.data(), text.size(), defaultManager())));
  EXPECT_EQ(1.0, DoubleSupport::toDouble(text.data(), 1, defaultManager()));
}

TEST(DoubleSupportToDouble, ExtremeMagnitudes) {
  // 323 zeros and a 5 make 5e-324, whose nearest double is the smallest subnormal, about
  // 4.94e-324.
  const std::string denormMin = "0." + std::string(323, '0') + "5";
  EXPECT_TRUE(sameNumber(DBL_TRUE_MIN, toDouble(denormMin)));
  EXPECT_TRUE(sameNumber(-DBL_TRUE_MIN, toDouble("-" + denormMin)));
  // Below half the smallest subnormal: rounds to zero of the text's sign.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  // The value is 1e-401. An underflow is still a number, so the result is a signed zero and not
  // NaN.
  EXPECT_TRUE(sameNumber(0.0, toDouble(tiny)));
  EXPECT_TRUE(sameNumber(-0.0, toDouble("-" + tiny)));
  // Beyond the largest double: an infinity of the text's sign.
  const std::string huge(400, '9');
  // 400 nines are close to 1e400, past the limit of about 1.8e308.
  EXPECT_TRUE(sameNumber(Inf, toDouble(huge)));
  EXPECT_TRUE(sameNumber(-Inf, toDouble("-" + huge)));
  EXPECT_TRUE(sameNumber(Inf, toDouble(" " + huge + ".5 ")));
  // The 301 digits must round to the same double the compiler makes of the literal 1e300.
  EXPECT_TRUE(sameNumber(1e300, toDouble("1" + std::string(300, '0'))));
  // The largest double written out as an integer must come back as itself and not tip over into
  // infinity.
  EXPECT_TRUE(sameNumber(DBL_MAX, toDouble("179769313486231570814527423731704356798070567525844996"
                                           "598917476803157260780028538760589558632766878171540458"
                                           "953514382464234321326889464182768467546703537516986049"
                                           "910576551282076245490090389328944075868508455133942304"
                                           "583236903222948165808559332123348274797826204144723168"
                                           "738177180919299881250404026184124858368")));
}

TEST(DoubleSupportToDouble, LongTextsAreCorrectlyRoundedAndUseTheManager) {
  // 2^53 + 1 is a tie between 2^53 and 2^53 + 2; a non-zero digit far beyond
  // the 200-character scratch buffer breaks it upward.
  const std::string tieBroken = "9007199254740993." + std::string(300, '0') + "1";
  // The same zeros without the final 1 leave an exact tie, which goes to the even neighbour
  // 9007199254740992.
  const std::string tieKept = "9007199254740993." + std::string(300, '0');
  // 252 characters for a small value: the length of the text, not its magnitude, sends it to the
  // manager.
  const std::string leadingZeros = std::string(250, '0') + "42";

  CountingManager manager;
  const std::u16string a = utf16(tieBroken);
  const std::u16string b = utf16(tieKept);
  const std::u16string c = utf16(leadingZeros);
  EXPECT_EQ(9007199254740994.0, DoubleSupport::toDouble(a.c_str(), manager));
  EXPECT_EQ(9007199254740992.0, DoubleSupport::toDouble(b.c_str(), manager));
  EXPECT_EQ(42.0, DoubleSupport::toDouble(c.c_str(), manager));
  // One block for each of the three long texts, and each of them given back.
  EXPECT_EQ(3, manager.allocations());
  EXPECT_EQ(3, manager.deallocations());

  CountingManager shortManager;
  const std::u16string d = utf16("  123.25  ");
  EXPECT_EQ(123.25, DoubleSupport::toDouble(d.c_str(), shortManager));
  // A short text is converted without asking the manager for memory, even with white space around
  // it.
  EXPECT_EQ(0, shortManager.allocations());
}

TEST(DoubleSupportComparison, NaNIsUnorderedAndUnequal) {
  EXPECT_FALSE(DoubleSupport::equal(NaN, NaN));
  EXPECT_TRUE(DoubleSupport::notEqual(NaN, NaN));
  EXPECT_TRUE(DoubleSupport::notEqual(NaN, 1.0));
  EXPECT_TRUE(DoubleSupport::notEqual(1.0, NaN));
  // All four orderings are false once NaN takes part, on either side. A caller therefore can't
  // replace lessThan(a, b) by the negation of greaterThanOrEqual(a, b).
  for (double other : {NaN, 0.0, 1.0, -Inf, Inf}) {
    EXPECT_FALSE(DoubleSupport::equal(NaN, other));
    EXPECT_FALSE(DoubleSupport::equal(other, NaN));
    EXPECT_FALSE(DoubleSupport::lessThan(NaN, other));
    EXPECT_FALSE(DoubleSupport::lessThan(other, NaN));
    EXPECT_FALSE(DoubleSupport::lessThanOrEqual(NaN, other));
    EXPECT_FALSE(DoubleSupport::lessThanOrEqual(other, NaN));
    EXPECT_FALSE(DoubleSupport::greaterThan(NaN, other));
    EXPECT_FALSE(DoubleSupport::greaterThan(other, NaN));
    EXPECT_FALSE(DoubleSupport::greaterThanOrEqual(NaN, other));
    EXPECT_FALSE(DoubleSupport::greaterThanOrEqual(other, NaN));
  }
}

TEST(DoubleSupportComparison, OrdinaryValues) {
  // Comparison follows the numeric value, unlike sameNumber, which keeps the two zeros apart.
  EXPECT_TRUE(DoubleSupport::equal(0.0, -0.0));
  EXPECT_FALSE(DoubleSupport::notEqual(0.0, -0.0));
  EXPECT_TRUE(DoubleSupport::equal(Inf, Inf));
  EXPECT_TRUE(DoubleSupport::lessThan(-Inf, -DBL_MAX));
  EXPECT_FALSE(DoubleSupport::lessThan(2.0, 2.0));
  EXPECT_TRUE(DoubleSupport::lessThanOrEqual(2.0, 2.0));
  EXPECT_TRUE(DoubleSupport::greaterThan(3.0, 2.0));
  EXPECT_FALSE(DoubleSupport::greaterThan(2.0, 3.0));
  EXPECT_TRUE(DoubleSupport::greaterThanOrEqual(-0.0, 0.0));
  EXPECT_FALSE(DoubleSupport::greaterThanOrEqual(1.0, 1.5));
}

struct BinaryCase {
  double a;
  double b;
  double expected;
};

// Overflow gives an infinity: DBL_MAX + DBL_MAX and 1e200 * 1e200 are both Inf. Opposite
// infinities added, equal ones subtracted and zero times infinity give NaN. The sum of two
// negative zeros stays negative, while -0 + 0 is +0.
TEST(DoubleSupportArithmetic, AddSubtractMultiply) {
  const BinaryCase adds[] = {
      {1, 2, 3},        {0.1, 0.2, 0.30000000000000004}, {Inf, -Inf, NaN}, {-0.0, -0.0, -0.0},
      {-0.0, 0.0, 0.0}, {DBL_MAX, DBL_MAX, Inf},         {NaN, 1, NaN},    {1, NaN, NaN}};
  for (const BinaryCase &c : adds) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::add(c.a, c.b))) << c.a << " + " << c.b;
  }
  const BinaryCase subtracts[] = {
      {5, 7, -2}, {0.0, 0.0, 0.0}, {-0.0, 0.0, -0.0}, {Inf, Inf, NaN}, {NaN, NaN, NaN}};
  for (const BinaryCase &c : subtracts) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::subtract(c.a, c.b))) << c.a << " - " << c.b;
  }
  const BinaryCase multiplies[] = {
      {3, -4, -12}, {-0.0, 5, -0.0}, {0.0, Inf, NaN}, {-2, -Inf, Inf}, {1e200, 1e200, Inf}};
  for (const BinaryCase &c : multiplies) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::multiply(c.a, c.b))) << c.a << " * " << c.b;
  }
}

TEST(DoubleSupportArithmetic, NaNOperandIsReturnedItself) {
  // The first NaN operand comes back with its payload, as the operators say.
  std::uint64_t payloadBits = 0x7FF8000000001234ULL;
  double payload;
  std::memcpy(&payload, &payloadBits, sizeof payload);
  // Both operands are NaN here and the first one wins, so its payload comes back rather than that
  // of the constant.
  EXPECT_EQ(payloadBits, bits(DoubleSupport::add(payload, NaN)));
  EXPECT_EQ(payloadBits, bits(DoubleSupport::subtract(1.0, payload)));
  EXPECT_EQ(payloadBits, bits(DoubleSupport::multiply(payload, 2.0)));
  EXPECT_EQ(payloadBits, bits(DoubleSupport::divide(3.0, payload)));
  // The NaN operand takes precedence over the zero divisor, which would otherwise give a NaN
  // without this payload.
  EXPECT_EQ(payloadBits, bits(DoubleSupport::modulus(payload, 0.0)));
}

// A zero divisor gives NaN only for a zero or NaN dividend; otherwise the result is an infinity
// whose sign combines both operands, so 1 / -0 is -Inf and -1 / -0 is Inf. 1e-300 / 1e300 would be
// 1e-600, too small for a double, and becomes 0.
TEST(DoubleSupportArithmetic, Divide) {
  const BinaryCase cases[] = {
      {0.0, 0.0, NaN},   {-0.0, 0.0, NaN}, {0.0, -0.0, NaN}, {1, 0.0, Inf},
      {1, -0.0, -Inf},   {-1, 0.0, -Inf},  {-1, -0.0, Inf},  {Inf, 0.0, Inf},
      {-Inf, -0.0, Inf}, {7, 2, 3.5},      {1, Inf, 0.0},    {-1, Inf, -0.0},
      {Inf, Inf, NaN},   {NaN, 0.0, NaN},  {0.0, NaN, NaN},  {1e-300, 1e300, 0.0},
  };
  for (const BinaryCase &c : cases) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::divide(c.a, c.b))) << c.a << " div " << c.b;
  }
}

// The result takes the sign of the dividend: -5 mod 2 is -1 and 5 mod -2 is 1. A zero remainder is
// +0 for -4 mod 2 but -0 for -4.5 mod 1.5. An infinite divisor gives NaN, where std::fmod(5, Inf)
// would return 5.
TEST(DoubleSupportArithmetic, Modulus) {
  const BinaryCase cases[] = {
      {5, 2, 1},
      {-5, 2, -1},
      {5, -2, 1},
      {-5, -2, -1},
      {5, 0.0, NaN},
      {5, -0.0, NaN},
      {0.0, 0.0, NaN},
      {5.5, 2, 1.5},
      {-5.5, 2, -1.5},
      {5.5, -2, 1.5},
      {-4, 2, 0.0}, // integer remainders are +0
      {-2147483648.0, -1, 0.0},
      {2147483647.0, -2147483648.0, 2147483647.0},
      {1e300, 7, 1}, // exact; a / b loses every digit of the remainder
      {-1e300, 7, -1},
      {1e300, 3, 0.0},
      {-1e300, 3, -0.0},
      {18014398509481988.0, 10, 8},
      {1e17, 0.1, std::fmod(1e17, 0.1)},
      {4294967296.0, 3, 1},
      {5, Inf, NaN},
      {5, -Inf, NaN},
      {-0.0, Inf, NaN},
      {Inf, 2, NaN},
      {-Inf, 2, NaN},
      {Inf, Inf, NaN},
      {NaN, 2, NaN},
      {2, NaN, NaN},
      {-4.5, 1.5, -0.0},
      {0.3, 0.1, std::fmod(0.3, 0.1)},
  };
  // The row -2147483648 mod -1 matters because that remainder in 32-bit integers is undefined: the
  // quotient 2147483648 does not fit.
  for (const BinaryCase &c : cases) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::modulus(c.a, c.b))) << c.a << " mod " << c.b;
  }
}

struct UnaryCase {
  double x;
  double expected;
};

// Halves go towards positive infinity, so 2.5 gives 3 and -2.5 gives -2. A result of zero is +0
// whatever the sign of the input, as for -0.4.
TEST(DoubleSupportArithmetic, Round) {
  const UnaryCase cases[] = {
      {2.5, 3},
      {-2.5, -2},
      {-2.6, -3},
      {2.4, 2},
      {-0.5, 0.0},
      {-0.4, 0.0},
      {-0.0, 0.0},
      {0.0, 0.0},
      {0.3, 0.0},
      {0.5, 1},
      {0.49999999999999994, 0.0},
      {-0.49999999999999994, 0.0},
      {-0.5000000000000001, -1},
      {1.5, 2},
      {-1.5, -1},
      {-3000000000.6, -3000000001.0},
      {4503599627370495.5, 4503599627370496.0},
      {-4503599627370495.5, -4503599627370495.0},
      {4503599627370497.0, 4503599627370497.0},
      {9007199254740993.0, 9007199254740993.0},
      {1e300, 1e300},
      {-1e300, -1e300},
      {DBL_TRUE_MIN, 0.0},
      {-DBL_TRUE_MIN, 0.0},
      {Inf, Inf},
      {-Inf, -Inf},
      {NaN, NaN},
  };
  // Adding 0.5 and taking the floor would miss some rows: 0.49999999999999994 + 0.5 rounds up to
  // 1.0, and 4503599627370497 + 0.5 rounds to 4503599627370498, though the input is already whole.
  for (const UnaryCase &c : cases) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::round(c.x))) << "round(" << c.x << ")";
  }
}

TEST(DoubleSupportArithmetic, FloorCeilingNegativeAbs) {
  const UnaryCase floors[] = {{2.7, 2},   {-2.1, -3},   {-0.0, -0.0}, {0.0, 0.0},    {-0.5, -1},
                              {Inf, Inf}, {-Inf, -Inf}, {NaN, NaN},   {1e300, 1e300}};
  // Unlike round, floor keeps the sign of a negative zero.
  for (const UnaryCase &c : floors) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::floor(c.x))) << "floor(" << c.x << ")";
  }
  const UnaryCase ceilings[] = {{2.1, 3},     {-2.7, -2}, {-0.5, -0.0},
                                {-0.0, -0.0}, {Inf, Inf}, {NaN, NaN}};
  // The ceiling of -0.5 is -0, whereas round gives +0 for the same input.
  for (const UnaryCase &c : ceilings) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::ceiling(c.x))) << "ceiling(" << c.x << ")";
  }
  const UnaryCase negatives[] = {{1, -1},     {-1, 1},     {0.0, -0.0},
                                 {-0.0, 0.0}, {Inf, -Inf}, {NaN, NaN}};
  // Negation flips the sign of zero too. Computing 0 - x would give +0 for x = 0 and fail the
  // third row.
  for (const UnaryCase &c : negatives) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::negative(c.x))) << "-(" << c.x << ")";
  }
  const UnaryCase absolutes[] = {{-1.5, 1.5}, {-0.0, 0.0}, {-Inf, Inf}, {2, 2}, {NaN, NaN}};
  // A negative zero must lose its sign. A test for x < 0 would not catch it, since -0 < 0 is
  // false.
  for (const UnaryCase &c : absolutes) {
    EXPECT_TRUE(sameNumber(c.expected, DoubleSupport::abs(c.x))) << "abs(" << c.x << ")";
  }
}

} // namespace
