/*
 * Converts between UTF-8 bytes and UTF-16 units one character at a time, leaving the sequence
 * arithmetic to KestroUTF8 and KestroUTF16. Neither direction splits a character: one that is cut
 * off at the end of the input or lacks room in the target is left uneaten. The counts therefore
 * always end on a character boundary, and the caller resumes from them.
 */
#include "kestro/serializer/KestroUTF8Transcoder.hpp"

#include "kestro/foundation/KestroUTF16.hpp"
#include "kestro/foundation/KestroUTF8.hpp"

namespace kestro {

KestroUTF8Transcoder::KestroUTF8Transcoder(MemoryManager &manager)
    : KestroOutputTranscoder(manager) {}

KestroUTF8Transcoder::~KestroUTF8Transcoder() = default;

KestroUTF8Transcoder::eCode
KestroUTF8Transcoder::transcode(const XMLByte *sourceData, size_type sourceCount,
                                KestroDOMChar *target, size_type maxUnits, size_type &bytesEaten,
                                size_type &unitsProduced, unsigned char *charSizes) {
  size_type bytes = 0;
  size_type units = 0;
  eCode code = KestroTranscodingServices::OK;
  while (bytes < sourceCount && units < maxUnits) {
    const KestroUTF8::Decoded decoded = KestroUTF8::decode(sourceData + bytes, sourceCount - bytes);
    if (decoded.status == KestroUTF8::eDecode::Incomplete) {
      break; // the rest of the sequence comes with the next call
    }
    if (decoded.status == KestroUTF8::eDecode::IllFormed) {
      code = KestroTranscodingServices::InternalFailure;
      break;
    }
    const char32_t codePoint = decoded.codePoint;
    const size_type length = decoded.length;
    if (codePoint > 0xFFFF) {
      // Both halves must fit together. With room for one unit the call may return OK with nothing
      // eaten, so a caller needs space for at least two units to be sure of progress.
      if (maxUnits - units < 2) {
        break;
      }
      target[units] = KestroUTF16::highSurrogate(codePoint);
      target[units + 1] = KestroUTF16::lowSurrogate(codePoint);
      if (charSizes != nullptr) {
        // The whole length is charged to the first half, so the sizes still add up to bytesEaten:
        // F0 9F 98 80 gives D83D DE00 with sizes 4 and 0.
        charSizes[units] = static_cast<unsigned char>(length);
        charSizes[units + 1] = 0;
      }
      units += 2;
    } else {
      target[units] = static_cast<KestroDOMChar>(codePoint);
      if (charSizes != nullptr) {
        charSizes[units] = static_cast<unsigned char>(length);
      }
      ++units;
    }
    bytes += length;
  }
  bytesEaten = bytes;
  unitsProduced = units;
  // An error after some good characters is held back: the call returns OK with those units, and
  // the next call, starting at the bad bytes, produces nothing and reports InternalFailure.
  return units == 0 ? code : KestroTranscodingServices::OK;
}

KestroUTF8Transcoder::eCode KestroUTF8Transcoder::transcode(const KestroDOMChar *sourceData,
                                                            size_type sourceCount, XMLByte *target,
                                                            size_type maxBytes,
                                                            size_type &unitsEaten,
                                                            size_type &bytesProduced) {
  size_type units = 0;
  size_type bytes = 0;
  eCode code = KestroTranscodingServices::OK;
  while (units < sourceCount) {
    char32_t codePoint = sourceData[units];
    size_type unitCount = 1;
    if (KestroUTF16::isHighSurrogate(codePoint)) {
      if (units + 1 == sourceCount) {
        break; // the low half comes with the next call
      }
      const char32_t low = sourceData[units + 1];
      if (!KestroUTF16::isLowSurrogate(low)) {
        // Stops with the high surrogate uneaten, so unitsEaten is the index of the offending unit.
        code = KestroTranscodingServices::UnrepresentableCharacter;
        break;
      }
      codePoint = KestroUTF16::joinSurrogates(codePoint, low);
      unitCount = 2;
    } else if (KestroUTF16::isLowSurrogate(codePoint)) {
      code = KestroTranscodingServices::UnrepresentableCharacter;
      break;
    }
    const size_type length = KestroUTF8::sequenceLength(codePoint);
    // Checked before encoding so that no partial sequence is written: U+20AC needs three bytes and
    // waits if only two are left.
    if (maxBytes - bytes < length) {
      break;
    }
    KestroUTF8::encode(codePoint, target + bytes);
    bytes += length;
    units += unitCount;
  }
  unitsEaten = units;
  bytesProduced = bytes;
  // Unlike the other direction, the error is returned even when earlier characters were written,
  // so the caller must use both counts before acting on the code.
  return code;
}

bool KestroUTF8Transcoder::canTranscodeTo(unsigned int codePoint) const {
  return codePoint <= 0x10FFFF && !KestroUTF16::isSurrogate(codePoint);
}

} // namespace kestro
