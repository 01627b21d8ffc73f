// A source of raw bytes for the parser.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

/// Sequential byte reader. readBytes returns 0 only at the end of the input and
/// throws on a read failure.
class BinInputStream : public XMemory {
public:
  virtual ~BinInputStream() = default;

  /// Bytes delivered so far.
  virtual XMLFilePos curPos() const = 0;
  virtual XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) = 0;
  /// The media type of the bytes when the transport knows it, else null.
  virtual const XMLCh *getContentType() const { return nullptr; }

  BinInputStream(const BinInputStream &) = delete;
  BinInputStream &operator=(const BinInputStream &) = delete;

protected:
  BinInputStream() = default;
};

} // namespace tovra
