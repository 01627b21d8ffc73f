// One row of the table that roman numbering is written from.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"

#include <cstddef>

namespace kestro {

/// A roman letter group and the subtractive pair below it: the post letters are written
/// while the number is at least the post value, then the pre letters once when it is at
/// least the pre value (1000 "M" then 900 "CM").
struct DecimalToRoman {
  unsigned int m_postValue;
  KestroDOMChar m_postLetter[4];
  unsigned int m_preValue;
  KestroDOMChar m_preLetter[4];

  /// Seven rows, from (1000 "M", 900 "CM") down to (1 "I", 1 "I").
  static const DecimalToRoman s_romanConvertTable[];
  static const std::size_t s_romanConvertTableSize;
  /// The largest number roman numbering writes; larger ones give "#error".
  static constexpr unsigned int s_maxRomanValue = 3999;
};

} // namespace kestro
