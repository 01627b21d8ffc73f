/*
 * Caches a transcoder's yes or no per character in two parallel bit sets, one telling whether the
 * answer is known and the other holding it, filled lazily by canEncodeCharacter and cleared when
 * the transcoder changes.
 */
#include "kestro/serializer/KestroEncodingPropertyCache.hpp"

#include "kestro/serializer/KestroOutputTranscoder.hpp"

namespace kestro {

namespace {

constexpr std::size_t s_wordBits = 32;

// Rounds up: 65536 bits need 2048 words, and 65537 would need 2049.
std::size_t wordsFor(std::size_t bits) { return (bits + s_wordBits - 1) / s_wordBits; }

} // namespace

KestroEncodingPropertyCache::KestroEncodingPropertyCache(MemoryManager &manager,
                                                         std::size_t cacheSize,
                                                         const KestroOutputTranscoder *transcoder)
    : m_transcoder(transcoder), m_cacheSize(cacheSize),
      m_presentBits(wordsFor(cacheSize + 1), 0u, manager),
      m_valueBits(wordsFor(cacheSize + 1), 0u, manager) {}

KestroEncodingPropertyCache::~KestroEncodingPropertyCache() = default;

void KestroEncodingPropertyCache::setTranscoder(const KestroOutputTranscoder *transcoder) {
  m_transcoder = transcoder;
  // Old answers belong to the previous transcoder and would be wrong for the new one.
  for (auto &word : m_presentBits) {
    word = 0;
  }
  for (auto &word : m_valueBits) {
    word = 0;
  }
}

bool KestroEncodingPropertyCache::canEncodeCharacter(unsigned int codePoint) const {
  if (m_transcoder == nullptr) {
    return true;
  }
  if (codePoint > m_cacheSize) {
    return m_transcoder->canTranscodeTo(codePoint);
  }
  const std::size_t word = codePoint / s_wordBits;
  // Character 65 maps to word 2, bit 1.
  const std::uint32_t bit = std::uint32_t(1) << (codePoint % s_wordBits);
  if ((m_presentBits[word] & bit) == 0) {
    m_presentBits[word] |= bit;
    if (m_transcoder->canTranscodeTo(codePoint)) {
      m_valueBits[word] |= bit;
    }
  }
  return (m_valueBits[word] & bit) != 0;
}

} // namespace kestro
