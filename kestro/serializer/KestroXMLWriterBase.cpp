/*
 * Empties the fixed-size buffer in front of a Writer, writes decimal character references and
 * rejects broken UTF-16. Units gather between m_buffer and m_bufferEnd and reach the Writer when
 * more output does not fit or a flush is asked for. The destructor does not flush, so the last
 * units are lost unless flushBuffer or flushWriter is called first.
 */
#include "kestro/serializer/KestroXMLWriterBase.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "tovra/sax/SAXException.hpp"

namespace kestro {

namespace {

KestroDOMString hexText(unsigned int value, MemoryManager &manager) {
  KestroDOMString text(manager);
  NumberToHexDOMString(static_cast<unsigned long long>(value), text);
  return text;
}

const KestroDOMChar *newlineOf(const Writer &writer) {
  const KestroOutputStream *const stream = writer.getStream();
  return stream != nullptr ? stream->getNewlineString()
                           : KestroOutputStream::s_defaultNewlineString;
}

} // namespace

// Only the newline pointer is kept, so the string behind it must outlive this object. Its length
// is measured once, from m_newlineString, which therefore has to stay declared before
// m_newlineStringLength.
template <class UnitType>
KestroXMLWriterBase<UnitType>::KestroXMLWriterBase(Writer &writer, MemoryManager &manager)
    : m_writer(writer), m_memoryManager(manager), m_newlineString(newlineOf(writer)),
      m_newlineStringLength(KestroDOMString::length(m_newlineString)) {}

template <class UnitType> void KestroXMLWriterBase<UnitType>::writeCharRef(unsigned int codePoint) {
  // "&#" + at most ten digits + ";", built backwards from the end.
  char text[16];
  char *start = text + sizeof(text);
  *--start = ';';
  // The lowest digit comes first: 233 stores 3, 3 and 2 towards the front, which ends up as
  // "&#233;". Testing after the body lets 0 still produce a digit.
  do {
    *--start = static_cast<char>('0' + codePoint % 10);
    codePoint /= 10;
  } while (codePoint != 0);
  *--start = '#';
  *--start = '&';
  appendAscii(start, static_cast<size_type>(text + sizeof(text) - start));
}

template <class UnitType> void KestroXMLWriterBase<UnitType>::flushBuffer() {
  const auto count = static_cast<size_type>(m_bufferEnd - m_buffer);
  if (count == 0) {
    return;
  }
  // Emptied first: a failing writer does not get the same units again.
  m_bufferEnd = m_buffer;
  // The reset moved only the pointer, so the units are still in m_buffer for this call.
  m_writer.write(m_buffer, 0, count);
}

template <class UnitType> void KestroXMLWriterBase<UnitType>::flushWriter() {
  // Must come first: the Writer can only flush what it has already been handed.
  flushBuffer();
  m_writer.flush();
}

template <class UnitType>
void KestroXMLWriterBase<UnitType>::checkSurrogates(const KestroDOMChar *units,
                                                    size_type length) const {
  for (size_type i = 0; i < length; ++i) {
    const unsigned int unit = units[i];
    if (KestroUTF16::isHighSurrogate(unit)) {
      // A high surrogate that ends the run is checked against 0, which is no low surrogate. This
      // avoids reading past the end, and means a pair split over two calls is refused.
      const unsigned int next = i + 1 < length ? units[i + 1] : 0;
      if (!KestroUTF16::isLowSurrogate(next)) {
        throwBadPair(unit, next);
      }
      // Skips the low half, which the next round would otherwise report as a lone surrogate. For
      // D83D DE00 0041, i goes from 0 to 2.
      ++i;
    } else if (KestroUTF16::isLowSurrogate(unit)) {
      throwBadScalar(unit);
    }
  }
}

template <class UnitType>
void KestroXMLWriterBase<UnitType>::throwBadPair(unsigned int high, unsigned int next) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidSurrogatePair_2Param,
                                  hexText(high, m_memoryManager), hexText(next, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

template <class UnitType>
void KestroXMLWriterBase<UnitType>::throwBadScalar(unsigned int value) const {
  KestroDOMString message(m_memoryManager);
  KestroMessageLoader::getMessage(message, KestroMessages::InvalidScalarValue_1Param,
                                  hexText(value, m_memoryManager));
  throw tovra::SAXException(message.c_str(), &m_memoryManager);
}

// The member templates defined above are visible only in this source file, so another unit type
// would need its own instantiation here and a matching extern declaration in the header.
template class KestroXMLWriterBase<char>;
template class KestroXMLWriterBase<KestroDOMChar>;

} // namespace kestro
