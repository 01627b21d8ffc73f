#include "kestro/serializer/KestroUTF8Writer.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"

#include <cstdint>
#include <cstring>

namespace kestro {

KestroUTF8Writer::KestroUTF8Writer(Writer &writer, MemoryManager &manager)
    : KestroXMLWriterBase(writer, manager) {}

namespace {

/// The number of units before the first one outside ASCII, four at a time while it can.
std::size_t asciiPrefixLength(const KestroDOMChar *units, std::size_t length) {
  static_assert(sizeof(KestroDOMChar) == 2, "four units to a 64-bit word");
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t word;
    std::memcpy(&word, units + i, sizeof(word));
    if ((word & 0xFF80FF80FF80FF80ULL) != 0) {
      break;
    }
  }
  while (i < length && units[i] < 0x80) {
    ++i;
  }
  return i;
}

} // namespace

void KestroUTF8Writer::writeEncoded(const KestroDOMChar *units, size_type length) {
  // Checked before anything is buffered, so a bad run leaves no half of itself behind.
  // Output is mostly ASCII: that part needs no check and is narrowed unit by unit.
  size_type ascii = 0;
  char *const start = reserve(1);
  if (length <= static_cast<size_type>(bufferLimit() - start)) {
    // A run that fits (most are a few units) is narrowed in the same pass that looks
    // for the end of its ASCII part, and committed once the rest is known to be good.
    char *out = start;
    while (ascii < length && units[ascii] < 0x80) {
      *out++ = static_cast<char>(units[ascii++]);
    }
    if (ascii != length) {
      checkSurrogates(units + ascii, length - ascii);
    }
    commit(out);
  } else {
    ascii = asciiPrefixLength(units, length);
    if (ascii != length) {
      checkSurrogates(units + ascii, length - ascii);
    }
    appendASCIIUnits(units, ascii);
  }
  // Every surrogate left is half of a pair and every other unit a valid scalar value,
  // so the rest is encoded straight into the buffer, a whole buffer at a time.
  units += ascii;
  const KestroDOMChar *const end = units + (length - ascii);
  while (units != end) {
    char *out = reserve(KestroUTF8::s_maxSequenceLength);
    char *const limit = bufferLimit() - (KestroUTF8::s_maxSequenceLength - 1);
    while (units != end && out < limit) {
      const unsigned int unit = *units;
      if (unit < 0x80) {
        *out++ = static_cast<char>(unit);
        ++units;
      } else if (KestroUTF16::isHighSurrogate(unit)) {
        out += KestroUTF8::encode(KestroUTF16::joinSurrogates(unit, units[1]), out);
        units += 2;
      } else {
        out += KestroUTF8::encode(unit, out);
        ++units;
      }
    }
    commit(out);
  }
}

void KestroUTF8Writer::writeCodePoint(unsigned int codePoint) {
  checkScalar(codePoint);
  char *out = reserve(KestroUTF8::s_maxSequenceLength);
  out += KestroUTF8::encode(codePoint, out);
  commit(out);
}

} // namespace kestro
