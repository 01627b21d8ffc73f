// An output stream to a C stdio stream.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

#include <cstdio>

namespace kestro {

/// Writes with fwrite to a borrowed FILE*. Because stdio buffers, a device error often
/// shows only when the stream is flushed: flush() therefore flushes the FILE* and checks
/// it, and a short fwrite is continued while the stream reports no error.
class KestroFStreamOutputStream : public KestroOutputStream {
public:
  enum { eDefaultBufferSize = 8192 };

  KestroFStreamOutputStream(std::FILE *handle, MemoryManager &manager,
                            size_type bufferSize = eDefaultBufferSize);
  ~KestroFStreamOutputStream() override;

  static KestroFStreamOutputStream *create(std::FILE *handle, MemoryManager &manager,
                                           size_type bufferSize = eDefaultBufferSize);

  std::FILE *getHandle() const noexcept { return m_handle; }

  class KestroFStreamOutputStreamWriteException : public KestroOutputStreamException {
  public:
    /// "Error writing file: ." and the system error code.
    KestroFStreamOutputStreamWriteException(int errorCode, MemoryManager &manager,
                                            const Locator *locator = nullptr);
    KestroFStreamOutputStreamWriteException(const KestroFStreamOutputStreamWriteException &other);
    ~KestroFStreamOutputStreamWriteException() override;

    const KestroDOMChar *getType() const override;
    int getErrorCode() const noexcept { return m_errorCode; }

    /// "KestroFSOutputStreamWriteException".
    static const KestroDOMChar m_type[];

  private:
    const int m_errorCode;
  };

protected:
  void writeData(const char *bytes, size_type count) override;
  /// Flushes the FILE* and throws when that fails.
  void doFlush() override;

private:
  std::FILE *const m_handle;
};

} // namespace kestro
