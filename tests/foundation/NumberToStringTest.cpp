#include "kestro/foundation/NumberToString.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include "tovra/util/PlatformUtils.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using kestro::DoubleSupport;
using kestro::KestroDOMChar;
using kestro::KestroDOMString;
using kestro::NumberToString;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Comparing bits tells -0.0 from 0.0, which == treats as equal. Copying with memcpy avoids reading
// a double through a pointer to another type.
std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Takes the length given by the formatter, so no terminator is needed. The ASCII check is reported
// once after the loop, so that the failure shows the whole text.
std::string narrow(const KestroDOMChar *units, std::size_t length) {
  std::string s;
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) {
    ascii = ascii && units[i] < 0x80u;
    s.push_back(static_cast<char>(units[i]));
  }
  EXPECT_TRUE(ascii) << s;
  return s;
}

// Renders through format and returns exactly the units it reports as written; the buffer has the
// largest length the class documents.
std::string fast(double x) {
  KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
  const std::size_t n = NumberToString::format(x, buffer);
  EXPECT_LE(n, DoubleSupport::s_maxFormattedLength);
  return narrow(buffer, n);
}

// Follows the same steps through formatByPrecisionLoop, whose text the agreement tests take as the
// expected one.
std::string reference(double x) {
  KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
  const std::size_t n = NumberToString::formatByPrecisionLoop(x, buffer);
  EXPECT_LE(n, DoubleSupport::s_maxFormattedLength);
  return narrow(buffer, n);
}

// Reads the platform's pointer at each call, not during static initialisation, so the platform has
// to be set up only before a test uses it.
tovra::MemoryManager &defaultManager() { return *tovra::XMLPlatformUtils::fgMemoryManager; }

double readBack(const std::string &text) {
  // Widening char by char is enough, because the texts read back hold only ASCII characters.
  const std::u16string units(text.begin(), text.end());
  return DoubleSupport::toDouble(units.data(), units.size(), defaultManager());
}

struct FormatCase {
  double value;
  std::string text;
};

