/*
 * Writes report text to a standard output stream after converting it to the local code page, using
 * one member byte buffer for successive calls.
 */
#include "kestro/foundation/ProblemListenerStreamWriter.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"

#include <ostream>

namespace kestro {

ProblemListenerStreamWriter::ProblemListenerStreamWriter(std::ostream &stream,
                                                         MemoryManager &manager)
    : m_stream(stream), m_bytes(manager) {}

ProblemListenerStreamWriter::~ProblemListenerStreamWriter() = default;

void ProblemListenerStreamWriter::print(const KestroDOMString &text) {
  m_bytes.clear();
  TranscodeToLocalCodePage(text, m_bytes, false, '?');
  if (!m_bytes.empty()) {
    m_stream.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
  }
}

void ProblemListenerStreamWriter::println(const KestroDOMString &text) {
  print(text);
  println();
}

void ProblemListenerStreamWriter::println() {
  m_stream.put('\n');
  // Flushing here and not in print means a line assembled from several print calls is flushed
  // once, when it is complete.
  m_stream.flush();
}

} // namespace kestro
