#include "kestro/serializer/KestroUTF16Writer.hpp"

namespace kestro {

KestroUTF16Writer::KestroUTF16Writer(Writer &writer, MemoryManager &manager)
    : KestroXMLWriterBase(writer, manager) {}

void KestroUTF16Writer::write(const KestroDOMChar *units, size_type length) {
  // Checked before anything is buffered, so a bad run leaves no half of itself behind.
  checkSurrogates(units, length);
  append(units, length);
}

void KestroUTF16Writer::writeCodePoint(unsigned int codePoint) {
  checkScalar(codePoint);
  if (codePoint <= 0xFFFF) {
    append(static_cast<KestroDOMChar>(codePoint));
  } else {
    appendPair(codePoint);
  }
}

} // namespace kestro
