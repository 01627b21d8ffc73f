// The XML serializers' buffering writer for UTF-16 output.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/KestroXMLWriterBase.hpp"
#include "kestro/serializer/Writer.hpp"

#include <cstddef>

namespace kestro {

/// Buffers UTF-16 units (512 at a time) for a Writer whose stream writes UTF-16, or
/// that has no stream at all (the text then stays UTF-16). Surrogate pairs pass through
/// as their two units; a lone surrogate is refused, so the output is always well-formed
/// UTF-16. Every character can be written, so there is never a need for a character
/// reference on the writer's account.
///
/// The three writers (this one, KestroUTF8Writer and KestroOtherEncodingWriter) have the
/// same operations so that the serializer template can take any of them.
///
/// Throws tovra::SAXException with the catalogue's surrogate message for a lone surrogate.
class KestroUTF16Writer : public KestroXMLWriterBase<KestroDOMChar> {
public:
  KestroUTF16Writer(Writer &writer, MemoryManager &manager);
  ~KestroUTF16Writer() = default;

  void outputNewline() { write(getNewlineString(), getNewlineStringLength()); }

  /// ASCII goes out as itself, a unit of output per unit: the serializer may copy plain
  /// ASCII text and names straight into the buffer.
  static constexpr bool s_copiesASCII = true;
  using KestroXMLWriterBase::appendASCIIName;
  using KestroXMLWriterBase::appendPlainASCII;
  using KestroXMLWriterBase::newlineIsLineFeed;
  using KestroXMLWriterBase::StopTable;

  /// One unit of markup; must not be a surrogate.
  void write(KestroDOMChar unit) { append(unit); }
  /// ASCII markup (bytes below 0x80).
  void write(const char *ascii, size_type length) { appendAscii(ascii, length); }
  /// Units whose surrogates are paired; a lone surrogate throws.
  void write(const KestroDOMChar *units, size_type length);
  void write(const KestroDOMString &text) { write(text.c_str(), text.length()); }

  /// A code point (0 to 0x10FFFF, not a surrogate); above 0xFFFF as a pair.
  void writeCodePoint(unsigned int codePoint);
  /// Content where a character reference is legal: every character is written as itself.
  void writeContent(const KestroDOMChar *units, size_type length) { write(units, length); }
  /// Where a reference is not legal (names, comments, PIs): as write().
  void writeStrict(const KestroDOMChar *units, size_type length) { write(units, length); }

  /// Always true: UTF-16 represents every character.
  bool canWrite(unsigned int) const noexcept { return true; }
};

} // namespace kestro
