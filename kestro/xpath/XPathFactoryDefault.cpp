/*
 * Allocates XPath objects one by one and records each in a map, so that a pointer is destroyed
 * only if the map knows it.
 */
#include "kestro/xpath/XPathFactoryDefault.hpp"

#include "kestro/xpath/XPath.hpp"

#include <new>

namespace kestro {

XPathFactoryDefault::XPathFactoryDefault(MemoryManager &manager)
    : m_memoryManager(manager), m_xpaths(manager) {}

XPathFactoryDefault::~XPathFactoryDefault() { reset(); }

XPathFactoryDefault *XPathFactoryDefault::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(XPathFactoryDefault));
  try {
    return new (storage) XPathFactoryDefault(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XPathFactoryDefault::destroy(XPathFactoryDefault *factory) noexcept {
  if (factory == nullptr) {
    return;
  }
  // Fetched first, because the reference lives in the object about to be destroyed.
  MemoryManager &manager = factory->getMemoryManager();
  factory->~XPathFactoryDefault();
  manager.deallocate(factory);
}

void XPathFactoryDefault::reset() {
  for (auto &entry : m_xpaths) {
    // With `true` the entry stays in the map; erasing it would disturb the loop that is walking
    // the map.
    doReturnObject(entry.first, true);
  }
  m_xpaths.clear();
}

XPath *XPathFactoryDefault::create() {
  XPath *const path = XPath::create(m_memoryManager);
  try {
    // An unrecorded XPath could not be returned later, so a failed insertion destroys it.
    m_xpaths.insert(path, true);
  } catch (...) {
    XPath::destroy(path);
    throw;
  }
  return path;
}

bool XPathFactoryDefault::doReturnObject(const XPath *path, bool inReset) {
  if (path == nullptr) {
    return false;
  }
  if (inReset) {
    if (m_xpaths.find(path) == m_xpaths.end()) {
      return false;
    }
  } else if (m_xpaths.erase(path) == 0) {
    return false;
  }
  XPath::destroy(const_cast<XPath *>(path));
  return true;
}

} // namespace kestro
