// An output stream to a standard library byte stream.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

#include <iosfwd>

namespace kestro {

/// Writes to a borrowed std::ostream. The standard output and error streams end lines
/// with "\n", any other stream with "\r\n"; the error stream is unbuffered here.
/// A stream whose state shows failure after a write or a flush throws.
class KestroStdOutputStream : public KestroOutputStream {
public:
  enum { eDefaultBufferSize = 512, eUnbufferedSize = 1 };

  KestroStdOutputStream(std::ostream &stream, MemoryManager &manager);
  ~KestroStdOutputStream() override;

  static KestroStdOutputStream *create(std::ostream &stream, MemoryManager &manager);

  const KestroDOMChar *getNewlineString() const override;
  std::ostream &getOutputStream() const noexcept { return m_outputStream; }

  class KestroStdOutputStreamWriteException : public KestroOutputStreamException {
  public:
    /// "Error writing to standard stream." and the system error code.
    KestroStdOutputStreamWriteException(int errorCode, MemoryManager &manager,
                                        const Locator *locator = nullptr);
    KestroStdOutputStreamWriteException(const KestroStdOutputStreamWriteException &other);
    ~KestroStdOutputStreamWriteException() override;

    const KestroDOMChar *getType() const override;
    int getErrorCode() const noexcept { return m_errorCode; }

    /// "KestroStdOutputStreamWriteException".
    static const KestroDOMChar m_type[];

  private:
    const int m_errorCode;
  };

  /// "\n".
  static const KestroDOMChar s_stdNewlineString[];

protected:
  void writeData(const char *bytes, size_type count) override;
  void doFlush() override;

private:
  std::ostream &m_outputStream;
  const bool m_isStandardStream;
};

} // namespace kestro
