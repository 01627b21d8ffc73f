// An output stream that holds a transform's result bytes until the transform has succeeded.
#pragma once

#include "kestro/serializer/KestroOutputStream.hpp"

#include <cerrno>
#include <cstddef>
#include <string>
#include <unistd.h>

namespace kestro::cli {

/// Keeps the encoded result away from its destination until the transform has succeeded:
/// either in memory (for standard output, which cannot take back what it was given) or in
/// a file the program renames over the target afterwards (so the bytes go to the file as
/// they are made, and a large result is never held whole in memory). A failed write to
/// the file is remembered, not thrown: the transform runs on, writing nothing more, and
/// the program reports the write as the reason. Lines end in "\n", as on a terminal or in
/// a Unix file.
class TransformResultStream : public KestroOutputStream {
public:
  /// Collects the result in memory.
  explicit TransformResultStream(MemoryManager &manager) : KestroOutputStream(manager) {}
  /// Writes the result to the open file `fd` (which the caller closes); -1 collects it in
  /// memory.
  TransformResultStream(MemoryManager &manager, int fd)
      : KestroOutputStream(manager), m_fd(fd) {}

  /// The bytes collected in memory; when writing to a file, those not yet written.
  std::string &bytes() { return m_bytes; }
  /// 0 while every write to the file worked, else the error number of the first failure.
  int writeError() const { return m_writeError; }
  const KestroDOMChar *getNewlineString() const override { return u"\n"; }

protected:
  void writeData(const char *bytes, size_type count) override {
    m_bytes.append(bytes, count);
    if (m_fd >= 0 && m_bytes.size() >= s_fileBlock) {
      writePending();
    }
  }
  void doFlush() override {
    if (m_fd >= 0) {
      writePending();
    }
  }

private:
  /// Bytes gathered before a write to the file: the stream hands over small pieces.
  static constexpr std::size_t s_fileBlock = std::size_t(1) << 18;

  void writePending() {
    const char *bytes = m_bytes.data();
    std::size_t count = m_bytes.size();
    while (count > 0 && m_writeError == 0) {
      const ssize_t written = ::write(m_fd, bytes, count);
      if (written <= 0) {
        if (written == 0 || errno != EINTR) {
          m_writeError = written == 0 ? EIO : errno;
        }
        continue;
      }
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
    m_bytes.clear();
  }

  std::string m_bytes;
  const int m_fd = -1;
  int m_writeError = 0;
};

} // namespace kestro::cli
