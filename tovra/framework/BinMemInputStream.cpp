/*
 * Serves bytes from a memory block; the buffer policy decides whether the stream copies the block
 * and whether the destructor frees it.
 */
#include "tovra/framework/BinMemInputStream.hpp"

#include "tovra/internal/XmlText.hpp"

#include <cstring>

namespace tovra {

BinMemInputStream::BinMemInputStream(const XMLByte *const initData, const XMLSize_t capacity,
                                     const BufOpts bufOpt, MemoryManager *const manager)
    : fBuffer(initData), fCapacity(capacity), fOwned(bufOpt != BufOpt_Reference),
      fMemoryManager(detail::managerOrDefault(manager)) {
  if (bufOpt == BufOpt_Copy) {
    // An empty block still gets one byte, so that the destructor has an allocation to free.
    auto *copy = static_cast<XMLByte *>(fMemoryManager->allocate(capacity == 0 ? 1 : capacity));
    if (capacity != 0) {
      std::memcpy(copy, initData, capacity);
    }
    fBuffer = copy;
  }
}

BinMemInputStream::~BinMemInputStream() {
  if (fOwned) {
    fMemoryManager->deallocate(const_cast<XMLByte *>(fBuffer));
  }
}

XMLSize_t BinMemInputStream::readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) {
  // fCurIndex never passes fCapacity, so the subtraction cannot wrap; at the end it gives 0.
  const XMLSize_t left = fCapacity - fCurIndex;
  const XMLSize_t n = left < maxToRead ? left : maxToRead;
  if (n != 0) {
    std::memcpy(toFill, fBuffer + fCurIndex, n);
  }
  fCurIndex += n;
  return n;
}

} // namespace tovra
