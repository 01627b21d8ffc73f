// A byte stream over a block of memory.
#pragma once

#include "tovra/framework/BinInputStream.hpp"

namespace tovra {

/// Reads a memory block. The block is copied, adopted (freed through the manager) or
/// borrowed, as the buffer policy says.
class BinMemInputStream : public BinInputStream {
public:
  enum BufOpts { BufOpt_Adopt, BufOpt_Copy, BufOpt_Reference };

  BinMemInputStream(const XMLByte *const initData, const XMLSize_t capacity,
                    const BufOpts bufOpt = BufOpt_Copy, MemoryManager *const manager = nullptr);
  ~BinMemInputStream() override;

  XMLFilePos curPos() const override { return fCurIndex; }
  XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) override;
  void reset() { fCurIndex = 0; }
  XMLSize_t getSize() const { return fCapacity; }
  /// The bytes not read yet; valid as long as the stream.
  const XMLByte *unreadBytes() const { return fBuffer + fCurIndex; }
  XMLSize_t unreadCount() const { return fCapacity - fCurIndex; }

private:
  const XMLByte *fBuffer;
  XMLSize_t fCapacity;
  XMLSize_t fCurIndex = 0;
  bool fOwned;
  MemoryManager *fMemoryManager;
};

} // namespace tovra
