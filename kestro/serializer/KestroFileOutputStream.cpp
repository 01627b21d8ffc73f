/*
 * Writes encoded bytes to a file through a POSIX descriptor that the stream owns. writeData
 * gathers small pieces in m_pending, writePending empties that block, and writeAll repeats
 * writeSome until the system has taken everything. A descriptor of -1 marks the stream as closed:
 * writing then throws, while flushing, closing again and destruction do nothing with it. Failures
 * surface as exceptions holding the errno value, except in the destructor, which swallows them.
 */
#include "kestro/serializer/KestroFileOutputStream.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace kestro {

namespace {

// Loads the text for the code with the file name filled in, then lets formatMessage combine it
// with the system error.
KestroDOMString fileMessage(KestroMessages::Codes code, const KestroDOMString &fileName,
                            int errorCode, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, code, fileName);
  KestroDOMString result(manager);
  return KestroOutputStream::formatMessage(message, errorCode, result);
}

// On this system the wide-character name and the local-code-page name are the same bytes
// (the local code page is UTF-8), so there is one attempt; a name that does not convert
// (a lone surrogate) is refused rather than opened under a substituted name.
int openForWriting(const KestroDOMString &fileName, int &errorCode) {
  CharVectorType bytes(fileName.getMemoryManager());
  if (!TranscodeToLocalCodePage(fileName, bytes, true)) {
    errorCode = EILSEQ;
    return -1;
  }
  int descriptor = -1;
  do {
    // Truncates an existing file at once, so its old content is lost even if nothing is written
    // later. O_CLOEXEC keeps the descriptor out of programs started by exec, and the process umask
    // reduces the 0666 mode.
    descriptor = ::open(bytes.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  // errno is read only after a failure, because a successful call does not reset it.
  errorCode = descriptor < 0 ? errno : 0;
  return descriptor;
}

} // namespace

const KestroDOMChar KestroFileOutputStream::KestroFileOutputStreamOpenException::m_type[] =
    u"KestroFileOutputStreamOpenException";
const KestroDOMChar KestroFileOutputStream::KestroFileOutputStreamWriteException::m_type[] =
    u"KestroFileOutputStreamWriteException";

KestroFileOutputStream::KestroFileOutputStream(const KestroDOMString &fileName,
                                               MemoryManager &manager, size_type bufferSize)
    : KestroOutputStream(manager, bufferSize), m_fileName(fileName, manager), m_pending(manager) {
  int errorCode = 0;
  m_descriptor = openForWriting(m_fileName, errorCode);
  if (m_descriptor < 0) {
    // The destructor does not run when a constructor throws, which is harmless here as no
    // descriptor was obtained.
    throw KestroFileOutputStreamOpenException(m_fileName, errorCode, manager);
  }
}

// Calls made from here reach this class's own writeSome, not an override, because the derived part
// is already destroyed.
KestroFileOutputStream::~KestroFileOutputStream() {
  if (m_descriptor < 0) {
    return;
  }
  try {
    writePending();
  } catch (...) {
    // Nothing can report it here; close() is the checked way to finish a file.
  }
  ::close(m_descriptor);
}

KestroFileOutputStream *KestroFileOutputStream::create(const KestroDOMString &fileName,
                                                       MemoryManager &manager,
                                                       size_type bufferSize) {
  return new (&manager) KestroFileOutputStream(fileName, manager, bufferSize);
}

ssize_t KestroFileOutputStream::writeSome(int descriptor, const char *bytes, size_type count) {
  // The result is an ssize_t, so a larger request could not report its count; writeAll simply
  // comes back for the remainder.
  if (count > static_cast<size_type>(SSIZE_MAX)) {
    count = static_cast<size_type>(SSIZE_MAX);
  }
  return ::write(descriptor, bytes, count);
}

void KestroFileOutputStream::writeData(const char *bytes, size_type count) {
  if (m_descriptor < 0) {
    throw KestroFileOutputStreamWriteException(m_fileName, EBADF, getMemoryManager());
  }
  // Bytes that still fit are only stored, and a block that becomes exactly full is written at
  // once, so the block never grows past eByteBlockSize.
  if (m_pending.size() + count <= eByteBlockSize) {
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    if (m_pending.size() == eByteBlockSize) {
      writePending();
    }
    return;
  }
  // The older bytes must go first or the file would be out of order. With 10000 pending and 8000
  // arriving, the sum 18000 exceeds 16384, so the 10000 are written and the 8000 become the new
  // block.
  writePending();
  // A piece of at least a full block goes straight to the system, which saves a copy.
  if (count >= eByteBlockSize) {
    writeAll(bytes, count);
  } else {
    m_pending.insert(m_pending.end(), bytes, bytes + count);
  }
}

void KestroFileOutputStream::writePending() {
  if (m_pending.empty()) {
    return;
  }
  // Emptied even when the write fails, so the same bytes are not reported twice.
  struct Clear {
    TranscodeVectorType &pending;
    ~Clear() { pending.clear(); }
  } clear{m_pending};
  writeAll(m_pending.data(), m_pending.size());
}

void KestroFileOutputStream::writeAll(const char *bytes, size_type count) {
  while (count != 0) {
    const ssize_t written = writeSome(m_descriptor, bytes, count);
    if (written < 0) {
      // A signal interrupted the call before any byte was taken, so the same range is tried again.
      if (errno == EINTR) {
        continue;
      }
      throw KestroFileOutputStreamWriteException(m_fileName, errno, getMemoryManager());
    }
    if (written == 0) {
      // No progress and no error code: the device will not take the bytes.
      throw KestroFileOutputStreamWriteException(m_fileName, EIO, getMemoryManager());
    }
    bytes += written;
    count -= static_cast<size_type>(written);
  }
}

// Hands the block to the system but requests no sync to the device, and a closed stream is
// silently accepted.
void KestroFileOutputStream::doFlush() {
  if (m_descriptor >= 0) {
    writePending();
  }
}

void KestroFileOutputStream::doClose() {
  if (m_descriptor < 0) {
    return;
  }
  try {
    writePending();
  } catch (...) {
    ::close(m_descriptor);
    // Marks the stream closed before rethrowing, so neither the destructor nor a second close
    // touches a descriptor number the system may have reused.
    m_descriptor = -1;
    throw;
  }
  const int descriptor = m_descriptor;
  // Cleared before the close call so that the state is already right if the check below throws.
  m_descriptor = -1;
  // A failing close can be the first report of a failed write (network file systems);
  // the descriptor is gone either way, so it is not closed again.
  if (::close(descriptor) != 0 && errno != EINTR) {
    throw KestroFileOutputStreamWriteException(m_fileName, errno, getMemoryManager());
  }
}

KestroFileOutputStream::KestroFileOutputStreamOpenException::KestroFileOutputStreamOpenException(
    const KestroDOMString &fileName, int errorCode, MemoryManager &manager, const Locator *locator)
    : KestroOutputStreamException(
          fileMessage(KestroMessages::ErrorOpeningFile_1Param, fileName, errorCode, manager),
          manager, locator),
      m_errorCode(errorCode) {}

KestroFileOutputStream::KestroFileOutputStreamOpenException::KestroFileOutputStreamOpenException(
    const KestroFileOutputStreamOpenException &other) = default;

KestroFileOutputStream::KestroFileOutputStreamOpenException::
    ~KestroFileOutputStreamOpenException() = default;

const KestroDOMChar *KestroFileOutputStream::KestroFileOutputStreamOpenException::getType() const {
  return m_type;
}

// The same message scheme as the open exception, with the writing text in place of the opening
// one.
KestroFileOutputStream::KestroFileOutputStreamWriteException::KestroFileOutputStreamWriteException(
    const KestroDOMString &fileName, int errorCode, MemoryManager &manager, const Locator *locator)
    : KestroOutputStreamException(
          fileMessage(KestroMessages::ErrorWritingFile_1Param, fileName, errorCode, manager),
          manager, locator),
      m_errorCode(errorCode) {}

KestroFileOutputStream::KestroFileOutputStreamWriteException::KestroFileOutputStreamWriteException(
    const KestroFileOutputStreamWriteException &other) = default;

KestroFileOutputStream::KestroFileOutputStreamWriteException::
    ~KestroFileOutputStreamWriteException() = default;

const KestroDOMChar *KestroFileOutputStream::KestroFileOutputStreamWriteException::getType() const {
  return m_type;
}

} // namespace kestro
