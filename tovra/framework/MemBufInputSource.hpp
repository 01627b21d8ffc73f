// Input from a block of memory.
#pragma once

#include "tovra/sax/InputSource.hpp"

namespace tovra {

/// Parses bytes held in memory. `bufId` becomes the system id (used in messages and
/// as the base for relative references). With adoptBuffer the block is freed through
/// the manager when the source dies; otherwise the caller keeps it alive for as long
/// as the source or a stream made from it is in use (or asks for a copy per stream).
class MemBufInputSource : public InputSource {
public:
  MemBufInputSource(const XMLByte *const srcDocBytes, const XMLSize_t byteCount,
                    const XMLCh *const bufId, const bool adoptBuffer = false,
                    MemoryManager *const manager = nullptr);
  MemBufInputSource(const XMLByte *const srcDocBytes, const XMLSize_t byteCount,
                    const char *const bufId, const bool adoptBuffer = false,
                    MemoryManager *const manager = nullptr);
  ~MemBufInputSource() override;

  BinInputStream *makeStream() const override;

  /// When set, each stream gets its own copy of the bytes.
  void setCopyBufToStream(const bool newState) { fCopy = newState; }
  /// Points the source at other bytes (the old block is freed if adopted).
  void resetMemBufInputSource(const XMLByte *const srcDocBytes, const XMLSize_t byteCount);

private:
  bool fAdopted;
  const XMLByte *fSrcBytes;
  XMLSize_t fByteCount;
  bool fCopy = false;
};

} // namespace tovra
