/*
 * Keeps a whole number of any length as decimal digits and does the little arithmetic needed on
 * them by hand. The digit string is the authority and m_value with m_fits is derived from it, so
 * divide and decrement edit the digits and then call refreshValue. Code that changes m_digits must
 * do the same, or value() and fitsIn64Bits() go stale.
 */
#include "kestro/stylesheet/NumberFormattingInteger.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"

#include <array>
#include <limits>

namespace kestro {

NumberFormattingInteger::NumberFormattingInteger(std::uint64_t value, MemoryManager &manager)
    : m_digits(manager), m_value(value) {
  // m_fits keeps its initial true, as any 64-bit value fits.
  NumberToDOMString(static_cast<unsigned long long>(value), m_digits);
}

NumberFormattingInteger::NumberFormattingInteger(const KestroDOMString &digits,
                                                 MemoryManager &manager)
    : m_digits(digits, manager) {
  refreshValue();
}

// The string's own copy constructor would bind the copy to the default manager.
NumberFormattingInteger::NumberFormattingInteger(const NumberFormattingInteger &other)
    : m_digits(other.m_digits, other.m_digits.getMemoryManager()), m_value(other.m_value),
      m_fits(other.m_fits) {}

NumberFormattingInteger &NumberFormattingInteger::operator=(const NumberFormattingInteger &other) {
  m_digits = other.m_digits;
  m_value = other.m_value;
  m_fits = other.m_fits;
  return *this;
}

NumberFormattingInteger NumberFormattingInteger::fromRoundedDouble(double value,
                                                                   MemoryManager &manager) {
  // Below 2^64 the cast is exact. Above it the digits are taken from the XPath string of
  // the number, so xsl:number and string() agree on every digit.
  if (value >= 0 && value < 18446744073709551616.0) {
    return NumberFormattingInteger(static_cast<std::uint64_t>(value), manager);
  }
  std::array<KestroDOMChar, DoubleSupport::s_maxFormattedLength> buffer{};
  const std::size_t length = DoubleSupport::formatNumber(value, buffer.data());
  KestroDOMString digits(manager);
  for (std::size_t index = 0; index < length; ++index) {
    const KestroDOMChar unit = buffer[index];
    if (unit >= u'0' && unit <= u'9') {
      digits.push_back(unit);
    }
  }
  // Keeps the rule that there is at least one digit, which isZero and the arithmetic rely on.
  if (digits.empty()) {
    digits.push_back(u'0');
  }
  return NumberFormattingInteger(digits, manager);
}

std::uint32_t NumberFormattingInteger::divide(std::uint32_t divisor) {
  std::uint64_t remainder = 0;
  KestroDOMString::size_type out = 0;
  for (KestroDOMString::size_type index = 0; index < m_digits.length(); ++index) {
    // Long division from the left. The remainder stays below the divisor, so this cannot overflow
    // 64 bits and each quotient digit is at most 9. For 703 / 26 the steps give 0, 2 and 7,
    // leaving "27" and remainder 1.
    remainder = remainder * 10 + static_cast<std::uint64_t>(m_digits[index] - u'0');
    const std::uint64_t quotientDigit = remainder / divisor;
    remainder %= divisor;
    if (out != 0 || quotientDigit != 0) {
      // out never passes index, so writing in place does not overwrite unread digits; leading
      // zeros are dropped.
      m_digits[out++] = static_cast<KestroDOMChar>(u'0' + quotientDigit);
    }
  }
  if (out == 0) {
    m_digits[out++] = u'0';
  }
  m_digits.resize(out);
  refreshValue();
  return static_cast<std::uint32_t>(remainder);
}

void NumberFormattingInteger::decrement() {
  KestroDOMString::size_type index = m_digits.length();
  // Borrows through trailing zeros: "1000" becomes "1999", then "0999", and the leading zero is
  // cut to give "999".
  while (index > 0 && m_digits[index - 1] == u'0') {
    m_digits[--index] = u'9';
  }
  if (index == 0) {
    return;
  }
  --m_digits[index - 1];
  // The length test lets "1" become "0" rather than an empty string.
  if (m_digits.length() > 1 && m_digits[0] == u'0') {
    m_digits.erase(0, 1);
  }
  refreshValue();
}

void NumberFormattingInteger::refreshValue() noexcept {
  constexpr std::uint64_t maximum = std::numeric_limits<std::uint64_t>::max();
  m_value = 0;
  m_fits = true;
  for (const KestroDOMChar unit : m_digits) {
    const auto digit = static_cast<std::uint64_t>(unit - u'0');
    // Tested before multiplying, which could wrap around. After 1844674407370955161 a final 5
    // still fits, being the 64-bit maximum, but a 6 does not.
    if (m_value > (maximum - digit) / 10) {
      m_fits = false;
      m_value = 0;
      return;
    }
    m_value = m_value * 10 + digit;
  }
}

} // namespace kestro
