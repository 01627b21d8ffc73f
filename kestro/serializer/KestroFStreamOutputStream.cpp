/*
 * Writes encoded bytes to a stdio stream and turns stdio failures into exceptions carrying an
 * errno value. writeData loops over fwrite until all bytes are accepted, and doFlush pushes
 * stdio's own buffer out. Both clear errno first, so that lastError cannot pick up a value left by
 * an earlier call. The FILE* is never closed here.
 */
#include "kestro/serializer/KestroFStreamOutputStream.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

#include <cerrno>

namespace kestro {

namespace {

// Passes an empty name to the message, since a FILE* does not reveal which file it writes.
KestroDOMString fstreamMessage(int errorCode, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, KestroMessages::ErrorWritingFile_1Param,
                                  KestroDOMString(manager));
  KestroDOMString result(manager);
  return KestroOutputStream::formatMessage(message, errorCode, result);
}

// errno after a failed stdio call, or EIO when the library left none.
int lastError() { return errno != 0 ? errno : EIO; }

} // namespace

const KestroDOMChar KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException::m_type[] =
    u"KestroFSOutputStreamWriteException";

KestroFStreamOutputStream::KestroFStreamOutputStream(std::FILE *handle, MemoryManager &manager,
                                                     size_type bufferSize)
    : KestroOutputStream(manager, bufferSize), m_handle(handle) {}

KestroFStreamOutputStream::~KestroFStreamOutputStream() = default;

KestroFStreamOutputStream *
KestroFStreamOutputStream::create(std::FILE *handle, MemoryManager &manager, size_type bufferSize) {
  return new (&manager) KestroFStreamOutputStream(handle, manager, bufferSize);
}

void KestroFStreamOutputStream::writeData(const char *bytes, size_type count) {
  if (m_handle == nullptr) {
    // A null handle fails on writing, while doFlush merely returns for it.
    throw KestroFStreamOutputStreamWriteException(EBADF, getMemoryManager());
  }
  while (count != 0) {
    errno = 0;
    const std::size_t written = std::fwrite(bytes, 1, count, m_handle);
    // Zero progress is always an error, as looping on it would never end. A short count is one
    // only if the stream's error flag is set; otherwise the loop sends the rest, so after 600 of
    // 1000 bytes it asks for 400.
    if (written == 0 || (written < count && std::ferror(m_handle) != 0)) {
      throw KestroFStreamOutputStreamWriteException(lastError(), getMemoryManager());
    }
    bytes += written;
    count -= written;
  }
}

void KestroFStreamOutputStream::doFlush() {
  if (m_handle == nullptr) {
    return;
  }
  errno = 0;
  // ferror stays set until cleared, so this also catches an error from an earlier write even when
  // fflush itself succeeds.
  if (std::fflush(m_handle) != 0 || std::ferror(m_handle) != 0) {
    throw KestroFStreamOutputStreamWriteException(lastError(), getMemoryManager());
  }
}

KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException::
    KestroFStreamOutputStreamWriteException(int errorCode, MemoryManager &manager,
                                            const Locator *locator)
    : KestroOutputStreamException(fstreamMessage(errorCode, manager), manager, locator),
      m_errorCode(errorCode) {}

KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException::
    KestroFStreamOutputStreamWriteException(const KestroFStreamOutputStreamWriteException &other) =
        default;

KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException::
    ~KestroFStreamOutputStreamWriteException() = default;

const KestroDOMChar *
KestroFStreamOutputStream::KestroFStreamOutputStreamWriteException::getType() const {
  return m_type;
}

} // namespace kestro
