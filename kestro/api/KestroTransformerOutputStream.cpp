/*
 * Passes result bytes to a host's output callback and flush requests to an optional second one,
 * returning the host's handle with each call; a refused write surfaces as an exception.
 */
#include "kestro/api/KestroTransformerOutputStream.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

#include <algorithm>
#include <cstdint>

namespace kestro {

// The handle is kept as a bare pointer, so what it refers to must outlive the last write or flush.
KestroTransformerOutputStream::KestroTransformerOutputStream(MemoryManager &manager, void *handle,
                                                             KestroOutputHandlerType outputHandler,
                                                             KestroFlushHandlerType flushHandler)
    : KestroOutputStream(manager, eBufferSize, eTranscoderBlockSize), m_handle(handle),
      m_outputHandler(outputHandler), m_flushHandler(flushHandler) {}

KestroTransformerOutputStream::~KestroTransformerOutputStream() = default;

void KestroTransformerOutputStream::writeData(const char *bytes, size_type count) {
  // The callback counts in 32 bits; a larger block goes in pieces it can count.
  while (count > 0) {
    // Taking the minimum before the cast prevents truncation: 5,000,000,000 bytes go as
    // 4,294,967,295, then 705,032,705.
    const auto piece = static_cast<std::uint32_t>(std::min<size_type>(count, UINT32_MAX));
    // A count above the piece fails too; a null handler fails only when there are bytes to write.
    if (m_outputHandler == nullptr || m_outputHandler(bytes, piece, m_handle) != piece) {
      KestroDOMString message(getMemoryManager());
      throw KestroOutputStreamException(
          KestroMessageLoader::getMessage(message, KestroMessages::BytesWrittenMismatch),
          getMemoryManager());
    }
    bytes += piece;
    count -= piece;
  }
}

void KestroTransformerOutputStream::doFlush() {
  if (m_flushHandler != nullptr) {
    m_flushHandler(m_handle);
  }
}

} // namespace kestro
