// The character classes of XML names.
#pragma once

#include "kestro/foundation/KestroDOMChar.hpp"

#include <array>
#include <cstdint>

namespace kestro {

/// Classifies UTF-16 code units by the character classes of the XML 1.0
/// recommendation (second edition, Appendix B): one table lookup per test.
/// The table is constant data built by the compiler; reading it needs no
/// initialisation and is safe from any thread.
class KestroXMLChar {
public:
  enum CharClass : std::uint8_t {
    NONE = 0,
    BASE_CHAR = 1,
    IDEOGRAPHIC = 2,
    EXTENDER = 3,
    DIGIT = 4,
    COMBINING_CHAR = 5,
    WHITESPACE = 6
  };

  /// One class code per code unit.
  static const std::array<std::uint8_t, 0x10000> theUnicodeTable;

  static bool isBaseChar(KestroDOMChar c) noexcept { return theUnicodeTable[c] == BASE_CHAR; }
  static bool isIdeographic(KestroDOMChar c) noexcept { return theUnicodeTable[c] == IDEOGRAPHIC; }
  static bool isExtender(KestroDOMChar c) noexcept { return theUnicodeTable[c] == EXTENDER; }
  static bool isDigit(KestroDOMChar c) noexcept { return theUnicodeTable[c] == DIGIT; }
  static bool isCombiningChar(KestroDOMChar c) noexcept {
    return theUnicodeTable[c] == COMBINING_CHAR;
  }
  /// Exactly #x9, #xA, #xD and #x20.
  static bool isWhitespace(KestroDOMChar c) noexcept { return theUnicodeTable[c] == WHITESPACE; }
  /// BaseChar or Ideographic.
  static bool isLetter(KestroDOMChar c) noexcept {
    return theUnicodeTable[c] == BASE_CHAR || theUnicodeTable[c] == IDEOGRAPHIC;
  }

  KestroXMLChar() = delete;
};

} // namespace kestro
