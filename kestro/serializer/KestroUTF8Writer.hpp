// The XML serializers' buffering writer for UTF-8 output.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/KestroXMLWriterBase.hpp"
#include "kestro/serializer/Writer.hpp"

#include <cstddef>

namespace kestro {

/// Encodes UTF-16 into UTF-8 itself and hands the bytes (512 at a time) to the Writer,
/// whose stream must be set to UTF-8 (the serializer factory sees to that). Surrogate
/// pairs become four-byte sequences; a lone surrogate is refused. Every character can be
/// written. Same operations as KestroUTF16Writer.
///
/// Throws tovra::SAXException with the catalogue's messages: a lone surrogate ("Invalid
/// UTF-16 surrogate pair detected"), a code point above 0x10FFFF ("is an invalid Unicode
/// scalar value").
class KestroUTF8Writer : public KestroXMLWriterBase<char> {
public:
  KestroUTF8Writer(Writer &writer, MemoryManager &manager);
  ~KestroUTF8Writer() = default;

  void outputNewline() { write(getNewlineString(), getNewlineStringLength()); }

  /// ASCII goes out as itself, a unit of output per unit: the serializer may copy plain
  /// ASCII text and names straight into the buffer.
  static constexpr bool s_copiesASCII = true;
  using KestroXMLWriterBase::appendASCIIName;
  using KestroXMLWriterBase::appendPlainASCII;
  using KestroXMLWriterBase::newlineIsLineFeed;
  using KestroXMLWriterBase::StopTable;

  /// One unit of markup; must not be a surrogate.
  void write(KestroDOMChar unit) {
    if (unit < 0x80) {
      append(static_cast<char>(unit));
      return;
    }
    writeCodePoint(unit);
  }
  /// ASCII markup (bytes below 0x80).
  void write(const char *ascii, size_type length) { append(ascii, length); }
  /// Units whose surrogates are paired; a lone surrogate throws.
  void write(const KestroDOMChar *units, size_type length) {
    // Most runs are a few ASCII units that fit the buffer: narrowed here, with nothing
    // committed until the whole run is known to be ASCII.
    char *out = reserve(1);
    if (length <= static_cast<size_type>(bufferLimit() - out)) {
      const KestroDOMChar *const end = units + length;
      const KestroDOMChar *unit = units;
      while (unit != end && *unit < 0x80) {
        *out++ = static_cast<char>(*unit++);
      }
      if (unit == end) {
        commit(out);
        return;
      }
    }
    writeEncoded(units, length);
  }
  void write(const KestroDOMString &text) { write(text.c_str(), text.length()); }

  /// A code point; a surrogate code point or one above 0x10FFFF throws.
  void writeCodePoint(unsigned int codePoint);
  void writeContent(const KestroDOMChar *units, size_type length) { write(units, length); }
  void writeStrict(const KestroDOMChar *units, size_type length) { write(units, length); }

  bool canWrite(unsigned int) const noexcept { return true; }

private:
  /// write() for a run that holds more than ASCII or does not fit the buffer.
  void writeEncoded(const KestroDOMChar *units, size_type length);
};

} // namespace kestro
