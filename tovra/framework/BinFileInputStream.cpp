#include "tovra/framework/BinFileInputStream.hpp"

#include "tovra/internal/XmlText.hpp"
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

BinFileInputStream::BinFileInputStream(const XMLCh *const fileName, MemoryManager *const)
    : fFd(openForReading(detail::toUtf8(fileName).c_str())) {}

BinFileInputStream::BinFileInputStream(const char *const fileName, MemoryManager *const)
    : fFd(openForReading(fileName)) {}

BinFileInputStream::~BinFileInputStream() {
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

XMLSize_t BinFileInputStream::readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) {
  if (fFd < 0) {
    return 0;
  }
  for (;;) {
    const ssize_t n = ::read(fFd, toFill, maxToRead);
    if (n >= 0) {
      fPos += static_cast<XMLFilePos>(n);
      return static_cast<XMLSize_t>(n);
    }
    if (errno != EINTR) {
      const std::string msg = std::string("could not read from file: ") + std::strerror(errno);
      throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotReadFromFile, msg.c_str());
    }
  }
}

} // namespace tovra
