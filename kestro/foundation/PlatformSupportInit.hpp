// Process-wide start and stop of the platform support: collation and messages.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

/// The first live instance creates the collation locale and the message loader; the last
/// one to go releases them. Instances nest: every subsystem initialiser that needs
/// messages or collation holds one.
class PlatformSupportInit {
public:
  explicit PlatformSupportInit(MemoryManager &manager);
  ~PlatformSupportInit();

  PlatformSupportInit(const PlatformSupportInit &) = delete;
  PlatformSupportInit &operator=(const PlatformSupportInit &) = delete;

  static void initialize(MemoryManager &manager);
  static void terminate();

private:
  static unsigned long s_initCounter;
};

} // namespace kestro
