// The two renderings of a double as XPath text: the one the library uses and
// the slow reference it is checked and measured against.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"

#include <cstddef>

namespace kestro {

/// Renders doubles as the XPath 1.0 string value of a number: "NaN",
/// "Infinity", "-Infinity", "0" for both zeros, integers without a point, and
/// otherwise the fewest decimals that read back as the same double, never in
/// exponent notation. Both members write at most
/// `DoubleSupport::s_maxFormattedLength` units, without a terminator, and
/// return the number of units written.
class NumberToString {
public:
  /// One shortest round-trip conversion, laid out in fixed notation; the
  /// result is never re-read.
  static std::size_t format(double value, KestroDOMChar *buffer);

  /// The reference: renders the number in fixed notation with 0, 1, 2, ...
  /// decimals, reads each rendering back, and stops at the first precision
  /// where the nearest rendering, or failing that its neighbour on the other
  /// side of the number, reads back exactly. Slow; kept to check `format`.
  static std::size_t formatByPrecisionLoop(double value, KestroDOMChar *buffer);
};

} // namespace kestro
