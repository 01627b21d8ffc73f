#include "kestro/serializer/KestroUTF8Writer.hpp"

namespace kestro {

KestroUTF8Writer::KestroUTF8Writer(Writer &writer, MemoryManager &manager)
    : KestroXMLWriterBase(writer, manager) {}

void KestroUTF8Writer::write(const KestroDOMChar *units, size_type length) {
  // Checked before anything is buffered, so a bad run leaves no half of itself behind.
  checkSurrogates(units, length);
  for (size_type i = 0; i < length; ++i) {
    const unsigned int unit = units[i];
    if (unit < 0x80) {
      append(static_cast<char>(unit));
    } else if (isHighSurrogate(unit)) {
      writeCodePoint(joinSurrogates(unit, units[i + 1]));
      ++i;
    } else {
      writeCodePoint(unit);
    }
  }
}

void KestroUTF8Writer::writeCodePoint(unsigned int codePoint) {
  checkScalar(codePoint);
  char *out = reserve(4);
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  commit(out);
}

} // namespace kestro
