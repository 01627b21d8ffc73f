// What the XML serializers' three buffering writers have in common.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/Writer.hpp"

#include <cstddef>

namespace kestro {

/// The buffer of UnitType (char for UTF-8 bytes, KestroDOMChar for UTF-16 units) in front
/// of a Writer, the newline sequence and the checks and messages for bad UTF-16.
/// KestroUTF8Writer, KestroUTF16Writer and KestroOtherEncodingWriter derive from it and
/// add the encoding-specific writes; the serializer template calls them, never this class
/// on its own. The Writer and the memory manager are borrowed.
template <class UnitType> class KestroXMLWriterBase {
public:
  using size_type = std::size_t;
  using value_type = UnitType;

  enum { eBufferSize = 512 };

  Writer &getWriter() const noexcept { return m_writer; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  /// The newline sequence: the stream's newline string, or "\r\n" without a stream.
  const KestroDOMChar *getNewlineString() const noexcept { return m_newlineString; }
  size_type getNewlineStringLength() const noexcept { return m_newlineStringLength; }

  /// "&#" + the code point in decimal + ";".
  void writeCharRef(unsigned int codePoint);

  /// Hands the buffered units to the Writer.
  void flushBuffer();
  /// flushBuffer(), then flushes the Writer.
  void flushWriter();

protected:
  KestroXMLWriterBase(Writer &writer, MemoryManager &manager);
  ~KestroXMLWriterBase() = default;

  KestroXMLWriterBase(const KestroXMLWriterBase &) = delete;
  KestroXMLWriterBase &operator=(const KestroXMLWriterBase &) = delete;

  void append(UnitType unit) {
    if (m_bufferEnd == m_buffer + eBufferSize) {
      flushBuffer();
    }
    *m_bufferEnd++ = unit;
  }
  /// Copies whole runs into the buffer, flushing only when it is full.
  void append(const UnitType *units, size_type length) { appendRun(units, length); }
  /// UTF-16 units all below 0x80, each one unit of the output.
  void appendASCIIUnits(const KestroDOMChar *units, size_type length) { appendRun(units, length); }
  /// ASCII bytes, each widened to one unit.
  void appendAscii(const char *ascii, size_type length) { appendRun(ascii, length); }
  /// A code point above 0xFFFF as its surrogate pair (UTF-16 units only).
  void appendPair(unsigned int codePoint) {
    append(static_cast<UnitType>(KestroUTF16::highSurrogate(codePoint)));
    append(static_cast<UnitType>(KestroUTF16::lowSurrogate(codePoint)));
  }

  /// Room for `count` units, flushing first when they do not fit, so that a multi-unit
  /// sequence is handed over whole; the units go from the pointer returned, then commit().
  UnitType *reserve(size_type count) {
    if (static_cast<size_type>(m_buffer + eBufferSize - m_bufferEnd) < count) {
      flushBuffer();
    }
    return m_bufferEnd;
  }
  void commit(UnitType *end) noexcept { m_bufferEnd = end; }
  /// One past the last unit the buffer holds: reserve() and commit() callers may fill up
  /// to here in one go.
  UnitType *bufferLimit() noexcept { return m_buffer + eBufferSize; }

  /// The table appendPlainASCII stops by: true for each ASCII unit the caller must see.
  using StopTable = bool[0x80];

  /// Copies units from the front of a run into the buffer as they are, each one unit of
  /// the output, for as long as they are ASCII and not in `stops`; returns how many it
  /// copied. Text is mostly such units: they go out in one pass, without a run to find
  /// first and hand over after.
  size_type appendPlainASCII(const KestroDOMChar *units, size_type length, const StopTable &stops) {
    size_type done = 0;
    while (done != length) {
      if (m_bufferEnd == m_buffer + eBufferSize) {
        flushBuffer();
      }
      UnitType *const out = m_bufferEnd;
      const KestroDOMChar *const in = units + done;
      const size_type room = static_cast<size_type>(m_buffer + eBufferSize - out);
      const size_type count = length - done < room ? length - done : room;
      size_type i = 0;
      for (; i != count; ++i) {
        const unsigned int unit = in[i];
        if (unit >= 0x80 || stops[unit]) {
          break;
        }
        out[i] = static_cast<UnitType>(unit);
      }
      m_bufferEnd = out + i;
      done += i;
      if (i != count) {
        break;
      }
    }
    return done;
  }

  /// Copies a terminated name into the buffer up to its end or its first unit outside
  /// ASCII, whichever comes first, and returns where it stopped (at the terminator when
  /// the whole name was ASCII).
  const KestroDOMChar *appendASCIIName(const KestroDOMChar *name) {
    for (;;) {
      if (m_bufferEnd == m_buffer + eBufferSize) {
        flushBuffer();
      }
      UnitType *out = m_bufferEnd;
      UnitType *const limit = m_buffer + eBufferSize;
      while (out != limit) {
        const unsigned int unit = *name;
        if (unit == 0 || unit >= 0x80) {
          m_bufferEnd = out;
          return name;
        }
        *out++ = static_cast<UnitType>(unit);
        ++name;
      }
      m_bufferEnd = out;
    }
  }

  /// Whether the newline sequence is a single line feed, so that a line feed in text
  /// goes out as itself.
  bool newlineIsLineFeed() const noexcept {
    return m_newlineStringLength == 1 && m_newlineString[0] == u'\n';
  }

  /// Throws for the first lone surrogate in the run (pairs are fine).
  void checkSurrogates(const KestroDOMChar *units, size_type length) const;
  /// Throws for a surrogate code point or one above 0x10FFFF.
  void checkScalar(unsigned int codePoint) const {
    if (codePoint > 0x10FFFF || KestroUTF16::isSurrogate(codePoint)) {
      throwBadScalar(codePoint);
    }
  }
  /// "Invalid UTF-16 surrogate pair detected" for a high surrogate and what follows it.
  [[noreturn]] void throwBadPair(unsigned int high, unsigned int next) const;
  /// "... is an invalid Unicode scalar value".
  [[noreturn]] void throwBadScalar(unsigned int value) const;

private:
  template <class SourceType> void appendRun(const SourceType *units, size_type length) {
    while (length != 0) {
      size_type room = static_cast<size_type>(m_buffer + eBufferSize - m_bufferEnd);
      if (room == 0) {
        flushBuffer();
        room = eBufferSize;
      }
      const size_type count = length < room ? length : room;
      // Through a local pointer: a store through a char pointer could otherwise change
      // m_bufferEnd, and the loop could not be vectorised.
      UnitType *const out = m_bufferEnd;
      for (size_type i = 0; i < count; ++i) {
        // Through unsigned char, so that a byte never widens to a negative unit.
        if constexpr (sizeof(SourceType) == 1) {
          out[i] = static_cast<UnitType>(static_cast<unsigned char>(units[i]));
        } else {
          out[i] = static_cast<UnitType>(units[i]);
        }
      }
      m_bufferEnd = out + count;
      units += count;
      length -= count;
    }
  }

  Writer &m_writer;
  MemoryManager &m_memoryManager;
  const KestroDOMChar *const m_newlineString;
  const size_type m_newlineStringLength;
  UnitType m_buffer[eBufferSize];
  UnitType *m_bufferEnd = m_buffer;
};

extern template class KestroXMLWriterBase<char>;
extern template class KestroXMLWriterBase<KestroDOMChar>;

} // namespace kestro
