/*
 * Collects UTF-16 units in m_buffer, converts them to the output encoding in blocks and hands the
 * bytes to the derived class's writeData. Text goes from write through writeBuffer or, when longer
 * than the buffer, straight to writeUnits; transcode then splits units into UTF-16 bytes, uses the
 * owned transcoder or falls back to a local UTF-8 one. A high surrogate ending a block waits in
 * the buffer for its partner, except for UTF-16 output or when all units are flushed. Changing the
 * encoding first writes pending units in the old one.
 */
#include "kestro/serializer/KestroOutputStream.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/serializer/KestroOutputTranscoder.hpp"
#include "kestro/serializer/KestroUTF8Transcoder.hpp"

#include <cstring>

namespace kestro {

const KestroDOMChar KestroOutputStream::s_defaultNewlineString[] = u"\r\n";

namespace {

// A transcoder that has this much room and still converts nothing is stuck: no single
// character of any encoding needs more.
constexpr std::size_t s_noProgressLimit = 64;

// Sent through the transcoder like other text, so the substitute comes out in the bytes of the
// output encoding.
const KestroDOMChar s_replacement[] = u"?";

} // namespace

KestroOutputStream::KestroOutputStream(MemoryManager &manager, size_type bufferSize,
                                       size_type transcoderBlockSize, bool throwTranscodeException)
    : m_memoryManager(manager), m_transcoderBlockSize(transcoderBlockSize),
      m_bufferSize(bufferSize == 0 ? 1 : bufferSize), m_buffer(manager), m_encoding(manager),
      m_throwTranscodeException(throwTranscodeException), m_transcodingBuffer(manager) {
  // One unit more than the buffer size: room for a high surrogate kept from the last
  // conversion.
  m_buffer.reserve(m_bufferSize + 1);
}

// Units still buffered are not written here: the derived part that implements writeData is already
// gone, so flush or close must come earlier.
KestroOutputStream::~KestroOutputStream() { destroyTranscoder(); }

void KestroOutputStream::newline() { write(getNewlineString()); }

const KestroDOMChar *KestroOutputStream::getNewlineString() const { return s_defaultNewlineString; }

// The buffer may end up one unit over its size. With size 1 and a high surrogate waiting, the
// flush keeps that surrogate and the low one is added beside it; the next unit then writes the
// pair.
void KestroOutputStream::write(KestroDOMChar unit) {
  if (m_buffer.size() >= m_bufferSize) {
    flushBuffer();
  }
  m_buffer.push_back(unit);
}

void KestroOutputStream::write(const KestroDOMChar *units) {
  if (units != nullptr) {
    write(units, KestroDOMString::length(units));
  }
}

void KestroOutputStream::write(const KestroDOMChar *units, size_type length) {
  if (length == 0) {
    return;
  }
  // After this flush at most one unit, a kept high surrogate, is left, so the insert below stays
  // within the reserved size plus one.
  if (m_buffer.size() + length > m_bufferSize) {
    flushBuffer();
  }
  if (length <= m_bufferSize) {
    m_buffer.insert(m_buffer.end(), units, units + length);
    return;
  }
  // Too long to buffer: written at once, after the high surrogate kept back, if any, has
  // been completed by the first unit.
  if (!m_buffer.empty()) {
    // With D83D kept and DE00 first in the new text, both are written here as one pair. The length
    // was at least 2, because it exceeds a buffer size of at least 1, so at least one unit remains
    // for the direct write.
    m_buffer.push_back(*units);
    ++units;
    --length;
    writeBuffer(false);
  }
  // Converts straight from the caller's memory. A result of 1 means the last unit was a high
  // surrogate and was not written, so it must be stored for the next call.
  if (writeUnits(units, length, true) != 0) {
    m_buffer.push_back(units[length - 1]);
  }
}

// Bytes bypass the unit buffer and the transcoder. Units still waiting in the buffer would come
// out after them, so a caller mixing both must flush the units first.
void KestroOutputStream::write(char byte) { writeData(&byte, 1); }

void KestroOutputStream::write(const char *bytes) {
  if (bytes != nullptr) {
    write(bytes, std::strlen(bytes));
  }
}

void KestroOutputStream::write(const char *bytes, size_type length) {
  if (length != 0) {
    writeData(bytes, length);
  }
}

// Holds nothing back: a trailing high surrogate is converted without its partner and counts as an
// error or gets substituted. Call it between characters, not inside a pair.
void KestroOutputStream::flush() {
  flushAllUnits();
  doFlush();
}

// Makes room during writing, so it may leave one high surrogate behind and does not call doFlush.
void KestroOutputStream::flushBuffer() { writeBuffer(true); }

void KestroOutputStream::flushAllUnits() { writeBuffer(false); }

// Pending units have to reach writeData before doClose ends the output, hence the order.
void KestroOutputStream::close() {
  flush();
  doClose();
}

void KestroOutputStream::doClose() {}

void KestroOutputStream::setBufferSize(size_type size) {
  // Emptying the buffer first, but for a kept surrogate, means that a smaller size never finds
  // more units waiting than it allows.
  flushBuffer();
  m_bufferSize = size == 0 ? 1 : size;
  m_buffer.reserve(m_bufferSize + 1);
}

void KestroOutputStream::writeBuffer(bool keepHighSurrogate) {
  if (m_buffer.empty()) {
    return;
  }
  size_type kept = 0;
  try {
    kept = writeUnits(m_buffer.data(), m_buffer.size(), keepHighSurrogate);
  } catch (...) {
    // What failed is not written again by the next flush.
    m_buffer.clear();
    throw;
  }
  if (kept == 0) {
    m_buffer.clear();
    return;
  }
  // Copied out before the clear, since the kept surrogate lives in the buffer being emptied.
  const KestroDOMChar last = m_buffer.back();
  m_buffer.clear();
  m_buffer.push_back(last);
}

// Returns how many units at the end were held back, 0 or 1; the caller must keep them. UTF-16
// output holds none back, because each unit becomes two bytes without regard to its neighbour. A
// lone high surrogate as the whole input writes nothing and returns 1.
KestroOutputStream::size_type KestroOutputStream::writeUnits(const KestroDOMChar *units,
                                                             size_type length,
                                                             bool keepHighSurrogate) {
  size_type kept = 0;
  if (keepHighSurrogate && !m_writeAsUTF16 && length != 0 &&
      KestroUTF16::isHighSurrogate(units[length - 1])) {
    kept = 1;
    --length;
  }
  if (length != 0) {
    transcode(units, length, m_transcodingBuffer);
    if (!m_transcodingBuffer.empty()) {
      writeData(m_transcodingBuffer.data(), m_transcodingBuffer.size());
    }
  }
  return kept;
}

void KestroOutputStream::transcode(const KestroDOMChar *units, size_type length,
                                   TranscodeVectorType &bytes) {
  bytes.clear();
  if (length == 0) {
    return;
  }
  if (m_writeAsUTF16) {
    // Exactly two bytes per unit: 20AC becomes 20 AC in big-endian order and AC 20 otherwise.
    // Surrogates are not checked on this path.
    bytes.resize(length * 2);
    char *out = bytes.data();
    for (size_type i = 0; i < length; ++i) {
      const auto high = static_cast<char>(units[i] >> 8);
      const auto low = static_cast<char>(units[i] & 0xFF);
      *out++ = m_utf16BigEndian ? high : low;
      *out++ = m_utf16BigEndian ? low : high;
    }
    return;
  }
  if (m_transcoder != nullptr) {
    transcodeThrough(*m_transcoder, units, length, bytes, false);
    return;
  }
  // No encoding set: the local code page, which is UTF-8; converted here rather than
  // through the string helpers so that a U+0000 unit does not end the text.
  KestroUTF8Transcoder localCodePage(m_memoryManager);
  // The last argument marks the fallback, so that a failure does not name an encoding nobody set.
  transcodeThrough(localCodePage, units, length, bytes, true);
}

// Converts in rounds: position counts the units consumed and produced the bytes made, while bytes
// is kept larger than needed and trimmed at the end. Each round either makes progress, grows the
// output, substitutes a character or throws, which is what ends the loop.
void KestroOutputStream::transcodeThrough(KestroOutputTranscoder &transcoder,
                                          const KestroDOMChar *units, size_type length,
                                          TranscodeVectorType &bytes, bool localCodePage) {
  using XMLByteType = KestroOutputTranscoder::XMLByte;
  // Two bytes per unit is only a first guess, with a floor of 8: 3 units start with 8 bytes, 100
  // units with 200. The loop grows it when needed.
  bytes.resize(length * 2 < 8 ? 8 : length * 2);
  size_type produced = 0;
  size_type position = 0;
  while (position < length) {
    const size_type room = bytes.size() - produced;
    size_type eaten = 0;
    size_type made = 0;
    const KestroTranscodingServices::eCode code = transcoder.transcode(
        units + position, length - position,
        reinterpret_cast<XMLByteType *>(bytes.data()) + produced, room, eaten, made);
    position += eaten;
    produced += made;

    if (code == KestroTranscodingServices::OK && (eaten != 0 || made != 0)) {
      // Grows early while input remains. If 100 units started with 200 bytes and 150 are used, the
      // 50 left are under the limit of 64 and the size becomes 400.
      if (position < length && bytes.size() - produced < s_noProgressLimit) {
        bytes.resize(bytes.size() * 2);
      }
      continue;
    }

    // The transcoder's eaten count is taken to stop before the character it could not convert, so
    // units[position] is now that character.
    bool unrepresentable = code == KestroTranscodingServices::UnrepresentableCharacter;
    if (code == KestroTranscodingServices::OK) {
      // Nothing converted. A high surrogate alone at the end has no partner; otherwise
      // the transcoder needs more room, and one that has plenty and still converts
      // nothing is stuck.
      if (position + 1 == length && KestroUTF16::isHighSurrogate(units[position])) {
        unrepresentable = true;
      } else if (room < s_noProgressLimit) {
        // Starting from 8 empty bytes, the retries see 16, 32 and then 64; if 64 still yields
        // nothing, the transcoder is treated as stuck.
        bytes.resize(bytes.size() * 2);
        continue;
      }
    }
    if (m_throwTranscodeException) {
      // Without an encoding there is no encoding to name: the local code page's own error.
      if (unrepresentable && !localCodePage) {
        throwUnrepresentable(units + position, length - position);
      }
      throw TranscodingException(m_memoryManager);
    }

    // Substitution was asked for: the offending character becomes the encoding's '?'.
    size_type skip = 1;
    // A whole pair is skipped together and so gives one question mark, not two; a lone surrogate
    // is skipped as one unit.
    if (position + 1 < length && KestroUTF16::isHighSurrogate(units[position]) &&
        KestroUTF16::isLowSurrogate(units[position + 1])) {
      skip = 2;
    }
    position += skip;
    if (bytes.size() - produced < s_noProgressLimit) {
      bytes.resize(bytes.size() + s_noProgressLimit);
    }
    // The position has already moved past the character, so the loop goes forward even if the
    // replacement produces no bytes.
    size_type replacementEaten = 0;
    size_type replacementMade = 0;
    transcoder.transcode(s_replacement, 1, reinterpret_cast<XMLByteType *>(bytes.data()) + produced,
                         bytes.size() - produced, replacementEaten, replacementMade);
    produced += replacementMade;
  }
  bytes.resize(produced);
}

// Rebuilds the full code point for the error, so D83D DE00 is reported as 1F600. The fallback name
// serves a transcoder in use with an empty encoding name.
void KestroOutputStream::throwUnrepresentable(const KestroDOMChar *units,
                                              size_type remaining) const {
  unsigned int codePoint = units[0];
  if (KestroUTF16::isHighSurrogate(codePoint) && remaining > 1 &&
      KestroUTF16::isLowSurrogate(units[1])) {
    codePoint = KestroUTF16::joinSurrogates(codePoint, units[1]);
  }
  throw KestroTranscodingServices::UnrepresentableCharacterException(
      codePoint,
      m_encoding.empty() ? KestroDOMString(KestroTranscodingServices::s_utf8String, m_memoryManager)
                         : m_encoding,
      m_memoryManager);
}

void KestroOutputStream::setOutputEncoding(const KestroDOMString &encoding) {
  // Pending units belong to the old encoding and must be converted before its transcoder is
  // destroyed. If creating the new one fails below, the stream is left with no encoding and
  // converts through the local UTF-8 transcoder.
  writeBuffer(false);
  destroyTranscoder();
  m_writeAsUTF16 = false;
  m_utf16BigEndian = false;
  m_encoding.clear();

  if (KestroTranscodingServices::encodingIsUTF16(encoding)) {
    // No transcoder is made for UTF-16; m_transcoder stays null and transcode splits the units
    // itself.
    m_writeAsUTF16 = true;
    m_utf16BigEndian = KestroTranscodingServices::encodingIsUTF16BE(encoding);
  } else {
    KestroTranscodingServices::eCode code = KestroTranscodingServices::OK;
    KestroOutputTranscoder *const transcoder = KestroTranscodingServices::makeNewTranscoder(
        m_memoryManager, encoding, code, m_transcoderBlockSize);
    if (code == KestroTranscodingServices::UnsupportedEncoding ||
        code == KestroTranscodingServices::SupportFilesNotFound) {
      throw UnsupportedEncodingException(encoding, m_memoryManager);
    }
    if (code != KestroTranscodingServices::OK || transcoder == nullptr) {
      // The stream does not own this transcoder yet, so its destructor would not release it after
      // the throw.
      KestroTranscodingServices::destroyTranscoder(transcoder);
      throw TranscoderInternalFailureException(encoding, m_memoryManager);
    }
    m_transcoder = transcoder;
  }
  m_encoding = encoding;

  size_type prologLength = 0;
  const XMLByte *const prolog = KestroTranscodingServices::getStreamProlog(encoding, prologLength);
  if (prologLength != 0) {
    // Goes directly to writeData; the unit buffer was emptied above, so the prolog precedes all
    // text in the new encoding.
    writeData(reinterpret_cast<const char *>(prolog), prologLength);
  }
}

// Takes ownership: the transcoder is later released through
// KestroTranscodingServices::destroyTranscoder and must suit that. Unlike setOutputEncoding, it
// writes no prolog. A null transcoder selects the local UTF-8 conversion.
void KestroOutputStream::adoptTranscoder(KestroOutputTranscoder *transcoder,
                                         const KestroDOMString &encoding) {
  writeBuffer(false);
  destroyTranscoder();
  m_writeAsUTF16 = false;
  m_utf16BigEndian = false;
  m_transcoder = transcoder;
  m_encoding = encoding;
}

bool KestroOutputStream::canTranscodeTo(unsigned int codePoint) const {
  // Without a transcoder the output is UTF-16 or the local UTF-8, so no code point is refused.
  return m_transcoder == nullptr || m_transcoder->canTranscodeTo(codePoint);
}

void KestroOutputStream::destroyTranscoder() {
  KestroTranscodingServices::destroyTranscoder(m_transcoder);
  // Cleared so that a later call, or the destructor, does not destroy the same transcoder twice.
  m_transcoder = nullptr;
}

KestroDOMString &KestroOutputStream::formatMessage(const KestroDOMString &message, int errorCode,
                                                   KestroDOMString &result) {
  // The system part is completed first, and only then is result overwritten with the message
  // followed by it.
  KestroDOMString number(result.getMemoryManager());
  NumberToDOMString(static_cast<long long>(errorCode), number);
  KestroDOMString systemPart(result.getMemoryManager());
  KestroMessageLoader::getMessage(systemPart, KestroMessages::SystemErrorCode_1Param, number);
  result.assign(message);
  result.append(systemPart);
  return result;
}

// --- exceptions ------------------------------------------------------------------------

namespace {

// Builds the text inside a constructor's initialiser list, where the base class needs it before
// any body runs.
KestroDOMString messageWithName(KestroMessages::Codes code, const KestroDOMString &name,
                                MemoryManager &manager) {
  KestroDOMString result(manager);
  return KestroMessageLoader::getMessage(result, code, name);
}

KestroDOMString bareMessage(KestroMessages::Codes code, MemoryManager &manager) {
  KestroDOMString result(manager);
  return KestroMessageLoader::getMessage(result, code);
}

// This text differs from the class name KestroOutputStreamException; code comparing getType must
// use the text.
const KestroDOMChar s_outputStreamExceptionType[] = u"KestroFileOutputStreamException";
const KestroDOMChar s_unsupportedEncodingType[] = u"UnsupportedEncodingException";
const KestroDOMChar s_internalFailureType[] = u"TranscoderInternalFailureException";
const KestroDOMChar s_transcodingType[] = u"TranscodingException";

} // namespace

KestroOutputStream::KestroOutputStreamException::KestroOutputStreamException(
    const KestroDOMString &message, MemoryManager &manager, const Locator *locator)
    : XSLException(message, manager, locator) {}

KestroOutputStream::KestroOutputStreamException::KestroOutputStreamException(
    const KestroOutputStreamException &other) = default;

KestroOutputStream::KestroOutputStreamException::~KestroOutputStreamException() = default;

const KestroDOMChar *KestroOutputStream::KestroOutputStreamException::getType() const {
  return s_outputStreamExceptionType;
}

KestroOutputStream::UnsupportedEncodingException::UnsupportedEncodingException(
    const KestroDOMString &encoding, MemoryManager &manager, const Locator *locator)
    : KestroOutputStreamException(
          messageWithName(KestroMessages::EncodingNotSupported_1Param, encoding, manager), manager,
          locator),
      m_encoding(encoding, manager) {}

// Written out so that the copied name uses the source exception's memory manager.
KestroOutputStream::UnsupportedEncodingException::UnsupportedEncodingException(
    const UnsupportedEncodingException &other)
    : KestroOutputStreamException(other), m_encoding(other.m_encoding, other.getMemoryManager()) {}

KestroOutputStream::UnsupportedEncodingException::~UnsupportedEncodingException() = default;

const KestroDOMChar *KestroOutputStream::UnsupportedEncodingException::getType() const {
  return s_unsupportedEncodingType;
}

// Reports that creating a transcoder failed for a reason other than an unsupported encoding or
// absent support files.
KestroOutputStream::TranscoderInternalFailureException::TranscoderInternalFailureException(
    const KestroDOMString &encoding, MemoryManager &manager, const Locator *locator)
    : KestroOutputStreamException(
          messageWithName(KestroMessages::UnknownTranscodingError_1Param, encoding, manager),
          manager, locator),
      m_encoding(encoding, manager) {}

KestroOutputStream::TranscoderInternalFailureException::TranscoderInternalFailureException(
    const TranscoderInternalFailureException &other)
    : KestroOutputStreamException(other), m_encoding(other.m_encoding, other.getMemoryManager()) {}

KestroOutputStream::TranscoderInternalFailureException::~TranscoderInternalFailureException() =
    default;

const KestroDOMChar *KestroOutputStream::TranscoderInternalFailureException::getType() const {
  return s_internalFailureType;
}

// Carries no encoding name; thrown when a transcoder fails or gets stuck, and for characters the
// local fallback cannot convert.
KestroOutputStream::TranscodingException::TranscodingException(MemoryManager &manager,
                                                               const Locator *locator)
    : KestroOutputStreamException(bareMessage(KestroMessages::TranscodingError, manager), manager,
                                  locator) {}

KestroOutputStream::TranscodingException::TranscodingException(const TranscodingException &other) =
    default;

KestroOutputStream::TranscodingException::~TranscodingException() = default;

const KestroDOMChar *KestroOutputStream::TranscodingException::getType() const {
  return s_transcodingType;
}

} // namespace kestro
