// XPath numbers: the number syntax, text <-> double conversion, and the
// arithmetic and comparison rules for NaN, the infinities and the zeros.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"
#include "kestro/foundation/KestroMemoryManager.hpp"

#include <cstddef>
#include <cstdint>

namespace kestro {

class KestroDOMString;

/// Every XPath number is an IEEE 754 double; this class holds the rules that
/// make doubles behave as XPath 1.0 numbers. All members are static and pure,
/// so they may be called from any thread.
class DoubleSupport {
public:
  /// The bit patterns of the special values. The zeros and the infinities are
  /// recognised by comparing all 64 bits, which is what tells +0 from -0.
  union NumberUnion {
    std::uint64_t dwords;
    struct {
      std::uint32_t dw1;
      std::uint32_t dw2;
    } words;
    double d;
  };

  static const NumberUnion s_NaN;
  static const NumberUnion s_positiveInfinity;
  static const NumberUnion s_negativeInfinity;
  static const NumberUnion s_positiveZero;
  static const NumberUnion s_negativeZero;

  /// Room for the text `formatNumber` writes, in UTF-16 units. The longest
  /// texts are 327 units: a sign, "0.", 307 zeros and 17 digits near the
  /// smallest normal double; the largest doubles take a sign and 309 digits.
  static constexpr std::size_t s_maxFormattedLength = 345;

  /// The constants are fixed at load time; these exist for the library's
  /// initialisation sequence.
  static void initialize() {}
  static void terminate() {}

  static double getNaN();
  static double getPositiveInfinity();
  static double getNegativeInfinity();

  static bool isNaN(double x);
  static bool isPositiveInfinity(double x);
  static bool isNegativeInfinity(double x);
  static bool isPositiveZero(double x);
  static bool isNegativeZero(double x);

  static bool equal(double a, double b);
  static bool notEqual(double a, double b);
  static bool lessThan(double a, double b);
  static bool lessThanOrEqual(double a, double b);
  static bool greaterThan(double a, double b);
  static bool greaterThanOrEqual(double a, double b);

  static double add(double a, double b);
  static double subtract(double a, double b);
  static double multiply(double a, double b);
  /// Division by either zero gives NaN for a zero dividend, otherwise an
  /// infinity whose sign combines the signs of both operands.
  static double divide(double a, double b);
  /// The XPath `mod`: a truncating remainder whose sign follows the dividend.
  /// NaN when the divisor is zero, when the dividend is infinite, and when a
  /// finite dividend meets an infinite divisor.
  static double modulus(double a, double b);
  static double negative(double x);
  static double abs(double x);
  static double floor(double x);
  static double ceiling(double x);
  /// The XPath `round`: the nearest integer, halves toward positive infinity;
  /// a zero result is always +0.
  static double round(double x);

  /// Whether the text is an XPath number: optional whitespace, an optional
  /// '-', digits with at most one '.' among them, optional whitespace. No
  /// '+', no exponent. A null pointer is not a number.
  static bool isValid(const KestroDOMString &text);
  static bool isValid(const KestroDOMChar *text);
  static bool isValid(const KestroDOMChar *text, std::size_t length);

  /// The number the text denotes, correctly rounded; NaN for a null, empty or
  /// invalid text. Long texts are copied into storage from `manager`.
  static double toDouble(const KestroDOMString &text, MemoryManager &manager);
  static double toDouble(const KestroDOMChar *text, MemoryManager &manager);
  static double toDouble(const KestroDOMChar *text, std::size_t length, MemoryManager &manager);

  /// Writes the XPath string value of the number ("NaN", "Infinity",
  /// "-Infinity", integers without a point, otherwise the fewest decimals
  /// that read back as the same double; never an exponent) into `buffer`,
  /// which must hold `s_maxFormattedLength` units. No terminator is written.
  /// Returns the number of units written.
  static std::size_t formatNumber(double value, KestroDOMChar *buffer);
};

} // namespace kestro
