/*
 * Counts live instances so that the first constructor starts collation and messages and the last
 * destructor stops them.
 */
#include "kestro/foundation/PlatformSupportInit.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"

namespace kestro {

unsigned long PlatformSupportInit::s_initCounter = 0;

PlatformSupportInit::PlatformSupportInit(MemoryManager &manager) {
  if (s_initCounter == 0)
    initialize(manager);
  // Counted only after initialize returns: if that throws, the count stays 0 and the next instance
  // tries again.
  ++s_initCounter;
}

PlatformSupportInit::~PlatformSupportInit() {
  if (--s_initCounter == 0)
    terminate();
}

void PlatformSupportInit::initialize(MemoryManager &manager) {
  DOMStringHelper::initialize(manager);
  try {
    KestroMessageLoader::initialize(manager);
  } catch (...) {
    // Undoes the first step here because a constructor that throws gets no destructor call.
    DOMStringHelper::terminate();
    throw;
  }
}

void PlatformSupportInit::terminate() {
  KestroMessageLoader::terminate();
  DOMStringHelper::terminate();
}

} // namespace kestro
