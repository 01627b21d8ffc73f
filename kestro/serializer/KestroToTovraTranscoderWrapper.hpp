// An output transcoder over one of the parser library's transcoders.
#pragma once

#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace tovra {
class XMLTranscoder;
}

namespace kestro {

/// Forwards to the parser library's transcoder, which it owns. In the UTF-16 direction
/// the parser transcoder is asked to refuse unrepresentable characters, and such a
/// character is answered as UnrepresentableCharacter with nothing eaten; unless made to
/// substitute, in which case the encoding's replacement character is written. Any other
/// exception from the parser library gives InternalFailure with nothing eaten or
/// produced.
class KestroToTovraTranscoderWrapper : public KestroOutputTranscoder {
public:
  KestroToTovraTranscoderWrapper(MemoryManager &manager, tovra::XMLTranscoder *transcoder);
  ~KestroToTovraTranscoderWrapper() override;

  using KestroOutputTranscoder::transcode;
  eCode transcode(const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target,
                  size_type maxUnits, size_type &bytesEaten, size_type &unitsProduced,
                  unsigned char *charSizes) override;
  eCode transcode(const KestroDOMChar *sourceData, size_type sourceCount, XMLByte *target,
                  size_type maxBytes, size_type &unitsEaten, size_type &bytesProduced) override;
  bool canTranscodeTo(unsigned int codePoint) const override;

  /// Write the encoding's replacement character for what it cannot represent instead of
  /// stopping. Off by default.
  void setSubstitute(bool flag) noexcept { m_substitute = flag; }
  bool getSubstitute() const noexcept { return m_substitute; }

private:
  tovra::XMLTranscoder *const m_transcoder;
  bool m_substitute = false;
};

} // namespace kestro
