/*
 * Serves the process's standard input as parser input: makeStream hands out a stream whose reads
 * go straight to descriptor 0. A stream holds nothing but its count of bytes read, so two streams
 * made at once compete for the same input.
 */
#include "tovra/framework/StdInInputSource.hpp"

#include "tovra/framework/BinInputStream.hpp"
#include "tovra/util/XMLException.hpp"

#include <cerrno>
#include <unistd.h>

namespace tovra {

namespace {
// Standard input belongs to the process: read it, never close it.
class StdInStream : public BinInputStream {
public:
  XMLFilePos curPos() const override { return fPos; }
  XMLSize_t readBytes(XMLByte *const toFill, const XMLSize_t maxToRead) override {
    for (;;) {
      const ssize_t n = ::read(0, toFill, maxToRead);
      if (n >= 0) {
        fPos += static_cast<XMLFilePos>(n);
        return static_cast<XMLSize_t>(n);
      }
      // A signal that arrives before any data makes read fail with EINTR, so the loop tries again.
      if (errno != EINTR) {
        throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotReadFromFile,
                          "could not read from standard input");
      }
    }
  }

private:
  XMLFilePos fPos = 0;
};
} // namespace

StdInInputSource::StdInInputSource(MemoryManager *const manager) : InputSource("stdin", manager) {}

StdInInputSource::~StdInInputSource() = default;

BinInputStream *StdInInputSource::makeStream() const {
  return new (getMemoryManager()) StdInStream();
}

} // namespace tovra
