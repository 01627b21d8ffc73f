#include "kestro/serializer/KestroUTF8Writer.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "tovra/sax/SAXException.hpp"

namespace kestro {

namespace {

bool isHighSurrogate(unsigned int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

KestroDOMString hexText(unsigned int value, MemoryManager &manager) {
  KestroDOMString text(manager);
  NumberToHexDOMString(static_cast<unsigned long long>(value), text);
  return text;
}

[[noreturn]] void throwBadPair(unsigned int high, unsigned int next, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidSurrogatePair_2Param,
                                  hexText(high, manager), hexText(next, manager));
  throw tovra::SAXException(message.c_str(), &manager);
}

[[noreturn]] void throwBadScalar(unsigned int value, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidScalarValue_1Param,
                                  hexText(value, manager));
  throw tovra::SAXException(message.c_str(), &manager);
}

} // namespace

KestroUTF8Writer::KestroUTF8Writer(Writer &writer, MemoryManager &manager)
    : m_writer(writer), m_memoryManager(manager),
      m_newlineString(writer.getStream() != nullptr ? writer.getStream()->getNewlineString()
                                                    : KestroOutputStream::s_defaultNewlineString),
      m_newlineStringLength(KestroDOMString::length(m_newlineString)) {}

void KestroUTF8Writer::write(const char *ascii, size_type length) {
  while (length != 0) {
    size_type room = static_cast<size_type>(m_buffer + eBufferSize - m_bufferEnd);
    if (room == 0) {
      flushBuffer();
      room = eBufferSize;
    }
    const size_type count = length < room ? length : room;
    for (size_type i = 0; i < count; ++i) {
      m_bufferEnd[i] = ascii[i];
    }
    m_bufferEnd += count;
    ascii += count;
    length -= count;
  }
}

void KestroUTF8Writer::write(const KestroDOMChar *units, size_type length) {
  // Checked before anything is buffered, so a bad run leaves no half of itself behind.
  for (size_type i = 0; i < length; ++i) {
    const unsigned int unit = units[i];
    if (isHighSurrogate(unit)) {
      const unsigned int next = i + 1 < length ? units[i + 1] : 0;
      if (!isLowSurrogate(next)) {
        throwBadPair(unit, next, m_memoryManager);
      }
      ++i;
    } else if (isLowSurrogate(unit)) {
      throwBadScalar(unit, m_memoryManager);
    }
  }
  for (size_type i = 0; i < length; ++i) {
    const unsigned int unit = units[i];
    if (unit < 0x80) {
      if (m_bufferEnd == m_buffer + eBufferSize) {
        flushBuffer();
      }
      *m_bufferEnd++ = static_cast<char>(unit);
    } else if (isHighSurrogate(unit)) {
      writeCodePoint(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      writeCodePoint(unit);
    }
  }
}

void KestroUTF8Writer::writeCodePoint(unsigned int codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    throwBadScalar(codePoint, m_memoryManager);
  }
  ensureRoom(4);
  char *out = m_bufferEnd;
  if (codePoint < 0x80) {
    *out++ = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  m_bufferEnd = out;
}

void KestroUTF8Writer::writeCharRef(unsigned int codePoint) {
  char text[16];
  int count = 0;
  do {
    text[count++] = static_cast<char>('0' + codePoint % 10);
    codePoint /= 10;
  } while (codePoint != 0);
  ensureRoom(static_cast<size_type>(count) + 3);
  *m_bufferEnd++ = '&';
  *m_bufferEnd++ = '#';
  while (count != 0) {
    *m_bufferEnd++ = text[--count];
  }
  *m_bufferEnd++ = ';';
}

void KestroUTF8Writer::flushBuffer() {
  const auto count = static_cast<size_type>(m_bufferEnd - m_buffer);
  if (count == 0) {
    return;
  }
  m_bufferEnd = m_buffer;
  m_writer.write(m_buffer, 0, count);
}

void KestroUTF8Writer::flushWriter() {
  flushBuffer();
  m_writer.flush();
}

} // namespace kestro
