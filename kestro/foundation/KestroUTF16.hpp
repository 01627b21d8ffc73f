// Surrogate arithmetic of UTF-16, the one place the library spells it out.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"

namespace kestro {

/// Tests and conversions on UTF-16 code units. Units are taken as char32_t so that a
/// unit, a widened unit and a code point can all be asked about without a cast.
struct KestroUTF16 {
  static constexpr bool isHighSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
  }
  static constexpr bool isLowSurrogate(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
  }
  static constexpr bool isSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDFFF;
  }

  /// The code point of a high surrogate followed by a low one.
  static constexpr char32_t joinSurrogates(char32_t high, char32_t low) noexcept {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  }

  /// The two halves of a code point above U+FFFF.
  static constexpr KestroDOMChar highSurrogate(char32_t codePoint) noexcept {
    return static_cast<KestroDOMChar>(0xD800 + ((codePoint - 0x10000) >> 10));
  }
  static constexpr KestroDOMChar lowSurrogate(char32_t codePoint) noexcept {
    return static_cast<KestroDOMChar>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  }
};

} // namespace kestro
