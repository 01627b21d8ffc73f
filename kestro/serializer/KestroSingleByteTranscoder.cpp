#include "kestro/serializer/KestroSingleByteTranscoder.hpp"

#include "kestro/foundation/KestroUTF16.hpp"

#include <algorithm>

namespace kestro {

KestroSingleByteTranscoder::KestroSingleByteTranscoder(MemoryManager &manager,
                                                       KestroDOMChar highest)
    : KestroOutputTranscoder(manager), m_highest(highest) {}

KestroSingleByteTranscoder::~KestroSingleByteTranscoder() = default;

KestroSingleByteTranscoder::eCode KestroSingleByteTranscoder::transcode(
    const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target, size_type maxUnits,
    size_type &bytesEaten, size_type &unitsProduced, unsigned char *charSizes) {
  const size_type count = std::min(sourceCount, maxUnits);
  size_type done = 0;
  for (; done < count && sourceData[done] <= m_highest; ++done) {
    target[done] = sourceData[done];
    if (charSizes != nullptr) {
      charSizes[done] = 1;
    }
  }
  bytesEaten = done;
  unitsProduced = done;
  return done == 0 && done < count ? KestroTranscodingServices::InternalFailure
                                   : KestroTranscodingServices::OK;
}

KestroSingleByteTranscoder::eCode
KestroSingleByteTranscoder::transcode(const KestroDOMChar *sourceData, size_type sourceCount,
                                      XMLByte *target, size_type maxBytes, size_type &unitsEaten,
                                      size_type &bytesProduced) {
  const size_type count = std::min(sourceCount, maxBytes);
  size_type done = 0;
  eCode code = KestroTranscodingServices::OK;
  for (; done < count; ++done) {
    const KestroDOMChar unit = sourceData[done];
    if (unit > m_highest) {
      // A high surrogate at the very end may still be joined by the next call's low half;
      // either way the pair is no character of this encoding.
      // What went before is handed out first; the refusal comes with the next call.
      if (done == 0 && !(KestroUTF16::isHighSurrogate(unit) && sourceCount == 1)) {
        code = KestroTranscodingServices::UnrepresentableCharacter;
      }
      break;
    }
    target[done] = static_cast<XMLByte>(unit);
  }
  unitsEaten = done;
  bytesProduced = done;
  return code;
}

bool KestroSingleByteTranscoder::canTranscodeTo(unsigned int codePoint) const {
  return codePoint <= m_highest;
}

} // namespace kestro
