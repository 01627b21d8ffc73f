/*
 * Sends the bytes encoded by the base stream to a borrowed std::ostream and turns that stream's
 * failure state into exceptions. The address of the stream, compared once at construction, decides
 * both the buffer size and the newline. Each write or flush clears errno, calls the stream and
 * then tests its state, so the exception can carry the system's code.
 */
#include "kestro/serializer/KestroStdOutputStream.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"

#include <cerrno>
#include <iostream>

namespace kestro {

namespace {

// Compares identity, so another ostream sharing the buffer of std::cerr is not recognised.
// std::clog is left out on purpose: it gets the 512-unit buffer but still ends lines with "\n".
bool isErrorStream(const std::ostream &stream) { return &stream == &std::cerr; }

// std::clog writes to the standard error stream too.
bool isStandardStream(const std::ostream &stream) {
  return &stream == &std::cout || &stream == &std::cerr || &stream == &std::clog;
}

KestroDOMString stdMessage(int errorCode, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, KestroMessages::ErrorWritingStandardStream);
  KestroDOMString result(manager);
  return KestroOutputStream::formatMessage(message, errorCode, result);
}

} // namespace

const KestroDOMChar KestroStdOutputStream::s_stdNewlineString[] = u"\n";

const KestroDOMChar KestroStdOutputStream::KestroStdOutputStreamWriteException::m_type[] =
    u"KestroStdOutputStreamWriteException";

// The base is constructed before the members, so the buffer size is worked out from the parameter
// and not from m_outputStream.
KestroStdOutputStream::KestroStdOutputStream(std::ostream &stream, MemoryManager &manager)
    : KestroOutputStream(manager, isErrorStream(stream) ? size_type(eUnbufferedSize)
                                                        : size_type(eDefaultBufferSize)),
      m_outputStream(stream), m_isStandardStream(isStandardStream(stream)) {}

KestroStdOutputStream::~KestroStdOutputStream() = default;

KestroStdOutputStream *KestroStdOutputStream::create(std::ostream &stream, MemoryManager &manager) {
  return new (&manager) KestroStdOutputStream(stream, manager);
}

const KestroDOMChar *KestroStdOutputStream::getNewlineString() const {
  return m_isStandardStream ? s_stdNewlineString : KestroOutputStream::getNewlineString();
}

void KestroStdOutputStream::writeData(const char *bytes, size_type count) {
  // Without the reset, a failure that sets no errno would report a code left by some earlier call;
  // with it, such a failure reports 0.
  errno = 0;
  m_outputStream.write(bytes, static_cast<std::streamsize>(count));
  // True for failbit or badbit. The state is sticky, so a stream that had already failed throws
  // here too, until its owner clears it.
  if (!m_outputStream) {
    throw KestroStdOutputStreamWriteException(errno, getMemoryManager());
  }
}

void KestroStdOutputStream::doFlush() {
  errno = 0;
  m_outputStream.flush();
  if (!m_outputStream) {
    throw KestroStdOutputStreamWriteException(errno, getMemoryManager());
  }
}

KestroStdOutputStream::KestroStdOutputStreamWriteException::KestroStdOutputStreamWriteException(
    int errorCode, MemoryManager &manager, const Locator *locator)
    : KestroOutputStreamException(stdMessage(errorCode, manager), manager, locator),
      m_errorCode(errorCode) {}

KestroStdOutputStream::KestroStdOutputStreamWriteException::KestroStdOutputStreamWriteException(
    const KestroStdOutputStreamWriteException &other) = default;

KestroStdOutputStream::KestroStdOutputStreamWriteException::~KestroStdOutputStreamWriteException() =
    default;

const KestroDOMChar *KestroStdOutputStream::KestroStdOutputStreamWriteException::getType() const {
  return m_type;
}

} // namespace kestro
