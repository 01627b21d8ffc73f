#include "kestro/foundation/NumberToString.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroDOMString.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace kestro {

namespace {

std::size_t widen(const char *text, std::size_t length, KestroDOMChar *buffer) {
  for (std::size_t i = 0; i < length; ++i) {
    buffer[i] = static_cast<KestroDOMChar>(static_cast<unsigned char>(text[i]));
  }
  return length;
}

template <std::size_t N> std::size_t copyLiteral(const char (&text)[N], KestroDOMChar *buffer) {
  return widen(text, N - 1, buffer);
}

// Every double in [-2^63, 2^63) that is an integer converts to int64 exactly;
// outside that range the cast is undefined, so the range is checked first.
bool isInt64Integer(double x) {
  return x >= -9223372036854775808.0 && x < 9223372036854775808.0 && x == std::trunc(x);
}

// The cases both renderings share: the special values and the integers that a
// 64-bit integer holds. Returns false when the number needs decimals (or is an
// integer beyond the 64-bit range).
bool formatCommon(double x, KestroDOMChar *buffer, std::size_t &length) {
  if (std::isnan(x)) {
    length = copyLiteral("NaN", buffer);
    return true;
  }
  if (std::isinf(x)) {
    length = x > 0 ? copyLiteral("Infinity", buffer) : copyLiteral("-Infinity", buffer);
    return true;
  }
  if (x == 0.0) {
    length = copyLiteral("0", buffer);
    return true;
  }
  if (isInt64Integer(x)) {
    char digits[24];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(x));
    length = widen(digits, static_cast<std::size_t>(r.ptr - digits), buffer);
    return true;
  }
  return false;
}

bool readsBack(const char *first, const char *last, double x) {
  double y = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, y, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == last && y == x;
}

// Moves a fixed-notation rendering one unit of its last decimal toward x: away
// from zero when the rendering's magnitude is below |x|, toward zero otherwise.
// Returns the new end; `first` may gain one digit, so the caller leaves room.
char *stepTowards(char *first, char *last, bool awayFromZero) {
  char *digits = *first == '-' ? first + 1 : first;
  char *p = last;
  if (awayFromZero) {
    while (p != digits) {
      --p;
      if (*p == '.') {
        continue;
      }
      if (*p != '9') {
        ++*p;
        return last;
      }
      *p = '0';
    }
    // Carried out of the leading digit: "9.9" became "0.0" and needs a "1".
    for (char *q = last; q != digits; --q) {
      *q = *(q - 1);
    }
    *digits = '1';
    return last + 1;
  }
  while (p != digits) {
    --p;
    if (*p == '.') {
      continue;
    }
    if (*p != '0') {
      --*p;
      break;
    }
    *p = '9';
  }
  // "10.0" became "09.9": drop the leading zero, keep one digit before the point.
  if (*digits == '0' && digits + 1 != last && digits[1] != '.') {
    for (char *q = digits; q + 1 != last; ++q) {
      *q = *(q + 1);
    }
    --last;
  }
  return last;
}

std::size_t stripAndCopy(const char *first, const char *last, KestroDOMChar *buffer) {
  const char *point = first;
  while (point != last && *point != '.') {
    ++point;
  }
  if (point != last) {
    while (last[-1] == '0') {
      --last;
    }
    if (last[-1] == '.') {
      --last;
    }
  }
  const auto length = static_cast<std::size_t>(last - first);
  if (length > DoubleSupport::s_maxFormattedLength) {
    throw std::length_error("number rendering longer than the documented maximum");
  }
  return widen(first, length, buffer);
}

// Renderings with fewer decimals than |x| has leading zeros after the point
// are 0 or a power of ten at least ten times |x|, and never read back; the
// loop starts at the first precision that can, less one for log10's error.
int firstUsefulPrecision(double x) {
  const double magnitude = std::fabs(x);
  if (magnitude >= 1.0) {
    return 0;
  }
  const int leadingZeros = -static_cast<int>(std::floor(std::log10(magnitude))) - 1;
  return leadingZeros > 1 ? leadingZeros - 1 : 0;
}

} // namespace

std::size_t NumberToString::format(double value, KestroDOMChar *buffer) {
  std::size_t length = 0;
  if (formatCommon(value, buffer, length)) {
    return length;
  }
  // Shortest round trip in fixed notation: the fewest characters that read back
  // as the value, the closest such text when several qualify. Integers beyond
  // 64 bits come out with their exact digits.
  char text[DoubleSupport::s_maxFormattedLength];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    throw std::length_error("number rendering longer than the documented maximum");
  }
  return widen(text, static_cast<std::size_t>(r.ptr - text), buffer);
}

std::size_t NumberToString::formatByPrecisionLoop(double value, KestroDOMChar *buffer) {
  std::size_t length = 0;
  if (formatCommon(value, buffer, length)) {
    return length;
  }
  // A sign, 309 integer digits, a point and 1074 decimals render any double
  // exactly, so the loop always ends by p = 1074; two spare for a carry.
  constexpr int maxPrecision = 1074;
  char text[1 + 309 + 1 + maxPrecision + 2];
  for (int p = firstUsefulPrecision(value); p <= maxPrecision; ++p) {
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, p);
    if (readsBack(text, r.ptr, value)) {
      return stripAndCopy(text, r.ptr, buffer);
    }
    // The nearest p-decimal missed, but where the gap below x is half the gap
    // above (x a power of two) a p-decimal on the far side may still read back.
    double rendered = 0.0;
    std::from_chars(text, r.ptr, rendered, std::chars_format::fixed);
    const bool awayFromZero = std::fabs(rendered) < std::fabs(value);
    char *end = stepTowards(text, r.ptr, awayFromZero);
    if (readsBack(text, end, value)) {
      return stripAndCopy(text, end, buffer);
    }
  }
  throw std::logic_error("no fixed-point rendering reads back");
}

KestroDOMString &NumberToDOMString(double value, KestroDOMString &result) {
  KestroDOMChar buffer[DoubleSupport::s_maxFormattedLength];
  const std::size_t length = NumberToString::format(value, buffer);
  return result.append(buffer, static_cast<KestroDOMString::size_type>(length));
}

} // namespace kestro
