// The character sink that problem reports are written to.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

/// The part of a print writer that problem listeners use: text, and text ending a
/// line. The listener classes see only this so that the formatting of reports does not
/// depend on the output streams; the print writers of the serializer layer provide the
/// same three operations.
class ProblemListenerWriter {
public:
  virtual ~ProblemListenerWriter();

  virtual void print(const KestroDOMString &text) = 0;
  /// Writes `text`, then ends the line.
  virtual void println(const KestroDOMString &text) = 0;
  virtual void println() = 0;

protected:
  ProblemListenerWriter() = default;
  ProblemListenerWriter(const ProblemListenerWriter &) = default;
  ProblemListenerWriter &operator=(const ProblemListenerWriter &) = default;
};

} // namespace kestro
