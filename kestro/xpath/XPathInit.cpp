/*
 * Starts the engine's static data with the first XPathInit and stops it with the last, by a shared
 * counter. The statics are built with the first instance's memory manager, which must therefore
 * outlive every instance.
 */
#include "kestro/xpath/XPathInit.hpp"

#include "kestro/xpath/FunctionLang.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XUnknown.hpp"

#include <new>

namespace kestro {

unsigned long XPathInit::s_initCounter = 0;

XPathInit::XPathInit(MemoryManager &manager)
    : m_platformSupportInit(manager), m_domSupportInit(manager), m_memoryManager(manager) {
  // The counter goes up after initialize has succeeded. If it throws, the count stays 0 and the
  // next instance tries again.
  if (s_initCounter == 0) {
    initialize(manager);
  }
  ++s_initCounter;
}

XPathInit::~XPathInit() {
  // The body runs before the members are destroyed, so platform and DOM support are still up
  // during terminate.
  if (--s_initCounter == 0) {
    terminate();
  }
}

XPathInit *XPathInit::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(XPathInit));
  try {
    return new (storage) XPathInit(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XPathInit::destroy(XPathInit *init) noexcept {
  if (init == nullptr) {
    return;
  }
  MemoryManager &manager = init->getMemoryManager();
  init->~XPathInit();
  manager.deallocate(init);
}

void XPathInit::initialize(MemoryManager &manager) {
  // Each step is undone if a later one fails, so a failed start leaves nothing behind.
  FunctionLang::initialize(manager);
  try {
    XObject::initialize(manager);
    try {
      XUnknown::initialize(manager);
      try {
        // Must come before CreateTable, which clones the functions with this manager.
        XPath::s_functions.setMemoryManager(manager);
        XPath::s_functions.CreateTable();
        try {
          XPathEnvSupportDefault::initialize(manager);
        } catch (...) {
          XPath::s_functions.DestroyTable();
          throw;
        }
      } catch (...) {
        XUnknown::terminate();
        throw;
      }
    } catch (...) {
      XObject::terminate();
      throw;
    }
  } catch (...) {
    FunctionLang::terminate();
    throw;
  }
}

void XPathInit::terminate() {
  XPathEnvSupportDefault::terminate();
  XPath::s_functions.DestroyTable();
  XUnknown::terminate();
  XObject::terminate();
  FunctionLang::terminate();
}

} // namespace kestro
