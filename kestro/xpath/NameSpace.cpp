/*
 * Pairs placement construction with manual teardown, so a declaration's storage comes from the
 * same manager as its strings.
 */
#include "kestro/xpath/NameSpace.hpp"

#include <new>

namespace kestro {

NameSpace *NameSpace::create(const KestroDOMString &prefix, const KestroDOMString &uri,
                             MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(NameSpace));
  try {
    return new (storage) NameSpace(prefix, uri, manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void NameSpace::destroy(NameSpace *nameSpace) {
  if (nameSpace == nullptr) {
    return;
  }
  // Fetched first: the manager is read through the prefix string, which the destructor ends.
  MemoryManager &manager = nameSpace->getMemoryManager();
  nameSpace->~NameSpace();
  manager.deallocate(nameSpace);
}

} // namespace kestro
