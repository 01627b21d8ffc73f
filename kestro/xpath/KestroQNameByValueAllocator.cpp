/*
 * Places names in arena slots. The create overloads differ in the KestroQNameByValue constructor
 * that their arguments select, and each passes those arguments, together with the arena's own
 * memory manager, to make. There a slot is obtained, the name is built in it and the commit comes
 * last.
 */
#include "kestro/xpath/KestroQNameByValueAllocator.hpp"

#include <new>
#include <utility>

namespace kestro {

KestroQNameByValueAllocator::KestroQNameByValueAllocator(MemoryManager &manager,
                                                         size_type blockCount)
    : m_allocator(manager, blockCount) {}

KestroQNameByValueAllocator::~KestroQNameByValueAllocator() = default;

template <class... Args> KestroQNameByValue *KestroQNameByValueAllocator::make(Args &&...args) {
  KestroQNameByValue *const storage = m_allocator.allocateBlock();
  // A name that fails to resolve throws before the slot is committed; the slot is
  // handed out again next time.
  KestroQNameByValue *const name =
      ::new (static_cast<void *>(storage)) KestroQNameByValue(std::forward<Args>(args)...);
  m_allocator.commitAllocation(name);
  return name;
}

KestroQNameByValue *KestroQNameByValueAllocator::create(const KestroQNameByValue &value) {
  // The cast selects the constructor that takes a general KestroQName. Passing the manager
  // explicitly ties the copy to this arena's manager, whichever manager value was built with.
  return make(static_cast<const KestroQName &>(value), getMemoryManager());
}

KestroQNameByValue *KestroQNameByValueAllocator::create(const KestroDOMString &theNamespace,
                                                        const KestroDOMString &localPart) {
  return make(theNamespace, localPart, getMemoryManager());
}

KestroQNameByValue *KestroQNameByValueAllocator::create(const KestroDOMString &qname,
                                                        const NamespacesStackType &namespaces,
                                                        const Locator *locator, bool useDefault) {
  return make(qname, namespaces, getMemoryManager(), locator, useDefault);
}

KestroQNameByValue *KestroQNameByValueAllocator::create(const KestroDOMString &qname,
                                                        const PrefixResolver *resolver,
                                                        const Locator *locator) {
  // The manager comes second here but third in the namespaces-stack form, and that position helps
  // tell the two resolving constructors apart.
  return make(qname, getMemoryManager(), resolver, locator);
}

} // namespace kestro
