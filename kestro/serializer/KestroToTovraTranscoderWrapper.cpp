/*
 * Adapts a parser library transcoder, which reports trouble by throwing, to the result codes that
 * output streams expect. Both conversions catch the library's exceptions and set the counts to
 * zero. The encoding direction then examines the first source character to decide whether the text
 * or the converter was at fault.
 */
#include "kestro/serializer/KestroToTovraTranscoderWrapper.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "tovra/util/TranscodingException.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLTranscoder.hpp"

namespace kestro {

KestroToTovraTranscoderWrapper::KestroToTovraTranscoderWrapper(MemoryManager &manager,
                                                               tovra::XMLTranscoder *transcoder)
    : KestroOutputTranscoder(manager), m_transcoder(transcoder) {}

// The wrapper owns the transcoder it was given, so no one else may delete it.
KestroToTovraTranscoderWrapper::~KestroToTovraTranscoderWrapper() { delete m_transcoder; }

KestroToTovraTranscoderWrapper::eCode KestroToTovraTranscoderWrapper::transcode(
    const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target, size_type maxUnits,
    size_type &bytesEaten, size_type &unitsProduced, unsigned char *charSizes) {
  // Only XMLException and its subclasses become a result code; any other exception passes through
  // to the caller.
  try {
    tovra::XMLSize_t eaten = 0;
    unitsProduced =
        m_transcoder->transcodeFrom(sourceData, sourceCount, target, maxUnits, eaten, charSizes);
    bytesEaten = eaten;
    return KestroTranscodingServices::OK;
  } catch (const tovra::XMLException &) {
    bytesEaten = 0;
    unitsProduced = 0;
    return KestroTranscodingServices::InternalFailure;
  }
}

KestroToTovraTranscoderWrapper::eCode
KestroToTovraTranscoderWrapper::transcode(const KestroDOMChar *sourceData, size_type sourceCount,
                                          XMLByte *target, size_type maxBytes,
                                          size_type &unitsEaten, size_type &bytesProduced) {
  unitsEaten = 0;
  bytesProduced = 0;
  try {
    tovra::XMLSize_t eaten = 0;
    // With m_substitute set, the converter is asked to write its replacement character; otherwise
    // it throws and the handler below classifies the failure.
    bytesProduced = m_transcoder->transcodeTo(sourceData, sourceCount, target, maxBytes, eaten,
                                              m_substitute ? tovra::XMLTranscoder::UnRep_RepChar
                                                           : tovra::XMLTranscoder::UnRep_Throw);
    unitsEaten = eaten;
    return KestroTranscodingServices::OK;
  } catch (const tovra::XMLException &) {
    // The parser transcoder throws only once the offending character is the first thing
    // left, so nothing of this call was written. Tell an unrepresentable character from a
    // failure of the converter itself.
    bytesProduced = 0;
    unitsEaten = 0;
    // With no input there is no character to blame, and sourceData[0] must not be read.
    if (sourceCount == 0) {
      return KestroTranscodingServices::InternalFailure;
    }
    unsigned int codePoint = sourceData[0];
    // The count is tested before the second unit is read. D83D followed by DE00 joins to 0x1F600,
    // whereas a lone D83D stays as it is and is caught as a surrogate below.
    if (KestroUTF16::isHighSurrogate(codePoint) && sourceCount > 1 &&
        KestroUTF16::isLowSurrogate(sourceData[1])) {
      codePoint = KestroUTF16::joinSurrogates(codePoint, sourceData[1]);
    }
    if (KestroUTF16::isHighSurrogate(codePoint) || KestroUTF16::isLowSurrogate(codePoint) ||
        !m_transcoder->canTranscodeTo(codePoint)) {
      return KestroTranscodingServices::UnrepresentableCharacter;
    }
    // The encoding can represent the character, so the exception had another cause.
    return KestroTranscodingServices::InternalFailure;
  }
}

bool KestroToTovraTranscoderWrapper::canTranscodeTo(unsigned int codePoint) const {
  return m_transcoder->canTranscodeTo(codePoint);
}

} // namespace kestro
