/*
 * Ends an object in two steps, destructor then deallocation, since its storage belongs to the
 * memory manager; null is ignored.
 */
#include "kestro/xpath/XObjectFactory.hpp"

namespace kestro {

XObjectFactory::~XObjectFactory() = default;

void XObjectFactory::deleteObject(const XObject *object) const noexcept {
  if (object == nullptr) {
    return;
  }
  XObject *const mutableObject = const_cast<XObject *>(object);
  mutableObject->~XObject();
  m_memoryManager.deallocate(mutableObject);
}

} // namespace kestro
