// The output stream that hands serialized bytes to a host's callbacks.
#pragma once

#include "kestro/api/KestroCAPIDefinitions.h"
#include "kestro/serializer/KestroOutputStream.hpp"

namespace kestro {

/// Buffers and encodes the serializer's text and gives the bytes to the output callback.
/// A callback that accepts a different count than it was offered fails the write with a
/// KestroOutputStreamException. The flush callback may be null.
class KestroTransformerOutputStream : public KestroOutputStream {
public:
  enum { eBufferSize = 1024, eTranscoderBlockSize = 512 };

  KestroTransformerOutputStream(MemoryManager &manager, void *handle,
                                KestroOutputHandlerType outputHandler,
                                KestroFlushHandlerType flushHandler);
  ~KestroTransformerOutputStream() override;

protected:
  void writeData(const char *bytes, size_type count) override;
  void doFlush() override;

private:
  void *m_handle;
  KestroOutputHandlerType m_outputHandler;
  KestroFlushHandlerType m_flushHandler;
};

} // namespace kestro
