// The counted handle through which XPath values are passed around.
#pragma once

#include "kestro/xpath/XObject.hpp"

#include <utility>

namespace kestro {

/// A counted reference to an XObject. Taking a reference to a value counts it;
/// dropping the last one hands the value back to its factory. Counts are plain
/// integers, so neither handles nor values may be shared between threads.
class XObjectPtr {
public:
  XObjectPtr() noexcept = default;
  explicit XObjectPtr(XObject *object) : m_object(object) {
    KestroReferenceCountedObject::addReference(m_object);
  }
  XObjectPtr(const XObjectPtr &other) : m_object(other.m_object) {
    KestroReferenceCountedObject::addReference(m_object);
  }
  /// Takes the other handle's reference over; the other becomes null.
  XObjectPtr(XObjectPtr &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ~XObjectPtr() { release(); }

  XObjectPtr &operator=(const XObjectPtr &other) {
    if (this != &other && m_object != other.m_object) {
      // Count the new value before dropping the old: the old may own the new.
      XObject *const previous = m_object;
      m_object = other.m_object;
      KestroReferenceCountedObject::addReference(m_object);
      KestroReferenceCountedObject::removeReference(previous);
    }
    return *this;
  }
  XObjectPtr &operator=(XObjectPtr &&other) noexcept {
    if (this != &other) {
      XObject *const previous = m_object;
      m_object = std::exchange(other.m_object, nullptr);
      KestroReferenceCountedObject::removeReference(previous);
    }
    return *this;
  }

  /// Drops the reference; the handle becomes null.
  void release() {
    XObject *const previous = std::exchange(m_object, nullptr);
    KestroReferenceCountedObject::removeReference(previous);
  }

  bool null() const noexcept { return m_object == nullptr; }
  XObject *get() const noexcept { return m_object; }
  XObject &operator*() const noexcept { return *m_object; }
  XObject *operator->() const noexcept { return m_object; }

  friend bool operator==(const XObjectPtr &lhs, const XObjectPtr &rhs) noexcept {
    return lhs.m_object == rhs.m_object;
  }
  friend bool operator!=(const XObjectPtr &lhs, const XObjectPtr &rhs) noexcept {
    return lhs.m_object != rhs.m_object;
  }

private:
  XObject *m_object = nullptr;
};

} // namespace kestro
