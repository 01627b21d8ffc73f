/*
 * Converts between UTF-16 code units and byte pairs in the order fixed at construction. Both
 * directions are plain loops that stop when either side runs short, report how far they got
 * through the two count references, and return OK. Surrogates are not examined, so a pair may be
 * split between two calls without harm.
 */
#include "kestro/serializer/KestroUTF16Transcoder.hpp"

namespace kestro {

KestroUTF16Transcoder::KestroUTF16Transcoder(MemoryManager &manager, bool bigEndian)
    : KestroOutputTranscoder(manager), m_bigEndian(bigEndian) {}

KestroUTF16Transcoder::~KestroUTF16Transcoder() = default;

KestroUTF16Transcoder::eCode
KestroUTF16Transcoder::transcode(const XMLByte *sourceData, size_type sourceCount,
                                 KestroDOMChar *target, size_type maxUnits, size_type &bytesEaten,
                                 size_type &unitsProduced, unsigned char *charSizes) {
  size_type units = 0;
  size_type bytes = 0;
  // The subtraction cannot wrap, as `bytes` grows by 2 only when 2 remain. An odd last byte stays
  // uneaten for the caller to offer again.
  while (units < maxUnits && sourceCount - bytes >= 2) {
    const unsigned int first = sourceData[bytes];
    const unsigned int second = sourceData[bytes + 1];
    // The bytes 20 AC give 0x20AC in big-endian order and 0xAC20 in little-endian.
    target[units] =
        static_cast<KestroDOMChar>(m_bigEndian ? (first << 8) | second : (second << 8) | first);
    if (charSizes != nullptr) {
      charSizes[units] = 2;
    }
    ++units;
    bytes += 2;
  }
  bytesEaten = bytes;
  unitsProduced = units;
  return KestroTranscodingServices::OK;
}

KestroUTF16Transcoder::eCode KestroUTF16Transcoder::transcode(const KestroDOMChar *sourceData,
                                                              size_type sourceCount,
                                                              XMLByte *target, size_type maxBytes,
                                                              size_type &unitsEaten,
                                                              size_type &bytesProduced) {
  size_type units = 0;
  size_type bytes = 0;
  // Stops before a unit that would not fit whole, so a single spare byte in the target stays
  // unused.
  while (units < sourceCount && maxBytes - bytes >= 2) {
    const unsigned int unit = sourceData[units];
    const auto high = static_cast<XMLByte>(unit >> 8);
    const auto low = static_cast<XMLByte>(unit & 0xFF);
    target[bytes] = m_bigEndian ? high : low;
    target[bytes + 1] = m_bigEndian ? low : high;
    ++units;
    bytes += 2;
  }
  unitsEaten = units;
  bytesProduced = bytes;
  return KestroTranscodingServices::OK;
}

bool KestroUTF16Transcoder::canTranscodeTo(unsigned int) const { return true; }

} // namespace kestro
