// A byte stream over a local file.
#pragma once

#include "tovra/framework/BinInputStream.hpp"

namespace tovra {

/// Reads a local file by path (UTF-16, converted to UTF-8 for the file system).
/// isOpen() tells whether the open succeeded; a closed stream reads nothing. Small reads
/// are served from a buffer filled a large piece at a time, so that a reader asking for
/// a few kilobytes at once does not make a system call each time.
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
  /// One read(2), retried when interrupted; throws IOException on failure.
  XMLSize_t readFile(XMLByte *const toFill, const XMLSize_t maxToRead);

  int fFd = -1;
  /// Bytes handed to the reader so far.
  XMLFilePos fPos = 0;
  /// Where the buffer comes from: the manager given, else the platform's.
  MemoryManager *const fManager;
  XMLByte *fBuffer = nullptr;
  XMLSize_t fBufferNext = 0;
  XMLSize_t fBufferEnd = 0;
};

} // namespace tovra
