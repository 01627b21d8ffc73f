#include "kestro/serializer/KestroUTF8Transcoder.hpp"

namespace kestro {

namespace {

bool isHighSurrogate(unsigned int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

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
    const unsigned int lead = sourceData[bytes];
    size_type length = 0;
    unsigned int codePoint = 0;
    unsigned int minimum = 0;
    if (lead < 0x80) {
      length = 1;
      codePoint = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07;
      minimum = 0x10000;
    } else {
      code = KestroTranscodingServices::InternalFailure;
      break;
    }
    if (sourceCount - bytes < length) {
      // An incomplete sequence at the end waits for the rest, unless what is there is
      // already wrong.
      bool valid = true;
      for (size_type i = 1; i < sourceCount - bytes; ++i) {
        valid = valid && (sourceData[bytes + i] & 0xC0) == 0x80;
      }
      if (!valid) {
        code = KestroTranscodingServices::InternalFailure;
      }
      break;
    }
    bool valid = true;
    for (size_type i = 1; i < length; ++i) {
      const unsigned int next = sourceData[bytes + i];
      valid = valid && (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (!valid || codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      code = KestroTranscodingServices::InternalFailure;
      break;
    }
    if (codePoint > 0xFFFF) {
      if (maxUnits - units < 2) {
        break;
      }
      codePoint -= 0x10000;
      target[units] = static_cast<KestroDOMChar>(0xD800 + (codePoint >> 10));
      target[units + 1] = static_cast<KestroDOMChar>(0xDC00 + (codePoint & 0x3FF));
      if (charSizes != nullptr) {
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
    unsigned int codePoint = sourceData[units];
    size_type unitCount = 1;
    if (isHighSurrogate(codePoint)) {
      if (units + 1 == sourceCount) {
        break; // the low half comes with the next call
      }
      const unsigned int low = sourceData[units + 1];
      if (!isLowSurrogate(low)) {
        code = KestroTranscodingServices::UnrepresentableCharacter;
        break;
      }
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
      unitCount = 2;
    } else if (isLowSurrogate(codePoint)) {
      code = KestroTranscodingServices::UnrepresentableCharacter;
      break;
    }
    const size_type length = codePoint < 0x80      ? 1
                             : codePoint < 0x800   ? 2
                             : codePoint < 0x10000 ? 3
                                                   : 4;
    if (maxBytes - bytes < length) {
      break;
    }
    XMLByte *const out = target + bytes;
    switch (length) {
    case 1:
      out[0] = static_cast<XMLByte>(codePoint);
      break;
    case 2:
      out[0] = static_cast<XMLByte>(0xC0 | (codePoint >> 6));
      out[1] = static_cast<XMLByte>(0x80 | (codePoint & 0x3F));
      break;
    case 3:
      out[0] = static_cast<XMLByte>(0xE0 | (codePoint >> 12));
      out[1] = static_cast<XMLByte>(0x80 | ((codePoint >> 6) & 0x3F));
      out[2] = static_cast<XMLByte>(0x80 | (codePoint & 0x3F));
      break;
    default:
      out[0] = static_cast<XMLByte>(0xF0 | (codePoint >> 18));
      out[1] = static_cast<XMLByte>(0x80 | ((codePoint >> 12) & 0x3F));
      out[2] = static_cast<XMLByte>(0x80 | ((codePoint >> 6) & 0x3F));
      out[3] = static_cast<XMLByte>(0x80 | (codePoint & 0x3F));
      break;
    }
    bytes += length;
    units += unitCount;
  }
  unitsEaten = units;
  bytesProduced = bytes;
  return code;
}

bool KestroUTF8Transcoder::canTranscodeTo(unsigned int codePoint) const {
  return codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

} // namespace kestro
