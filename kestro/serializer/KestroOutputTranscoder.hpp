// The converters an output stream encodes its text with.
#pragma once

#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "tovra/util/XMemory.hpp"

namespace kestro {

/// Converts between UTF-16 and one encoding for an output stream. Made by
/// KestroTranscodingServices::makeNewTranscoder, destroyed by destroyTranscoder.
///
/// The UTF-16 direction never eats a character it cannot finish: a high surrogate that
/// ends the input is left uneaten (the stream passes it again with the rest), and a
/// character the encoding cannot represent stops the call with UnrepresentableCharacter
/// and nothing of that character eaten. A call with room for no whole character returns
/// OK with nothing eaten; the caller grows the target.
class KestroOutputTranscoder : public tovra::XMemory {
public:
  using size_type = KestroTranscodingServices::size_type;
  using XMLByte = KestroTranscodingServices::XMLByte;
  using eCode = KestroTranscodingServices::eCode;

  explicit KestroOutputTranscoder(MemoryManager &manager) : m_memoryManager(manager) {}
  virtual ~KestroOutputTranscoder();

  /// Bytes to UTF-16. `charSizes`, when not null, receives the byte count of each unit.
  virtual eCode transcode(const XMLByte *sourceData, size_type sourceCount, KestroDOMChar *target,
                          size_type maxUnits, size_type &bytesEaten, size_type &unitsProduced,
                          unsigned char *charSizes) = 0;

  /// UTF-16 to bytes.
  virtual eCode transcode(const KestroDOMChar *sourceData, size_type sourceCount, XMLByte *target,
                          size_type maxBytes, size_type &unitsEaten, size_type &bytesProduced) = 0;

  /// Whether the encoding represents the code point exactly (no substitution).
  virtual bool canTranscodeTo(unsigned int codePoint) const = 0;

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

protected:
  KestroOutputTranscoder(const KestroOutputTranscoder &) = delete;
  KestroOutputTranscoder &operator=(const KestroOutputTranscoder &) = delete;

private:
  MemoryManager &m_memoryManager;
};

} // namespace kestro
