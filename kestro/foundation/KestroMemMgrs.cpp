#include "kestro/foundation/KestroMemMgrs.hpp"

#include "kestro/foundation/KestroDummyMemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"

namespace kestro {

MemoryManager &KestroMemMgrs::getDefault() { return *tovra::XMLPlatformUtils::fgMemoryManager; }

MemoryManager &KestroMemMgrs::getDefaultTovraMemMgr() {
  return *tovra::XMLPlatformUtils::fgMemoryManager;
}

MemoryManager &KestroMemMgrs::getDummyMemMgr() {
  // A function-local static has no destruction-order hazard for callers that
  // run during static destruction: the manager holds no state.
  static KestroDummyMemoryManager theDummy;
  return theDummy;
}

} // namespace kestro
