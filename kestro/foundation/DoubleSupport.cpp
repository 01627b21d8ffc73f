#include "kestro/foundation/DoubleSupport.hpp"

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroXMLChar.hpp"
#include "kestro/foundation/NumberToString.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

namespace kestro {

const DoubleSupport::NumberUnion DoubleSupport::s_NaN = {0x7FF8000000000000ULL};
const DoubleSupport::NumberUnion DoubleSupport::s_positiveInfinity = {0x7FF0000000000000ULL};
const DoubleSupport::NumberUnion DoubleSupport::s_negativeInfinity = {0xFFF0000000000000ULL};
const DoubleSupport::NumberUnion DoubleSupport::s_positiveZero = {0x0000000000000000ULL};
const DoubleSupport::NumberUnion DoubleSupport::s_negativeZero = {0x8000000000000000ULL};

namespace {

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double fromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

bool isWhitespace(KestroDOMChar c) { return KestroXMLChar::isWhitespace(c); }

bool isDigit(KestroDOMChar c) { return c >= u'0' && c <= u'9'; }

std::size_t terminatedLength(const KestroDOMChar *text) {
  std::size_t n = 0;
  while (text[n] != 0) {
    ++n;
  }
  return n;
}

// Where the number sits in a valid text, and whether it has a point (which
// decides whether the short integer path applies).
struct NumberSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  bool point = false;
};

// The syntax check shared by isValid and toDouble.
bool scanNumber(const KestroDOMChar *text, std::size_t length, NumberSpan &span) {
  std::size_t i = 0;
  while (i < length && isWhitespace(text[i])) {
    ++i;
  }
  span.first = i;
  bool digit = false;
  bool minus = false;
  for (; i < length; ++i) {
    const KestroDOMChar c = text[i];
    if (isDigit(c)) {
      digit = true;
    } else if (c == u'-') {
      if (span.point || minus || digit) {
        return false;
      }
      minus = true;
    } else if (c == u'.') {
      if (span.point) {
        return false;
      }
      span.point = true;
    } else {
      break;
    }
  }
  span.last = i;
  // One run of trailing white space may end the text; nothing may follow it.
  for (; i < length; ++i) {
    if (!isWhitespace(text[i])) {
      return false;
    }
  }
  return digit;
}

// Short texts without a point hold at most nine digits, so an int32 holds them
// exactly and no decimal conversion is needed. "-0" gives +0 here.
double convertShortInteger(const KestroDOMChar *text, const NumberSpan &span) {
  std::size_t i = span.first;
  bool negative = false;
  if (text[i] == u'-') {
    negative = true;
    ++i;
  }
  std::int32_t value = 0;
  for (; i < span.last; ++i) {
    value = value * 10 + static_cast<std::int32_t>(text[i] - u'0');
  }
  return static_cast<double>(negative ? -value : value);
}

// from_chars leaves the value alone when the text is out of the double range;
// the text tells which way it fell: a non-zero digit before the point means too
// large, anything else means too small.
double outOfRange(const char *text, std::size_t length) {
  bool negative = false;
  std::size_t i = 0;
  if (i < length && text[i] == '-') {
    negative = true;
    ++i;
  }
  bool large = false;
  for (; i < length && text[i] != '.'; ++i) {
    if (text[i] != '0') {
      large = true;
      break;
    }
  }
  if (large) {
    return negative ? DoubleSupport::getNegativeInfinity() : DoubleSupport::getPositiveInfinity();
  }
  return negative ? -0.0 : 0.0;
}

// Validation let through only '-', '.' and ASCII digits, so narrowing into
// `narrow` (which holds `count` chars) is exact.
double parseDecimal(const KestroDOMChar *units, std::size_t count, char *narrow) {
  for (std::size_t i = 0; i < count; ++i) {
    narrow[i] = static_cast<char>(units[i]);
  }
  double value = 0.0;
  const std::from_chars_result result =
      std::from_chars(narrow, narrow + count, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    return outOfRange(narrow, count);
  }
  if (result.ec != std::errc() || result.ptr != narrow + count) {
    return DoubleSupport::getNaN();
  }
  return value;
}

double convertDecimal(const KestroDOMChar *text, const NumberSpan &span, MemoryManager &manager) {
  const KestroDOMChar *units = text + span.first;
  const std::size_t count = span.last - span.first;
  constexpr std::size_t scratchSize = 200;
  if (count <= scratchSize) {
    char scratch[scratchSize];
    return parseDecimal(units, count, scratch);
  }
  struct Release {
    MemoryManager &manager;
    void operator()(char *p) const { manager.deallocate(p); }
  };
  const std::unique_ptr<char, Release> allocated(static_cast<char *>(manager.allocate(count)),
                                                 Release{manager});
  return parseDecimal(units, count, allocated.get());
}

bool isInt32(double x) { return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x); }

} // namespace

double DoubleSupport::getNaN() { return fromBits(s_NaN.dwords); }

double DoubleSupport::getPositiveInfinity() { return fromBits(s_positiveInfinity.dwords); }

double DoubleSupport::getNegativeInfinity() { return fromBits(s_negativeInfinity.dwords); }

bool DoubleSupport::isNaN(double x) { return std::isnan(x); }

bool DoubleSupport::isPositiveInfinity(double x) { return bitsOf(x) == s_positiveInfinity.dwords; }

