// Remembers which characters an output transcoder can encode.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroVector.hpp"

#include <cstddef>
#include <cstdint>

namespace kestro {

class KestroOutputTranscoder;

/// Answers canEncodeCharacter from two bit sets for the characters up to cacheSize, so
/// that a serializer asks the transcoder about each such character once. Above
/// cacheSize the transcoder is asked every time. Without a transcoder (UTF-8, UTF-16)
/// every character can be encoded. The transcoder is borrowed.
class KestroEncodingPropertyCache {
public:
  enum { eDefaultCacheSize = 0xFFFF };

  KestroEncodingPropertyCache(MemoryManager &manager, std::size_t cacheSize = eDefaultCacheSize,
                              const KestroOutputTranscoder *transcoder = nullptr);
  ~KestroEncodingPropertyCache();

  bool canEncodeCharacter(unsigned int codePoint) const;

  const KestroOutputTranscoder *getTranscoder() const noexcept { return m_transcoder; }
  /// Forgets every answer and asks `transcoder` from now on.
  void setTranscoder(const KestroOutputTranscoder *transcoder);

private:
  using WordVectorType = KestroVector<std::uint32_t>;

  const KestroOutputTranscoder *m_transcoder;
  const std::size_t m_cacheSize;
  mutable WordVectorType m_presentBits;
  mutable WordVectorType m_valueBits;
};

} // namespace kestro
