// Base of the library's own memory managers.
#pragma once

#include "tovra/util/MemoryManager.hpp"

namespace kestro {

using tovra::MemoryManager;

/// Abstract base of the memory managers the library defines itself. It adds
/// nothing to the parser layer's interface; it marks the managers that belong
/// to this library, so they can be told apart from a host's.
class KestroMemoryManager : public MemoryManager {
public:
  ~KestroMemoryManager() override = default;

protected:
  KestroMemoryManager() = default;
  KestroMemoryManager(const KestroMemoryManager &) = default;
  KestroMemoryManager &operator=(const KestroMemoryManager &) = default;
};

} // namespace kestro
