#include "kestro/serializer/KestroOtherEncodingWriter.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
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

const KestroOutputTranscoder *transcoderOf(const Writer &writer) {
  const KestroOutputStream *const stream = writer.getStream();
  return stream == nullptr ? nullptr : stream->getTranscoder();
}

} // namespace

KestroOtherEncodingWriter::KestroOtherEncodingWriter(Writer &writer, MemoryManager &manager)
    : m_writer(writer), m_memoryManager(manager),
      m_newlineString(writer.getStream() != nullptr ? writer.getStream()->getNewlineString()
                                                    : KestroOutputStream::s_defaultNewlineString),
      m_newlineStringLength(KestroDOMString::length(m_newlineString)),
      m_cache(manager, KestroEncodingPropertyCache::eDefaultCacheSize, transcoderOf(writer)),
      m_encoding(writer.getStream() != nullptr ? writer.getStream()->getOutputEncoding()
                                               : KestroDOMString(manager),
                 manager) {}

KestroOtherEncodingWriter::~KestroOtherEncodingWriter() = default;

void KestroOtherEncodingWriter::write(const char *ascii, size_type length) {
  for (size_type i = 0; i < length; ++i) {
    write(static_cast<KestroDOMChar>(static_cast<unsigned char>(ascii[i])));
  }
}

void KestroOtherEncodingWriter::write(const KestroDOMChar *units, size_type length) {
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

void KestroOtherEncodingWriter::writeCodePoint(unsigned int codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    throwBadScalar(codePoint, m_memoryManager);
  }
  if (!canWrite(codePoint)) {
    writeCharRef(codePoint);
  } else if (codePoint <= 0xFFFF) {
    write(static_cast<KestroDOMChar>(codePoint));
  } else {
    const unsigned int offset = codePoint - 0x10000;
    write(static_cast<KestroDOMChar>(0xD800 + (offset >> 10)));
    write(static_cast<KestroDOMChar>(0xDC00 + (offset & 0x3FF)));
  }
}

void KestroOtherEncodingWriter::writeCharRef(unsigned int codePoint) {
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

template <bool Strict>
void KestroOtherEncodingWriter::writeChecked(const KestroDOMChar *units, size_type length) {
  for (size_type i = 0; i < length; ++i) {
    unsigned int codePoint = units[i];
    size_type unitCount = 1;
    if (isHighSurrogate(codePoint)) {
      const unsigned int next = i + 1 < length ? units[i + 1] : 0;
      if (!isLowSurrogate(next)) {
        throwBadPair(codePoint, next, m_memoryManager);
      }
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (next - 0xDC00);
      unitCount = 2;
    } else if (isLowSurrogate(codePoint)) {
      throwBadScalar(codePoint, m_memoryManager);
    }
    if (canWrite(codePoint)) {
      write(units + i, unitCount);
    } else if (Strict) {
      throw KestroTranscodingServices::UnrepresentableCharacterException(codePoint, m_encoding,
                                                                         m_memoryManager);
    } else {
      writeCharRef(codePoint);
    }
    i += unitCount - 1;
  }
}

void KestroOtherEncodingWriter::writeContent(const KestroDOMChar *units, size_type length) {
  writeChecked<false>(units, length);
}

void KestroOtherEncodingWriter::writeStrict(const KestroDOMChar *units, size_type length) {
  writeChecked<true>(units, length);
}

void KestroOtherEncodingWriter::flushBuffer() {
  const auto count = static_cast<size_type>(m_bufferEnd - m_buffer);
  if (count == 0) {
    return;
  }
  m_bufferEnd = m_buffer;
  m_writer.write(m_buffer, 0, count);
}

void KestroOtherEncodingWriter::flushWriter() {
  flushBuffer();
  m_writer.flush();
}

} // namespace kestro
