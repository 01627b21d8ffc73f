// UTF-8 / UTF-16 helpers shared by the parser layer's own sources. Kept here rather
// than in the public string helpers so that the parse path has no dependency on the
// transcoding service.
#pragma once

#include "tovra/util/MemoryManager.hpp"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovra::detail {

MemoryManager *managerOrDefault(MemoryManager *manager);

XMLSize_t xstrlen(const XMLCh *s);
bool xstrequals(const XMLCh *a, const XMLCh *b);
/// A copy from `manager` (null for null); free with manager->deallocate.
XMLCh *xstrdup(const XMLCh *s, MemoryManager *manager);
XMLCh *xstrdupUtf8(const char *s, MemoryManager *manager);
XMLCh *xstrdupUtf8(const std::string &s, MemoryManager *manager);
void xstrfree(XMLCh *s, MemoryManager *manager);

/// Appends the UTF-16 form of `length` bytes of UTF-8. Malformed sequences become
/// U+FFFD (the back end hands over well-formed UTF-8 only).
void appendUtf8(std::u16string &out, const unsigned char *s, XMLSize_t length);
inline void appendUtf8(std::u16string &out, const char *s, XMLSize_t length) {
  appendUtf8(out, reinterpret_cast<const unsigned char *>(s), length);
}
/// Writes the UTF-16 form of `length` bytes of UTF-8 to `out`, which has room for
/// `length` units (UTF-16 never needs more units than UTF-8 has bytes); returns the
/// number of units written.
XMLSize_t convertUtf8(const unsigned char *s, XMLSize_t length, XMLCh *out);
/// Widens the leading ASCII bytes of `s` (at most `length`) into `out`; returns how many
/// there were. The rest, from the first byte of 0x80 or more, is left to convertUtf8.
/// Inline: most runs of text between tags are a few bytes long, where a call would cost
/// more than the copy.
inline XMLSize_t widenAscii(const unsigned char *s, XMLSize_t length, XMLCh *out) {
  XMLSize_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: most markup and text of real documents is ASCII.
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= length) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
    if (_mm_movemask_epi8(bytes) != 0) {
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    i += 16;
  }
#endif
  while (i + 8 <= length) {
    std::uint64_t word;
    std::memcpy(&word, s + i, 8);
    if ((word & 0x8080808080808080ull) != 0) {
      break;
    }
    for (int k = 0; k < 8; ++k) {
      out[i + k] = s[i + k];
    }
    i += 8;
  }
  while (i < length && s[i] < 0x80) {
    out[i] = s[i];
    ++i;
  }
  return i;
}

/// Widens all `length` bytes of `s` into `out` when every one is ASCII and answers true;
/// answers false (leaving `out` partly written) at the first sign of a byte of 0x80 or
/// more. Tuned for the short runs between tags: a run of 4 to 16 bytes takes two
/// overlapping loads instead of a loop, and nothing is read outside the run.
inline bool widenAllAscii(const unsigned char *s, XMLSize_t length, XMLCh *out) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  if (length >= 16) {
    XMLSize_t i = 0;
    for (;;) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      if (_mm_movemask_epi8(bytes) != 0) {
        return false;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
      if (i + 16 == length) {
        return true;
      }
      // The last block may overlap the one before; both hold the same units there.
      i = i + 32 <= length ? i + 16 : length - 16;
    }
  }
  if (length >= 8) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, s, 8);
    std::memcpy(&tail, s + length - 8, 8);
    if (((head | tail) & 0x8080808080808080ull) != 0) {
      return false;
    }
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + length - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(first, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + length - 8), _mm_unpacklo_epi8(last, zero));
    return true;
  }
  if (length >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, s, 4);
    std::memcpy(&tail, s + length - 4, 4);
    if (((head | tail) & 0x80808080u) != 0) {
      return false;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(head)), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + length - 4),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tail)), zero));
    return true;
  }
#endif
  for (XMLSize_t i = 0; i < length; ++i) {
    if (s[i] >= 0x80) {
      return false;
    }
    out[i] = s[i];
  }
  return true;
}
std::u16string fromUtf8(const char *s);
/// A lone surrogate becomes U+FFFD.
std::string toUtf8(const XMLCh *s, XMLSize_t length);
std::string toUtf8(const XMLCh *s);

} // namespace tovra::detail
