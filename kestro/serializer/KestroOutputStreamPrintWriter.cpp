/*
 * Passes text and raw bytes to one borrowed output stream while keeping them in the order they
 * were written. Unit writes go into the stream's buffer and set a flag; a byte write looks at that
 * flag and first pushes the buffered units out, because the stream sends bytes straight to the
 * device.
 */
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"

#include "kestro/serializer/KestroOutputStream.hpp"

#include <cstring>

namespace kestro {

KestroOutputStreamPrintWriter::KestroOutputStreamPrintWriter(KestroOutputStream &stream,
                                                             bool autoFlush)
    : PrintWriter(autoFlush, stream.getMemoryManager()), m_outputStream(stream) {}

KestroOutputStreamPrintWriter::~KestroOutputStreamPrintWriter() = default;

KestroOutputStreamPrintWriter *KestroOutputStreamPrintWriter::create(KestroOutputStream &stream,
                                                                     bool autoFlush) {
  return new (&stream.getMemoryManager()) KestroOutputStreamPrintWriter(stream, autoFlush);
}

// No error state is kept here; a failing stream throws out of the write, flush or close that met
// the failure.
bool KestroOutputStreamPrintWriter::checkError() const { return false; }

void KestroOutputStreamPrintWriter::close() {
  m_unitsWritten = false;
  m_outputStream.close();
}

void KestroOutputStreamPrintWriter::flush() {
  m_unitsWritten = false;
  m_outputStream.flush();
}

KestroOutputStream *KestroOutputStreamPrintWriter::getStream() { return &m_outputStream; }

const KestroOutputStream *KestroOutputStreamPrintWriter::getStream() const {
  return &m_outputStream;
}

// Declared here only because the other write overloads hide the base's; the clamping is
// the base's own.
void KestroOutputStreamPrintWriter::write(const KestroDOMString &text, size_type start,
                                          size_type length) {
  Writer::write(text, start, length);
}

void KestroOutputStreamPrintWriter::write(KestroDOMChar unit) {
  m_outputStream.write(unit);
  m_unitsWritten = true;
}

void KestroOutputStreamPrintWriter::write(const KestroDOMChar *units, size_type start,
                                          size_type length) {
  if (units == nullptr) {
    return;
  }
  // The offset is not checked, so it must lie within the text. The terminator is sought from
  // there: u"abcdef" with start 2 and npos gives length 4.
  units += start;
  if (length == npos) {
    length = KestroDOMString::length(units);
  }
  if (length != 0) {
    m_outputStream.write(units, length);
    m_unitsWritten = true;
  }
}

void KestroOutputStreamPrintWriter::write(const char *bytes, size_type start, size_type length) {
  if (bytes == nullptr) {
    return;
  }
  bytes += start;
  if (length == npos) {
    length = std::strlen(bytes);
  }
  if (length == 0) {
    return;
  }
  // Reached only when there are bytes to write, so an empty write leaves a buffered high surrogate
  // waiting for its low half.
  flushUnitsBeforeBytes();
  m_outputStream.write(bytes, length);
}

void KestroOutputStreamPrintWriter::println() {
  write(s_newlineString, 0, s_newlineStringLength);
  // Flushes without consulting autoFlush.
  flush();
}

void KestroOutputStreamPrintWriter::flushUnitsBeforeBytes() {
  if (m_unitsWritten) {
    m_unitsWritten = false;
    // Every unit, a waiting high surrogate included: bytes must not overtake the text
    // written before them.
    m_outputStream.flushAllUnits();
  }
}

} // namespace kestro
