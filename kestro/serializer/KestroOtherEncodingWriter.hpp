// The XML serializers' buffering writer for encodings other than UTF-8 and UTF-16.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/KestroEncodingPropertyCache.hpp"
#include "kestro/serializer/KestroXMLWriterBase.hpp"
#include "kestro/serializer/Writer.hpp"

#include <cstddef>

namespace kestro {

/// Buffers UTF-16 units (512 at a time) for a Writer whose stream transcodes them.
/// Which characters the encoding represents is answered by the stream's transcoder
/// (remembered in a property cache). writeContent writes a character the encoding cannot
/// represent as a character reference; writeStrict, for the places where a reference is
/// not legal (names, comments, processing instructions), throws
/// KestroTranscodingServices::UnrepresentableCharacterException for it. Nothing is ever
/// replaced by '?'. Same operations as KestroUTF16Writer.
///
/// The Writer must have a stream, set to the output encoding before the writer is made
/// (the serializer factory makes this writer only then).
class KestroOtherEncodingWriter : public KestroXMLWriterBase<KestroDOMChar> {
public:
  KestroOtherEncodingWriter(Writer &writer, MemoryManager &manager);
  ~KestroOtherEncodingWriter();

  void outputNewline() { write(getNewlineString(), getNewlineStringLength()); }

  /// Whether a character can be written is the encoding's to say, even for ASCII: text
  /// and names take the checked path.
  static constexpr bool s_copiesASCII = false;

  /// One unit of markup, written as it is (markup is ASCII, which every encoding here
  /// represents).
  void write(KestroDOMChar unit) { append(unit); }
  void write(const char *ascii, size_type length) { appendAscii(ascii, length); }
  /// Units as they are; the stream rejects what the encoding cannot represent.
  void write(const KestroDOMChar *units, size_type length) { append(units, length); }
  void write(const KestroDOMString &text) { write(text.c_str(), text.length()); }

  /// As itself when the encoding represents it, else as a character reference.
  void writeCodePoint(unsigned int codePoint);
  /// Content: pairs joined; unrepresentable characters as character references; a lone
  /// surrogate throws tovra::SAXException.
  void writeContent(const KestroDOMChar *units, size_type length);
  /// Names, comments, PIs: an unrepresentable character throws.
  void writeStrict(const KestroDOMChar *units, size_type length);

  bool canWrite(unsigned int codePoint) const { return m_cache.canEncodeCharacter(codePoint); }

private:
  template <bool Strict> void writeChecked(const KestroDOMChar *units, size_type length);

  KestroEncodingPropertyCache m_cache;
  KestroDOMString m_encoding;
};

} // namespace kestro
