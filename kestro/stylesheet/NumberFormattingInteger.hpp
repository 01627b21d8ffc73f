// A non-negative whole number of any size, as xsl:number formats it.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstdint>

namespace kestro {

/// One number of the list that xsl:number writes. Counted positions fit in 64 bits, but a
/// `value` expression can yield any finite double, and its rounded value is formatted as
/// it is (no wrap-around at 32 or 64 bits): 1e300 formats with the 301 digits of the
/// double's exact value, the digits the XPath string of that number shows.
///
/// The number is kept as its decimal digits (ASCII, most significant first, no leading
/// zeros, "0" for zero) and, when it fits, as a 64-bit value. The digit string is bound
/// to the memory manager given at construction. Plain value type: copyable, no shared
/// state.
class NumberFormattingInteger {
public:
  using size_type = KestroDOMString::size_type;

  NumberFormattingInteger(std::uint64_t value, MemoryManager &manager);

  /// `value` must be finite, not negative and whole (the caller has rounded it); the
  /// number is the integer whose digits the XPath string of `value` shows.
  static NumberFormattingInteger fromRoundedDouble(double value, MemoryManager &manager);

  NumberFormattingInteger(const NumberFormattingInteger &other);
  NumberFormattingInteger &operator=(const NumberFormattingInteger &other);

  bool isZero() const noexcept { return m_digits.length() == 1 && m_digits[0] == u'0'; }
  bool fitsIn64Bits() const noexcept { return m_fits; }
  /// Meaningful only when fitsIn64Bits().
  std::uint64_t value() const noexcept { return m_value; }
  /// The decimal digits, '0' to '9'.
  const KestroDOMString &digits() const noexcept { return m_digits; }

  /// Divides by `divisor` (1 to 2^32 - 1) in place and answers the remainder.
  std::uint32_t divide(std::uint32_t divisor);

  /// Subtracts one in place; the number must not be zero.
  void decrement();

private:
  NumberFormattingInteger(const KestroDOMString &digits, MemoryManager &manager);
  void refreshValue() noexcept;

  KestroDOMString m_digits;
  std::uint64_t m_value = 0;
  bool m_fits = true;
};

} // namespace kestro
