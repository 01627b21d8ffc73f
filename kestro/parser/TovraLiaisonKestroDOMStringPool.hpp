// The string pool of a wrapped DOM that several threads read at once.
#pragma once

#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "tovra/util/XMLMutex.hpp"

namespace kestro {

/// A string pool whose every operation holds one lock, for wrapped documents built in
/// thread-safe mode: their readers may pool strings (unparsed entity URIs, for example)
/// from several threads at once.
class TovraLiaisonKestroDOMStringPool : public KestroDOMStringPool {
public:
  explicit TovraLiaisonKestroDOMStringPool(MemoryManager &manager,
                                           std::size_t blockSize = s_defaultBlockSize,
                                           std::size_t bucketCount = s_defaultBucketCount,
                                           std::size_t bucketSize = s_defaultBucketSize);
  ~TovraLiaisonKestroDOMStringPool() override;

  void clear() override;
  size_type size() const override;
  const KestroDOMString &get(const KestroDOMChar *units,
                             KestroDOMString::size_type length = KestroDOMString::npos) override;
  const KestroDOMString &get(const KestroDOMString &string) override;

private:
  mutable tovra::XMLMutex m_mutex;
};

} // namespace kestro