bool DoubleSupport::isNegativeInfinity(double x) { return bitsOf(x) == s_negativeInfinity.dwords; }

bool DoubleSupport::isPositiveZero(double x) { return bitsOf(x) == s_positiveZero.dwords; }

bool DoubleSupport::isNegativeZero(double x) { return bitsOf(x) == s_negativeZero.dwords; }

bool DoubleSupport::equal(double a, double b) { return !isNaN(a) && !isNaN(b) && a == b; }

bool DoubleSupport::notEqual(double a, double b) { return isNaN(a) || isNaN(b) || a != b; }

bool DoubleSupport::lessThan(double a, double b) { return !isNaN(a) && !isNaN(b) && a < b; }

bool DoubleSupport::lessThanOrEqual(double a, double b) { return !isNaN(a) && !isNaN(b) && a <= b; }

bool DoubleSupport::greaterThan(double a, double b) { return !isNaN(a) && !isNaN(b) && a > b; }

bool DoubleSupport::greaterThanOrEqual(double a, double b) {
  return !isNaN(a) && !isNaN(b) && a >= b;
}

double DoubleSupport::add(double a, double b) {
  if (isNaN(a)) {
    return a;
  }
  if (isNaN(b)) {
    return b;
  }
  return a + b;
}

double DoubleSupport::subtract(double a, double b) {
  if (isNaN(a)) {
    return a;
  }
  if (isNaN(b)) {
    return b;
  }
  return a - b;
}

double DoubleSupport::multiply(double a, double b) {
  if (isNaN(a)) {
    return a;
  }
  if (isNaN(b)) {
    return b;
  }
  return a * b;
}

double DoubleSupport::divide(double a, double b) {
  if (isNaN(a)) {
    return a;
  }
  if (isNaN(b)) {
    return b;
  }
  if (b != 0.0) {
    return a / b;
  }
  if (a == 0.0) {
    return getNaN();
  }
  return std::signbit(a) != std::signbit(b) ? getNegativeInfinity() : getPositiveInfinity();
}

double DoubleSupport::modulus(double a, double b) {
  if (isNaN(a)) {
    return a;
  }
  if (isNaN(b)) {
    return b;
  }
  if (b == 0.0) {
    return getNaN();
  }
  if (isInt32(a) && isInt32(b)) {
    const auto dividend = static_cast<std::int32_t>(a);
    const auto divisor = static_cast<std::int32_t>(b);
    // INT32_MIN % -1 traps on common hardware; every remainder by -1 is 0.
    if (divisor == -1) {
      return 0.0;
    }
    return static_cast<double>(dividend % divisor);
  }
  if (std::isinf(a) || std::isinf(b)) {
    return getNaN();
  }
  // fmod is exact; the quotient-and-fraction formula loses every digit once
  // a / b needs more than 53 bits.
  return std::fmod(a, b);
}

double DoubleSupport::negative(double x) { return isNaN(x) ? x : -x; }

double DoubleSupport::abs(double x) { return isNaN(x) ? x : std::fabs(x); }

double DoubleSupport::floor(double x) { return std::floor(x); }

double DoubleSupport::ceiling(double x) { return std::ceil(x); }

double DoubleSupport::round(double x) {
  if (isNaN(x) || std::isinf(x)) {
    return x;
  }
  if (x == 0.0) {
    return 0.0;
  }
  // From 2^52 up every double is an integer.
  if (std::fabs(x) >= 4503599627370496.0) {
    return x;
  }
  // x - floor(x) is exact here except for x in (-0.5, 0), where it only
  // matters that it is at least 0.5. floor(x + 0.5) would round
  // 0.49999999999999994 up to 1.
  const double lower = std::floor(x);
  const double result = x - lower >= 0.5 ? lower + 1.0 : lower;
  return result == 0.0 ? 0.0 : result;
}

bool DoubleSupport::isValid(const KestroDOMString &text) {
  return isValid(text.data(), text.length());
}

bool DoubleSupport::isValid(const KestroDOMChar *text) {
  if (text == nullptr) {
    return false;
  }
  return isValid(text, terminatedLength(text));
}

bool DoubleSupport::isValid(const KestroDOMChar *text, std::size_t length) {
  if (text == nullptr) {
    return false;
  }
  NumberSpan span;
  return scanNumber(text, length, span);
}

double DoubleSupport::toDouble(const KestroDOMString &text, MemoryManager &manager) {
  return toDouble(text.data(), text.length(), manager);
}

double DoubleSupport::toDouble(const KestroDOMChar *text, MemoryManager &manager) {
  if (text == nullptr) {
    return getNaN();
  }
  return toDouble(text, terminatedLength(text), manager);
}

double DoubleSupport::toDouble(const KestroDOMChar *text, std::size_t length,
                               MemoryManager &manager) {
  if (text == nullptr) {
    return getNaN();
  }
  NumberSpan span;
  if (!scanNumber(text, length, span)) {
    return getNaN();
  }
  // The length counts the white space too, as the short path's limit always has.
  if (!span.point && length < 10) {
    return convertShortInteger(text, span);
  }
  return convertDecimal(text, span, manager);
}

std::size_t DoubleSupport::formatNumber(double value, KestroDOMChar *buffer) {
  return NumberToString::format(value, buffer);
}

} // namespace kestro
