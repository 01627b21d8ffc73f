/*
 * Presents a caller's memory block as parser input. The source keeps the pointer without copying;
 * makeStream builds a new stream from the first byte, which copies or borrows the block as fCopy
 * says. A borrowing stream needs the block alive, so an adopting source must not be reset to
 * another block or destroyed before that stream is done.
 */
#include "tovra/framework/MemBufInputSource.hpp"

#include "tovra/framework/BinMemInputStream.hpp"

namespace tovra {

MemBufInputSource::MemBufInputSource(const XMLByte *const srcDocBytes, const XMLSize_t byteCount,
                                     const XMLCh *const bufId, const bool adoptBuffer,
                                     MemoryManager *const manager)
    : InputSource(bufId, manager), fAdopted(adoptBuffer), fSrcBytes(srcDocBytes),
      fByteCount(byteCount) {}

MemBufInputSource::MemBufInputSource(const XMLByte *const srcDocBytes, const XMLSize_t byteCount,
                                     const char *const bufId, const bool adoptBuffer,
                                     MemoryManager *const manager)
    : InputSource(bufId, manager), fAdopted(adoptBuffer), fSrcBytes(srcDocBytes),
      fByteCount(byteCount) {}

MemBufInputSource::~MemBufInputSource() {
  if (fAdopted && fSrcBytes != nullptr) {
    getMemoryManager()->deallocate(const_cast<XMLByte *>(fSrcBytes));
  }
}

BinInputStream *MemBufInputSource::makeStream() const {
  // A null block becomes an empty input, whatever fByteCount says; the static byte gives the
  // stream a pointer that stays valid.
  static const XMLByte empty[1] = {0};
  const XMLByte *bytes = fSrcBytes != nullptr ? fSrcBytes : empty;
  const XMLSize_t count = fSrcBytes != nullptr ? fByteCount : 0;
  return new (getMemoryManager()) BinMemInputStream(
      bytes, count, fCopy ? BinMemInputStream::BufOpt_Copy : BinMemInputStream::BufOpt_Reference,
      getMemoryManager());
}

void MemBufInputSource::resetMemBufInputSource(const XMLByte *const srcDocBytes,
                                               const XMLSize_t byteCount) {
  // Passing the same pointer again, say with a new length, must not free the block still in use.
  // fAdopted does not change, so an adopting source owns the new block too.
  if (fAdopted && fSrcBytes != nullptr && fSrcBytes != srcDocBytes) {
    getMemoryManager()->deallocate(const_cast<XMLByte *>(fSrcBytes));
  }
  fSrcBytes = srcDocBytes;
  fByteCount = byteCount;
}

} // namespace tovra
