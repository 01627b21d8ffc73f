// The library's own transcoder for US-ASCII and ISO-8859-1 output.
#pragma once

#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace kestro {

/// An encoding whose bytes are the code points 0 to `highest` (0x7F for US-ASCII, 0xFF for
/// ISO-8859-1). Both directions are one unit a byte, so no converter tables are needed.
/// A surrogate, paired or lone, and a code point above `highest` are
/// UnrepresentableCharacter, reported by a call that starts at them (a call stops before one
/// and hands out what came first); a high surrogate that ends the input is left uneaten.
/// Bytes to units stops with InternalFailure at a byte above `highest`, the same way.
class KestroSingleByteTranscoder : public KestroOutputTranscoder {
public:
  KestroSingleByteTranscoder(MemoryManager &manager, KestroDOMChar highest);
  ~KestroSingleByteTranscoder() override;

  using KestroOutputTranscoder::transcode;
  eCode transcode(const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target,
                  size_type maxUnits, size_type &bytesEaten, size_type &unitsProduced,
                  unsigned char *charSizes) override;
  eCode transcode(const KestroDOMChar *sourceData, size_type sourceCount, XMLByte *target,
                  size_type maxBytes, size_type &unitsEaten, size_type &bytesProduced) override;
  bool canTranscodeTo(unsigned int codePoint) const override;

private:
  const KestroDOMChar m_highest;
};

} // namespace kestro
