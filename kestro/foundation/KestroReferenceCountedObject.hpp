// Base of objects shared by counting references.
#pragma once

namespace kestro {

/// An object shared within one thread by counting its references. The first
/// reference calls referenced(), the release of the last calls dereferenced(),
/// which typically hands the object back to the allocator that made it. The
/// count is a plain integer: these objects never cross threads.
class KestroReferenceCountedObject {
public:
  KestroReferenceCountedObject() = default;
  /// A copy is a new object: it starts without references.
  KestroReferenceCountedObject(const KestroReferenceCountedObject &) noexcept {}
  KestroReferenceCountedObject &operator=(const KestroReferenceCountedObject &) noexcept {
    return *this;
  }
  virtual ~KestroReferenceCountedObject();

  /// Called when the count goes from 0 to 1.
  virtual void referenced();
  /// Called when the count drops back to 0.
  virtual void dereferenced() = 0;
  virtual unsigned int getReferenceCount() const noexcept;

  /// Adds one reference; null is ignored.
  static void addReference(KestroReferenceCountedObject *object);
  /// Removes one reference; null is ignored.
  static void removeReference(KestroReferenceCountedObject *object);

private:
  unsigned int m_referenceCount = 0;
};

} // namespace kestro
