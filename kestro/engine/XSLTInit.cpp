/*
 * Ties static setup and teardown to a count of live instances, which may be built directly or in
 * storage from a memory manager.
 */
#include "kestro/engine/XSLTInit.hpp"

#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/stylesheet/Constants.hpp"

#include <new>

namespace kestro {

unsigned long XSLTInit::s_initCounter = 0;

XSLTInit::XSLTInit(MemoryManager &manager)
    : m_xmlSupportInit(manager), m_sourceTreeInit(manager), m_xpathInit(manager),
      m_memoryManager(manager) {
  if (s_initCounter == 0) {
    initialize(manager);
  }
  // Counted only after initialize() succeeds: if it throws, no destructor runs, so the count stays
  // 0 and the next instance retries.
  ++s_initCounter;
}

XSLTInit::~XSLTInit() {
  if (--s_initCounter == 0) {
    terminate();
  }
}

XSLTInit *XSLTInit::create(MemoryManager &manager) {
  void *storage = manager.allocate(sizeof(XSLTInit));
  try {
    return new (storage) XSLTInit(manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XSLTInit::destroy(XSLTInit *init) noexcept {
  if (init == nullptr) {
    return;
  }
  // Fetched first, because the reference is a member of the object about to be destroyed.
  MemoryManager &manager = init->getMemoryManager();
  init->~XSLTInit();
  manager.deallocate(init);
}

void XSLTInit::initialize(MemoryManager &manager) {
  Constants::initialize(manager);
  try {
    XSLTEngineImpl::initialize(manager);
  } catch (...) {
    // A failed start never reaches terminate(), so the constants are undone here.
    Constants::terminate();
    throw;
  }
}

void XSLTInit::terminate() {
  XSLTEngineImpl::terminate();
  Constants::terminate();
}

} // namespace kestro
