#include "kestro/serializer/KestroUTF16Writer.hpp"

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

KestroUTF16Writer::KestroUTF16Writer(Writer &writer, MemoryManager &manager)
    : m_writer(writer), m_memoryManager(manager),
      m_newlineString(writer.getStream() != nullptr ? writer.getStream()->getNewlineString()
                                                    : KestroOutputStream::s_defaultNewlineString),
      m_newlineStringLength(KestroDOMString::length(m_newlineString)) {}

void KestroUTF16Writer::write(const char *ascii, size_type length) {
  for (size_type i = 0; i < length; ++i) {
    write(static_cast<KestroDOMChar>(static_cast<unsigned char>(ascii[i])));
  }
}

void KestroUTF16Writer::write(const KestroDOMChar *units, size_type length) {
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
  while (length != 0) {
    size_type room = static_cast<size_type>(m_buffer + eBufferSize - m_bufferEnd);
    if (room == 0) {
      flushBuffer();
      room = eBufferSize;
    }
    const size_type count = length < room ? length : room;
    for (size_type i = 0; i < count; ++i) {
      m_bufferEnd[i] = units[i];
    }
    m_bufferEnd += count;
    units += count;
    length -= count;
  }
}

void KestroUTF16Writer::writeCodePoint(unsigned int codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    throwBadScalar(codePoint, m_memoryManager);
  }
  if (codePoint <= 0xFFFF) {
    write(static_cast<KestroDOMChar>(codePoint));
    return;
  }
  const unsigned int offset = codePoint - 0x10000;
  write(static_cast<KestroDOMChar>(0xD800 + (offset >> 10)));
  write(static_cast<KestroDOMChar>(0xDC00 + (offset & 0x3FF)));
}

void KestroUTF16Writer::writeCharRef(unsigned int codePoint) {
  char digits[16];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + codePoint % 10);
    codePoint /= 10;
  } while (codePoint != 0);
  write(u'&');
  write(u'#');
  while (count != 0) {
    write(static_cast<KestroDOMChar>(digits[--count]));
  }
  write(u';');
}

void KestroUTF16Writer::flushBuffer() {
  const auto count = static_cast<size_type>(m_bufferEnd - m_buffer);
  if (count == 0) {
    return;
  }
  // Emptied first: a failing writer does not get the same units again.
  m_bufferEnd = m_buffer;
  m_writer.write(m_buffer, 0, count);
}

void KestroUTF16Writer::flushWriter() {
  flushBuffer();
  m_writer.flush();
}

} // namespace kestro
