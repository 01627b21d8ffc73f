// Process-wide start and stop of the DOM services tables.
#pragma once

#include "kestro/foundation/PlatformSupportInit.hpp"

namespace kestro {

/// Brings up the platform support, then the DOM services' constant strings; the last
/// instance to go releases them in reverse.
class DOMSupportInit {
public:
  explicit DOMSupportInit(MemoryManager &manager);
  ~DOMSupportInit();

  DOMSupportInit(const DOMSupportInit &) = delete;
  DOMSupportInit &operator=(const DOMSupportInit &) = delete;

  static void initialize(MemoryManager &manager);
  static void terminate();

private:
  PlatformSupportInit m_platformSupportInit;
  static unsigned long s_initCounter;
};

} // namespace kestro
