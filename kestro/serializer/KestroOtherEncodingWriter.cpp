/*
 * Decides, character by character, whether text goes out as itself, as a character reference or
 * not at all. writeContent and writeStrict share one loop and differ only in what happens to a
 * character the encoding lacks. The encoding name used in errors is taken from the stream at
 * construction.
 */
#include "kestro/serializer/KestroOtherEncodingWriter.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"

namespace kestro {

namespace {

const KestroOutputTranscoder *transcoderOf(const Writer &writer) {
  const KestroOutputStream *const stream = writer.getStream();
  return stream == nullptr ? nullptr : stream->getTranscoder();
}

} // namespace

KestroOtherEncodingWriter::KestroOtherEncodingWriter(Writer &writer, MemoryManager &manager)
    : KestroXMLWriterBase(writer, manager),
      m_cache(manager, KestroEncodingPropertyCache::eDefaultCacheSize, transcoderOf(writer)),
      m_encoding(writer.getStream() != nullptr ? writer.getStream()->getOutputEncoding()
                                               : KestroDOMString(manager),
                 manager) {}

KestroOtherEncodingWriter::~KestroOtherEncodingWriter() = default;

void KestroOtherEncodingWriter::writeCodePoint(unsigned int codePoint) {
  checkScalar(codePoint);
  if (!canWrite(codePoint)) {
    writeCharRef(codePoint);
  } else if (codePoint <= 0xFFFF) {
    append(static_cast<KestroDOMChar>(codePoint));
  } else {
    appendPair(codePoint);
  }
}

// Joins pairs first so that the check sees whole characters: D83D DE00 becomes 1F600, is looked up
// once and is appended as its two original units.
template <bool Strict>
void KestroOtherEncodingWriter::writeChecked(const KestroDOMChar *units, size_type length) {
  for (size_type i = 0; i < length; ++i) {
    unsigned int codePoint = units[i];
    size_type unitCount = 1;
    if (KestroUTF16::isHighSurrogate(codePoint)) {
      // At the end of the text next is 0, which is no low surrogate, so a pair split between two
      // calls is reported as bad.
      const unsigned int next = i + 1 < length ? units[i + 1] : 0;
      if (!KestroUTF16::isLowSurrogate(next)) {
        throwBadPair(codePoint, next);
      }
      codePoint = KestroUTF16::joinSurrogates(codePoint, next);
      unitCount = 2;
    } else if (KestroUTF16::isLowSurrogate(codePoint)) {
      throwBadScalar(codePoint);
    }
    if (canWrite(codePoint)) {
      append(units + i, unitCount);
    } else if (Strict) {
      // Characters before this one have already been appended; the throw does not take them back.
      throw KestroTranscodingServices::UnrepresentableCharacterException(codePoint, m_encoding,
                                                                         getMemoryManager());
    } else {
      writeCharRef(codePoint);
    }
    // The loop adds one itself, so a pair moves i by two.
    i += unitCount - 1;
  }
}

void KestroOtherEncodingWriter::writeContent(const KestroDOMChar *units, size_type length) {
  writeChecked<false>(units, length);
}

void KestroOtherEncodingWriter::writeStrict(const KestroDOMChar *units, size_type length) {
  writeChecked<true>(units, length);
}

} // namespace kestro
