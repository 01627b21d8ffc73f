#include "kestro/xpath/XPath.hpp"

#include <new>

namespace kestro {

XPathFunctionTable XPath::s_functions;

XPath::XPath(MemoryManager &manager, const Locator *locator)
    : m_expression(manager), m_locator(locator), m_inStylesheet(false) {}

XPath::~XPath() = default;

XPath *XPath::create(MemoryManager &manager, const Locator *locator) {
  void *storage = manager.allocate(sizeof(XPath));
  try {
    return new (storage) XPath(manager, locator);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XPath::destroy(XPath *path) {
  if (path == nullptr) {
    return;
  }
  MemoryManager &manager = path->getMemoryManager();
  path->~XPath();
  manager.deallocate(path);
}

} // namespace kestro
