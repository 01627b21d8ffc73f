// The abstract character sink that serializers write to.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/util/XMemory.hpp"

#include <cstddef>

namespace kestro {

class KestroOutputStream;

/// A sink for UTF-16 text and for bytes that are already encoded. Serializers write
/// markup through it; the usual writer hands everything to a KestroOutputStream,
/// which encodes and buffers it. A writer does not own the stream it writes to unless
/// the concrete class says so.
///
/// Errors are exceptions: a failing device, a character the output encoding cannot
/// represent and a short write all throw (members of the XSLException family).
class Writer : public tovra::XMemory {
public:
  using size_type = std::size_t;

  /// As a length: up to the terminator (or, for a string, up to its end).
  static constexpr size_type npos = ~size_type(0);

  virtual ~Writer();

  virtual void close() = 0;
  virtual void flush() = 0;

  /// The stream the writer hands its output to, or null for writers that have none.
  virtual KestroOutputStream *getStream();
  virtual const KestroOutputStream *getStream() const;

  /// `length` units of `text` from `start`, clamped to the string.
  virtual void write(const KestroDOMString &text, size_type start = 0, size_type length = npos);
  virtual void write(KestroDOMChar unit) = 0;
  /// `length` units from `units + start`; npos means up to the terminator.
  virtual void write(const KestroDOMChar *units, size_type start, size_type length) = 0;
  /// Encoded bytes, passed to the device as they are; npos means up to the terminator.
  virtual void write(const char *bytes, size_type start, size_type length) = 0;

protected:
  Writer() = default;

  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;
};

} // namespace kestro
