// A byte stream over a local file.
#pragma once

#include "tovra/framework/BinInputStream.hpp"

namespace tovra {

/// Reads a local file by path (UTF-16, converted to UTF-8 for the file system).
/// isOpen() tells whether the open succeeded; a closed stream reads nothing.
class BinFileInputStream : public BinInputStream {
public:
  BinFileInputStream(const XMLCh *const fileName, MemoryManager *const manager = nullptr);
  BinFileInputStream(const char *const fileName, MemoryManager *const manager = nullptr);
  ~BinFileInputStream() override;

  bool getIsOpen() const { return fFd >= 0; }
  /// Size of the file in bytes, or 0 when it is not open.
  XMLFilePos getSize() const;
  XMLFilePos curPos() const override { return fPos; }
  XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) override;

private:
  int fFd = -1;
  XMLFilePos fPos = 0;
};

} // namespace tovra
