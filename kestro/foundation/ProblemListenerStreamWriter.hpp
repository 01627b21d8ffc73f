// Problem reports written to a standard library byte stream.
#pragma once

#include "kestro/foundation/ProblemListenerWriter.hpp"

#include <iosfwd>

namespace kestro {

/// Writes reports to a byte stream (typically the standard error stream) in the local
/// code page, ending lines with "\n". A character the code page cannot represent is
/// written as '?': a diagnostic is never lost because of its own text. The stream is
/// borrowed; each line is flushed so reports interleave correctly with other output.
class ProblemListenerStreamWriter : public ProblemListenerWriter {
public:
  ProblemListenerStreamWriter(std::ostream &stream, MemoryManager &manager);
  ~ProblemListenerStreamWriter() override;

  void print(const KestroDOMString &text) override;
  void println(const KestroDOMString &text) override;
  void println() override;

  std::ostream &getStream() const noexcept { return m_stream; }

private:
  std::ostream &m_stream;
  KestroDOMString::CharVectorType m_bytes;
};

} // namespace kestro
