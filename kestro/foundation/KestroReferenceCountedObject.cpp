/*
 * Counts references on shared objects and tells an object when its count leaves zero and when it
 * returns there. Callers pair the two static functions, and the hooks let a derived class react.
 */
#include "kestro/foundation/KestroReferenceCountedObject.hpp"

#include <cassert>

namespace kestro {

KestroReferenceCountedObject::~KestroReferenceCountedObject() = default;

void KestroReferenceCountedObject::referenced() {}

unsigned int KestroReferenceCountedObject::getReferenceCount() const noexcept {
  return m_referenceCount;
}

void KestroReferenceCountedObject::addReference(KestroReferenceCountedObject *object) {
  if (object == nullptr) {
    return;
  }
  // Post-increment compares the old value, so referenced() runs with the count already at 1.
  if (object->m_referenceCount++ == 0) {
    object->referenced();
  }
}

void KestroReferenceCountedObject::removeReference(KestroReferenceCountedObject *object) {
  if (object == nullptr) {
    return;
  }
  assert(object->m_referenceCount > 0 && "reference released more often than taken");
  if (object->m_referenceCount == 0) {
    return; // never wrap round to a huge count
  }
  if (--object->m_referenceCount == 0) {
    object->dereferenced();
  }
}

} // namespace kestro
