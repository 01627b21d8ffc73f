// The library's own UTF-8 output transcoder.
#pragma once

#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace kestro {

/// Strict UTF-8: a surrogate pair becomes one four-byte sequence; a lone surrogate is
/// UnrepresentableCharacter, never a substitute. A high surrogate that ends the input is
/// left uneaten. Bytes to units rejects malformed, overlong and surrogate sequences with
/// InternalFailure, leaving an incomplete sequence at the end uneaten.
class KestroUTF8Transcoder : public KestroOutputTranscoder {
public:
  explicit KestroUTF8Transcoder(MemoryManager &manager);
  ~KestroUTF8Transcoder() override;

  using KestroOutputTranscoder::transcode;
  eCode transcode(const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target,
                  size_type maxUnits, size_type &bytesEaten, size_type &unitsProduced,
                  unsigned char *charSizes) override;
  eCode transcode(const KestroDOMChar *sourceData, size_type sourceCount, XMLByte *target,
                  size_type maxBytes, size_type &unitsEaten, size_type &bytesProduced) override;
  /// Every Unicode scalar value (not the surrogate code points).
  bool canTranscodeTo(unsigned int codePoint) const override;
};

} // namespace kestro