// The expected texts use no exponent at any size, and both zeros give "0". Whole numbers are
// written with their exact value, so 1e23 gives 99999999999999991611392. Fractions get just the
// digits needed to read back: 1e15 + 0.3 is stored as 1000000000000000.25, and ".2" already leads
// back to it.
std::vector<FormatCase> formatCases() {
  return {
      {NaN, "NaN"},
      {-NaN, "NaN"},
      {Inf, "Infinity"},
      {-Inf, "-Infinity"},
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {100, "100"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {4.35, "4.35"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {-2.0 / 3.0, "-0.6666666666666666"},
      {0.000001, "0.000001"},
      {-0.000001, "-0.000001"},
      {1e-7, "0.0000001"},
      {1e-20, "0.00000000000000000001"},
      {1e-36, "0." + std::string(35, '0') + "1"},
      {-1e-40, "-0." + std::string(39, '0') + "1"},
      {DBL_TRUE_MIN, "0." + std::string(323, '0') + "5"},
      {-DBL_TRUE_MIN, "-0." + std::string(323, '0') + "5"},
      {std::ldexp(1.0, -1017), "0." + std::string(306, '0') + "7120236347223045"},
      {1234567.1, "1234567.1"},
      {1000000.1, "1000000.1"},
      {1e15 + 0.3, "1000000000000000.2"},
      {4503599627370495.5, "4503599627370495.5"},
      {9007199254740992.0, "9007199254740992"},
      {123456789012345678.0, "123456789012345680"},
      {9223372036854774784.0, "9223372036854774784"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {9223372036854775808.0, "9223372036854775808"},
      {-9223372036854777856.0, "-9223372036854777856"},
      {18446744073709551616.0, "18446744073709551616"},
      {1e20, "100000000000000000000"},
      {1e21, "1000000000000000000000"},
      {-1e21, "-1000000000000000000000"},
      {1e23, "99999999999999991611392"},
      {DBL_MAX,
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058"
       "95586327668781715404589535143824642343213268894641827684675467035375169860499105765"
       "51282076245490090389328944075868508455133942304583236903222948165808559332123348274"
       "797826204144723168738177180919299881250404026184124858368"},
  };
}

TEST(NumberToStringFormat, Table) {
  for (const FormatCase &c : formatCases()) {
    // The bit pattern is printed on failure because neighbouring doubles can look the same in the
    // stream's decimal form.
    EXPECT_EQ(c.text, fast(c.value)) << "bits " << std::hex << bits(c.value);
  }
}

TEST(NumberToStringReference, Table) {
  for (const FormatCase &c : formatCases()) {
    EXPECT_EQ(c.text, reference(c.value)) << "bits " << std::hex << bits(c.value);
  }
}

TEST(NumberToStringFormat, TextIsLocaleIndependent) {
  // A locale whose decimal separator is ',' must not change the output. The
  // test runs only where such a locale is installed.
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous != nullptr ? previous : "C";
  bool switched = false;
  for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  // Both renderings and one reading are done under the comma locale, but compared only after the
  // old locale is back, so later tests run under the saved one whatever the outcome.
  const std::string a = fast(1.5);
  const std::string b = reference(0.25);
  const double c = readBack("2.75");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ("1.5", a);
  EXPECT_EQ("0.25", b);
  EXPECT_EQ(2.75, c);
}

TEST(NumberToStringFormat, AppendsToAString) {
  KestroDOMString result(u"x=", defaultManager());
  // The function appends, so the "x=" prefix must survive; the second call adds "0" for -0.0 and
  // makes "x=-0.1250".
  kestro::NumberToDOMString(-0.125, result);
  EXPECT_EQ(std::u16string(u"x=-0.125"), std::u16string(result.c_str(), result.length()));
  kestro::NumberToDOMString(-0.0, result);
  EXPECT_EQ(std::u16string(u"x=-0.1250"), std::u16string(result.c_str(), result.length()));
}

// Records every call the way a result-event listener would receive text.
struct RecordingListener {
  // The text is overwritten at each call, so it holds the whole number only if the count is one.
  void characters(const KestroDOMChar *units, KestroDOMString::size_type length) {
    ++calls;
    text.assign(units, units + length);
  }
  int calls = 0;
  std::u16string text;
};

TEST(NumberToStringFormat, NumberToCharactersSendsTheSameTextInOneCall) {
  const double values[] = {0.1 + 0.2, -0.0, -Inf, NaN, 1e21, -DBL_MIN, -DBL_MAX, 42};
  for (double x : values) {
    RecordingListener listener;
    kestro::DOMStringHelper::NumberToCharacters(x, listener, &RecordingListener::characters);
    // A new string for each value, since NumberToDOMString would otherwise add to the previous
    // text.
    KestroDOMString expected(defaultManager());
    kestro::NumberToDOMString(x, expected);
    EXPECT_EQ(1, listener.calls);
    EXPECT_EQ(std::u16string(expected.c_str(), expected.length()), listener.text);
    const std::string plain = fast(x);
    EXPECT_EQ(std::u16string(plain.begin(), plain.end()), listener.text);
  }
}

// The longest renderings are the negative numbers just below the smallest
// normal double and the largest doubles; all must fit the documented size.
TEST(NumberToStringFormat, LongestRenderingsFitTheDocumentedBuffer) {
  std::size_t longest = 0;
  // An ASSERT inside the lambda leaves only the lambda, so the loops go on after a failure.
  const auto check = [&](double x) {
    const std::string text = fast(x);
    longest = std::max(longest, text.size());
    ASSERT_LE(text.size(), DoubleSupport::s_maxFormattedLength);
  };
  check(-DBL_MAX);
  // Two walks start around -DBL_MIN: this one moves away from zero through normal numbers, the
  // other towards zero through subnormals.
  double below = -DBL_MIN;
  double subnormal = std::nextafter(-DBL_MIN, 0.0);
  for (int i = 0; i < 20000; ++i) {
    check(below);
    check(subnormal);
    below = std::nextafter(below, -1.0);
    subnormal = std::nextafter(subnormal, 0.0);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // Negative subnormals and the lowest normal binades.
    check(-fromBits(random() % 0x0030000000000000ULL));
  }
  // -DBL_MIN itself: a sign, "0.", 307 zeros and 17 digits.
  EXPECT_EQ(327u, longest);
}

// Text -> number gives back exactly the double that was written, for bit
// patterns of every magnitude.
TEST(NumberToStringRoundTrip, MillionRandomDoubles) {
  std::mt19937_64 random(20240611);
  KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
  int checked = 0;
  for (int i = 0; i < 1000000; ++i) {
    const double x = fromBits(random());
    // A NaN need not come back with the same bits, so it is left out. About one pattern in 2048 is
    // affected, far fewer than the later check on the count allows.
    if (std::isnan(x)) {
      continue;
    }
    const std::size_t length = NumberToString::format(x, buffer);
    const double back = DoubleSupport::toDouble(buffer, length, defaultManager());
    // Negative zero is written as "0" and so reads back as positive zero; -0.0 == 0.0 holds, which
    // maps both to 0.0.
    const double expected = x == 0.0 ? 0.0 : x;
    if (bits(back) != bits(expected)) {
      ADD_FAILURE() << narrow(buffer, length) << " read back as " << back << " from bits "
                    << std::hex << bits(x);
      // Stops at the first mismatch so that a broken conversion does not report up to a million
      // failures.
      return;
    }
    ++checked;
  }
  EXPECT_GT(checked, 990000);
}

// Random decimal texts: conversion is correctly rounded (the C library's
// conversion in the "C" locale is the oracle here), and the number written
// back reads as the same double.
TEST(NumberToStringRoundTrip, RandomDecimalTexts) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (random() % 2 == 0) {
      text += '-';
    }
    const int digits = 1 + static_cast<int>(random() % 40);
    // The point may equal the digit count, which the loop does not reach, so the text is then a
    // plain integer. At 0 the text begins with the point, as in ".5".
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) {
        text += '.';
      }
      text += static_cast<char>('0' + random() % 10);
    }
    const double x = readBack(text);
    // strtod follows the current locale, so the locale test must have restored its setting for '.'
    // to be understood here.
    const double oracle = std::strtod(text.c_str(), nullptr);
    // The length includes the sign. "-000" has no point and four characters, so +0 is expected,
    // while "-0.0" keeps the negative zero from strtod.
    const double expectedX =
        (oracle == 0.0 && text.find('.') == std::string::npos && text.size() < 10)
            ? 0.0 // short integers read "-0" as +0
            : oracle;
    if (bits(x) != bits(expectedX)) {
      ADD_FAILURE() << text << " read as " << x << ", expected " << expectedX;
      return;
    }
    const std::string written = fast(x);
    const double back = readBack(written);
    // The first comparison checks reading; this one checks that writing the number and reading it
    // again loses nothing.
    if (bits(back) != bits(x == 0.0 ? 0.0 : x)) {
      ADD_FAILURE() << text << " wrote " << written << " which read back as " << back;
      return;
    }
  }
}

