/*
 * Builds a node-set view over a value's result tree fragment in manager storage, and frees that
 * storage when the last reference goes.
 */
#include "kestro/extensions/KestroDocumentFragmentXNodeSetBaseProxy.hpp"

#include <new>

namespace kestro {

KestroDocumentFragmentXNodeSetBaseProxy *
KestroDocumentFragmentXNodeSetBaseProxy::create(MemoryManager &manager, const XObjectPtr &value) {
  void *const storage = manager.allocate(sizeof(KestroDocumentFragmentXNodeSetBaseProxy));
  try {
    return new (storage) KestroDocumentFragmentXNodeSetBaseProxy(manager, value);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

// The list is built on the fragment of `value`, so m_value is declared before m_list and is
// destroyed after it.
KestroDocumentFragmentXNodeSetBaseProxy::KestroDocumentFragmentXNodeSetBaseProxy(
    MemoryManager &manager, const XObjectPtr &value)
    : XNodeSetBase(manager), m_value(value), m_list(value->rtree()) {}

KestroDocumentFragmentXNodeSetBaseProxy::~KestroDocumentFragmentXNodeSetBaseProxy() = default;

void KestroDocumentFragmentXNodeSetBaseProxy::dereferenced() {
  // Read before the destructor ends the object. The storage must have come from this manager, as
  // it does in create().
  MemoryManager &manager = getMemoryManager();
  this->~KestroDocumentFragmentXNodeSetBaseProxy();
  manager.deallocate(this);
}

} // namespace kestro
