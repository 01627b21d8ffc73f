// The one place of the parser layer that knows how UTF-16 and UTF-8 encode a code
// point. Every conversion of the layer, strict or substituting, is built on these.
#pragma once

#include "tovra/util/TovraDefs.hpp"

#include <string>

namespace tovra::detail {

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

/// The code point that starts at s[i], of `length` units (a terminated text may pass
/// any larger length: the terminator is no low surrogate), and moves `i` past it. A
/// surrogate pair gives one code point; a lone surrogate comes back as itself, for the
/// caller to refuse or replace.
inline char32_t readUtf16(const XMLCh *s, XMLSize_t length, XMLSize_t &i) {
  const char32_t c = s[i++];
  if (isHighSurrogate(c) && i < length && isLowSurrogate(s[i])) {
    return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  return c;
}

/// Writes the UTF-16 form of a code point (at most U+10FFFF); returns the end.
inline XMLCh *writeUtf16(char32_t c, XMLCh *out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    *out++ = static_cast<XMLCh>(0xD800 + (c >> 10));
    *out++ = static_cast<XMLCh>(0xDC00 + (c & 0x3FF));
  } else {
    *out++ = static_cast<XMLCh>(c);
  }
  return out;
}

/// The number of UTF-8 bytes of a code point (at most U+10FFFF).
constexpr XMLSize_t utf8Width(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

/// Writes the UTF-8 form of a code point (at most U+10FFFF); returns the end.
inline char *writeUtf8(char32_t c, char *out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

inline void appendUtf8CodePoint(std::string &out, char32_t c) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(writeUtf8(c, bytes) - bytes));
}

/// Decodes one UTF-8 sequence of the `available` bytes at `s` (a terminated text may
/// pass any larger count: the terminator ends every sequence). Only the well-formed
/// sequences of the Unicode standard are accepted: no overlong forms, no encoded
/// surrogates, nothing above U+10FFFF. Returns the sequence's length; for an ill-formed
/// one, minus the length of its maximal ill-formed part (at least 1), which is what a
/// substituting conversion replaces with one U+FFFD.
inline int decodeUtf8(const unsigned char *s, XMLSize_t available, char32_t &cp) {
  const unsigned char b0 = s[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int n;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
    lo = b0 == 0xE0 ? 0xA0 : 0x80;
    hi = b0 == 0xED ? 0x9F : 0xBF;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
    lo = b0 == 0xF0 ? 0x90 : 0x80;
    hi = b0 == 0xF4 ? 0x8F : 0xBF;
  } else {
    return -1;
  }
  for (int k = 1; k < n; ++k) {
    if (static_cast<XMLSize_t>(k) >= available || s[k] < lo || s[k] > hi) {
      return -k;
    }
    cp = (cp << 6) | (s[k] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return n;
}

} // namespace tovra::detail
