/*
 * Supplies the defaults of the sink: no stream, and a string write that clamps its range before
 * using the pointer form.
 */
#include "kestro/serializer/Writer.hpp"

namespace kestro {

Writer::~Writer() = default;

KestroOutputStream *Writer::getStream() { return nullptr; }

const KestroOutputStream *Writer::getStream() const { return nullptr; }

void Writer::write(const KestroDOMString &text, size_type start, size_type length) {
  const size_type size = text.length();
  // This test must precede the subtraction, which is unsigned and would wrap. With size 5 and
  // start 3, npos is cut to 2.
  if (start >= size) {
    return;
  }
  const size_type available = size - start;
  write(text.c_str(), start, length > available ? available : length);
}

} // namespace kestro
