/*
 * Counts live instances so that the first one creates the DOM services' constant strings and the
 * last one releases them.
 */
#include "kestro/dom/DOMSupportInit.hpp"

#include "kestro/dom/DOMServices.hpp"

namespace kestro {

unsigned long DOMSupportInit::s_initCounter = 0;

DOMSupportInit::DOMSupportInit(MemoryManager &manager) : m_platformSupportInit(manager) {
  if (s_initCounter == 0)
    initialize(manager);
  // Counted only after success, so a throwing initialize() is tried again by the next instance.
  ++s_initCounter;
}

DOMSupportInit::~DOMSupportInit() {
  if (--s_initCounter == 0)
    terminate();
}

void DOMSupportInit::initialize(MemoryManager &manager) { DOMServices::initialize(manager); }

void DOMSupportInit::terminate() { DOMServices::terminate(); }

} // namespace kestro
