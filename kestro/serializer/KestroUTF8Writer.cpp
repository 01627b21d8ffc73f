#include "kestro/serializer/KestroUTF8Writer.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"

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
    } else if (KestroUTF16::isHighSurrogate(unit)) {
      writeCodePoint(KestroUTF16::joinSurrogates(unit, units[i + 1]));
      ++i;
    } else {
      writeCodePoint(unit);
    }
  }
}

void KestroUTF8Writer::writeCodePoint(unsigned int codePoint) {
  checkScalar(codePoint);
  char *out = reserve(KestroUTF8::s_maxSequenceLength);
  out += KestroUTF8::encode(codePoint, out);
  commit(out);
}

} // namespace kestro
