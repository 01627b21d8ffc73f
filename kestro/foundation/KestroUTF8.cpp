/*
 * Converts single code points to UTF-8 and back. Decoding takes length and first payload bits from
 * the lead byte, then checks and shifts in the remaining bytes.
 */
#include "kestro/foundation/KestroUTF8.hpp"

namespace kestro {

void KestroUTF8::append(std::string &out, char32_t codePoint) {
  char bytes[s_maxSequenceLength];
  out.append(bytes, encode(codePoint, bytes));
}

KestroUTF8::Decoded KestroUTF8::decode(const unsigned char *bytes, std::size_t available) noexcept {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    return {eDecode::OK, 1, lead};
  }
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The second byte carries the tighter bounds that rule out overlong forms,
  // surrogates and values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
  } else {
    // Reached by 0x80 to 0xC1 and 0xF5 to 0xFF, which start no well-formed sequence.
    return {eDecode::IllFormed, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Checked before reading bytes[i], so a truncated sequence is not read past its end.
    if (i == available) {
      return {eDecode::Incomplete, i, 0};
    }
    const unsigned char next = bytes[i];
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
      return {eDecode::IllFormed, i, 0};
    }
    // For E2 82 AC the lead leaves 0x2, the next byte makes it 0x82, the last 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {eDecode::OK, length, codePoint};
}

} // namespace kestro