// A failed ASSERT returns only from this helper, so callers test HasFatalFailure to end their own
// loops.
void expectAgreement(double x) {
  const std::string a = fast(x);
  const std::string b = reference(x);
  ASSERT_EQ(b, a) << "bits " << std::hex << bits(x);
}

// Powers of two are where the gap below the number is half the gap above, so
// the nearest rendering at the shortest precision can fail to read back.
TEST(NumberToStringAgreement, PowersOfTwoAndTheirNeighbours) {
  // The exponents run from the smallest subnormal, 2^-1074, to the largest finite power of two,
  // 2^1023.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, Inf), -p}) {
      expectAgreement(x);
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

TEST(NumberToStringAgreement, RandomBitPatterns) {
  std::mt19937_64 random(31337);
  for (int i = 0; i < 100000; ++i) {
    const double x = fromBits(random());
    if (std::isnan(x)) {
      continue;
    }
    expectAgreement(x);
    if (HasFatalFailure()) {
      return;
    }
  }
}

// Numbers as documents hold them: a few significant digits at a modest scale.
TEST(NumberToStringAgreement, RandomEverydayNumbers) {
  std::mt19937_64 random(4242);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    // Up to 17 decimal digits stay below 10^17, which fits 64 bits without overflow.
    std::uint64_t mantissa = 0;
    for (int d = 0; d < digits; ++d) {
      mantissa = mantissa * 10 + random() % 10;
    }
    const int scale = static_cast<int>(random() % 30);
    // Neither the conversion nor the division has to be exact, because both formatters are given
    // the same resulting double.
    double x = static_cast<double>(mantissa) / std::pow(10.0, scale);
    if (random() % 2 == 0) {
      x = -x;
    }
    expectAgreement(x);
    if (HasFatalFailure()) {
      return;
    }
  }
}

} // namespace
