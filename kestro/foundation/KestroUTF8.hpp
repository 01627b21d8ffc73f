// UTF-8 encoding and decoding of single code points, the one place the library spells
// out the byte patterns.
#pragma once

#include <cstddef>
#include <string>

namespace kestro {

/// Code point to bytes and back. Decoding accepts exactly the well-formed sequences of
/// Unicode: no overlong forms, no surrogates, nothing above U+10FFFF.
struct KestroUTF8 {
  static constexpr std::size_t s_maxSequenceLength = 4;

  /// The number of bytes of the code point's sequence (a code point up to U+10FFFF).
  static constexpr std::size_t sequenceLength(char32_t codePoint) noexcept {
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  }

  /// Writes the sequence of the code point at `out` (room for s_maxSequenceLength
  /// bytes) and gives its length. The code point is not checked.
  template <class Byte> static std::size_t encode(char32_t codePoint, Byte *out) noexcept {
    const std::size_t length = sequenceLength(codePoint);
    switch (length) {
    case 1:
      out[0] = static_cast<Byte>(codePoint);
      break;
    case 2:
      out[0] = static_cast<Byte>(0xC0 | (codePoint >> 6));
      out[1] = static_cast<Byte>(0x80 | (codePoint & 0x3F));
      break;
    case 3:
      out[0] = static_cast<Byte>(0xE0 | (codePoint >> 12));
      out[1] = static_cast<Byte>(0x80 | ((codePoint >> 6) & 0x3F));
      out[2] = static_cast<Byte>(0x80 | (codePoint & 0x3F));
      break;
    default:
      out[0] = static_cast<Byte>(0xF0 | (codePoint >> 18));
      out[1] = static_cast<Byte>(0x80 | ((codePoint >> 12) & 0x3F));
      out[2] = static_cast<Byte>(0x80 | ((codePoint >> 6) & 0x3F));
      out[3] = static_cast<Byte>(0x80 | (codePoint & 0x3F));
      break;
    }
    return length;
  }

  /// Appends the sequence of the code point to `out`.
  static void append(std::string &out, char32_t codePoint);

  enum class eDecode { OK, Incomplete, IllFormed };

  struct Decoded {
    eDecode status;
    /// OK: the length of the sequence. Incomplete: the bytes there were (all of them a
    /// valid start). IllFormed: the length of the longest valid start, at least 1, which
    /// is what one replacement character stands for.
    std::size_t length;
    char32_t codePoint;
  };

  /// Decodes the sequence at bytes[0, available), available > 0.
  static Decoded decode(const unsigned char *bytes, std::size_t available) noexcept;
};

} // namespace kestro
