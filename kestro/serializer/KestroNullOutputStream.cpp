/*
 * Discards converted bytes while the base class still buffers and transcodes, with room for one
 * unit, so an encoding error surfaces close to its write.
 */
#include "kestro/serializer/KestroNullOutputStream.hpp"

namespace kestro {

KestroNullOutputStream::KestroNullOutputStream(MemoryManager &manager)
    : KestroOutputStream(manager, 1) {}

KestroNullOutputStream::~KestroNullOutputStream() = default;

KestroNullOutputStream *KestroNullOutputStream::create(MemoryManager &manager) {
  return new (&manager) KestroNullOutputStream(manager);
}

void KestroNullOutputStream::writeData(const char *, size_type) {}

void KestroNullOutputStream::doFlush() {}

} // namespace kestro
