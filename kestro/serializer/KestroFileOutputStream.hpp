// An output stream to a file.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

#include <sys/types.h>

namespace kestro {

/// Writes to a file it creates (replacing any existing file) and owns. Encoded bytes are
/// collected into blocks of eByteBlockSize before they go to the system, so that writers
/// handing over small pieces do not cost a system call each; flush() writes the block.
/// The unit buffer is not flushed on destruction; bytes already encoded are still written
/// then, as a C stream would, but errors at that point cannot be reported: call close()
/// to have the last write and the close itself checked. A write the system takes only in
/// part is continued until every byte is written or the system reports an error.
class KestroFileOutputStream : public KestroOutputStream {
public:
  enum { eDefaultBufferSize = 8192, eByteBlockSize = 16384 };

  /// Throws KestroFileOutputStreamOpenException when the file cannot be created.
  KestroFileOutputStream(const KestroDOMString &fileName, MemoryManager &manager,
                         size_type bufferSize = eDefaultBufferSize);
  ~KestroFileOutputStream() override;

  static KestroFileOutputStream *create(const KestroDOMString &fileName, MemoryManager &manager,
                                        size_type bufferSize = eDefaultBufferSize);

  const KestroDOMString &getFileName() const noexcept { return m_fileName; }

  class KestroFileOutputStreamOpenException : public KestroOutputStreamException {
  public:
    /// "Error opening file: <name>." and the system error code.
    KestroFileOutputStreamOpenException(const KestroDOMString &fileName, int errorCode,
                                        MemoryManager &manager, const Locator *locator = nullptr);
    KestroFileOutputStreamOpenException(const KestroFileOutputStreamOpenException &other);
    ~KestroFileOutputStreamOpenException() override;

    const KestroDOMChar *getType() const override;
    int getErrorCode() const noexcept { return m_errorCode; }

    /// "KestroFileOutputStreamOpenException".
    static const KestroDOMChar m_type[];

  private:
    const int m_errorCode;
  };

  class KestroFileOutputStreamWriteException : public KestroOutputStreamException {
  public:
    /// "Error writing file: <name>." and the system error code.
    KestroFileOutputStreamWriteException(const KestroDOMString &fileName, int errorCode,
                                         MemoryManager &manager, const Locator *locator = nullptr);
    KestroFileOutputStreamWriteException(const KestroFileOutputStreamWriteException &other);
    ~KestroFileOutputStreamWriteException() override;

    const KestroDOMChar *getType() const override;
    int getErrorCode() const noexcept { return m_errorCode; }

    /// "KestroFileOutputStreamWriteException".
    static const KestroDOMChar m_type[];

  private:
    const int m_errorCode;
  };

protected:
  void writeData(const char *bytes, size_type count) override;
  void doFlush() override;
  void doClose() override;

  /// One system write of at most `count` bytes: the count written, or -1 with errno set.
  /// A seam for tests that need short and failing writes.
  virtual ssize_t writeSome(int descriptor, const char *bytes, size_type count);

private:
  void writeAll(const char *bytes, size_type count);
  void writePending();

  const KestroDOMString m_fileName;
  int m_descriptor = -1;
  TranscodeVectorType m_pending;
};

} // namespace kestro
