/*
 * Pins down when reference counting notifies an object: on the step from zero to one and on the
 * step from one to zero, not in between. Counted replaces both hooks with tallies, so the test
 * objects can live on the stack and be referenced again after reaching zero.
 */
#include "kestro/foundation/KestroReferenceCountedObject.hpp"

#include <gtest/gtest.h>

namespace kestro {
namespace {

class Counted : public KestroReferenceCountedObject {
public:
  void referenced() override { ++referencedCalls; }
  void dereferenced() override { ++dereferencedCalls; }
  int referencedCalls = 0;
  int dereferencedCalls = 0;
};

TEST(KestroReferenceCountedObject, FirstAndLastReferencesNotify) {
  Counted object;
  EXPECT_EQ(object.getReferenceCount(), 0u);
  KestroReferenceCountedObject::addReference(&object);
  EXPECT_EQ(object.referencedCalls, 1);
  EXPECT_EQ(object.getReferenceCount(), 1u);
  KestroReferenceCountedObject::addReference(&object);
  // The second reference takes the count from 1 to 2, which is not a first reference, so the tally
  // stays at 1.
  EXPECT_EQ(object.referencedCalls, 1);
  KestroReferenceCountedObject::removeReference(&object);
  EXPECT_EQ(object.dereferencedCalls, 0);
  KestroReferenceCountedObject::removeReference(&object);
  EXPECT_EQ(object.dereferencedCalls, 1);
  EXPECT_EQ(object.getReferenceCount(), 0u);
  // Used again after dropping to zero.
  KestroReferenceCountedObject::addReference(&object);
  EXPECT_EQ(object.referencedCalls, 2);
}

TEST(KestroReferenceCountedObject, NullIsIgnored) {
  Counted object;
  KestroReferenceCountedObject::addReference(&object);
  KestroReferenceCountedObject::addReference(nullptr);
  KestroReferenceCountedObject::removeReference(nullptr);
  EXPECT_EQ(object.getReferenceCount(), 1u);
  EXPECT_EQ(object.dereferencedCalls, 0);
}

TEST(KestroReferenceCountedObject, CopiesStartWithoutReferences) {
  Counted object;
  KestroReferenceCountedObject::addReference(&object);
  Counted copy(object);
  // Existing references point at the original. A copied count of 1 would have no holder to release
  // it, so the copy could never get back to zero.
  EXPECT_EQ(copy.getReferenceCount(), 0u);
  EXPECT_EQ(object.getReferenceCount(), 1u);
}

} // namespace
} // namespace kestro
