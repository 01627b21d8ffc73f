/*
 * Opens a local file and hands out its bytes in order. A failed open does not throw: the
 * descriptor is -1, and getSize and readBytes then return 0. readBytes serves small requests from
 * a buffer and can pass large ones straight to readFile. fPos counts only bytes handed out, so it
 * can lag behind the file offset.
 */
#include "tovra/framework/BinFileInputStream.hpp"

#include "tovra/internal/XmlText.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tovra {

namespace {
int openForReading(const char *path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return -1;
  }
  // A directory opens but cannot be read as a document.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}
} // namespace

// The UTF-8 temporary lives until openForReading has returned, so the pointer from c_str() stays
// valid during the open.
BinFileInputStream::BinFileInputStream(const XMLCh *const fileName, MemoryManager *const manager)
    : fFd(openForReading(detail::toUtf8(fileName).c_str())),
      fManager(manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager) {}

BinFileInputStream::BinFileInputStream(const char *const fileName, MemoryManager *const manager)
    : fFd(openForReading(fileName)),
      fManager(manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager) {}

BinFileInputStream::~BinFileInputStream() {
  if (fBuffer != nullptr) {
    fManager->deallocate(fBuffer);
  }
  if (fFd >= 0) {
    ::close(fFd);
  }
}

XMLFilePos BinFileInputStream::getSize() const {
  struct stat st {};
  if (fFd < 0 || ::fstat(fFd, &st) != 0) {
    return 0;
  }
  return static_cast<XMLFilePos>(st.st_size);
}

namespace {
// Large enough that a 20 MB document takes a few hundred reads, small enough to stay in
// the cache while it is copied out.
constexpr XMLSize_t s_bufferSize = 64 * 1024;
} // namespace

XMLSize_t BinFileInputStream::readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) {
  if (fFd < 0 || maxToRead == 0) {
    return 0;
  }
  if (fBufferNext == fBufferEnd) {
    // With the buffer used up, a request of 65536 bytes or more goes around it and saves a copy.
    if (maxToRead >= s_bufferSize) {
      const XMLSize_t n = readFile(toFill, maxToRead);
      fPos += static_cast<XMLFilePos>(n);
      return n;
    }
    if (fBuffer == nullptr) {
      fBuffer = static_cast<XMLByte *>(fManager->allocate(s_bufferSize));
    }
    // Both marks go to 0 before the read: if readFile throws, they still match and no old bytes
    // are offered.
    fBufferNext = 0;
    fBufferEnd = 0;
    fBufferEnd = readFile(fBuffer, s_bufferSize);
  }
  const XMLSize_t available = fBufferEnd - fBufferNext;
  // A request may be cut short: with 100 bytes left in the buffer, asking for 4096 returns 100,
  // and the next call refills it.
  const XMLSize_t n = maxToRead < available ? maxToRead : available;
  if (n != 0) {
    std::memcpy(toFill, fBuffer + fBufferNext, n);
  }
  fBufferNext += n;
  fPos += static_cast<XMLFilePos>(n);
  return n;
}

XMLSize_t BinFileInputStream::readFile(XMLByte *const toFill, const XMLSize_t maxToRead) {
  for (;;) {
    const ssize_t n = ::read(fFd, toFill, maxToRead);
    if (n >= 0) {
      return static_cast<XMLSize_t>(n);
    }
    if (errno != EINTR) {
      const std::string msg = std::string("could not read from file: ") + std::strerror(errno);
      throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotReadFromFile, msg.c_str());
    }
  }
}

} // namespace tovra
