// Access to the process-wide memory managers.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

/// The managers used where a caller gives none.
class KestroMemMgrs {
public:
  /// The parser layer's default manager (tovra::XMLPlatformUtils::fgMemoryManager).
  static MemoryManager &getDefault();
  /// The same manager, under the name used where the parser layer is meant.
  static MemoryManager &getDefaultTovraMemMgr();
  /// The one process-wide manager that refuses to allocate.
  static MemoryManager &getDummyMemMgr();

  KestroMemMgrs() = delete;
};

} // namespace kestro
