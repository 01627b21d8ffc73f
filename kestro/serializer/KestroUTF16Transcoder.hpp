// The library's own UTF-16 output transcoder.
#pragma once

#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace kestro {

/// Writes each unit as two bytes, low byte first unless made big-endian, while a unit and
/// room for two bytes remain. Bytes to units reads pairs the same way. Every character
/// can be written.
class KestroUTF16Transcoder : public KestroOutputTranscoder {
public:
  explicit KestroUTF16Transcoder(MemoryManager &manager, bool bigEndian = false);
  ~KestroUTF16Transcoder() override;

  using KestroOutputTranscoder::transcode;
  eCode transcode(const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target,
                  size_type maxUnits, size_type &bytesEaten, size_type &unitsProduced,
                  unsigned char *charSizes) override;
  eCode transcode(const KestroDOMChar *sourceData, size_type sourceCount, XMLByte *target,
                  size_type maxBytes, size_type &unitsEaten, size_type &bytesProduced) override;
  bool canTranscodeTo(unsigned int codePoint) const override;

  bool isBigEndian() const noexcept { return m_bigEndian; }

private:
  const bool m_bigEndian;
};

} // namespace kestro
