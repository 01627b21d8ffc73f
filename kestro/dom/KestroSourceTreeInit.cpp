/*
 * Counts live instances so that the document class's statics are set up by the first and torn down
 * by the last.
 */
#include "kestro/dom/KestroSourceTreeInit.hpp"

#include "kestro/dom/KestroSourceTreeDocument.hpp"

namespace kestro {

unsigned long KestroSourceTreeInit::s_initCounter = 0;

// Members are built before this body and destroyed after the destructor's, so initialize() and
// terminate() both run while the dependencies are up.
KestroSourceTreeInit::KestroSourceTreeInit(MemoryManager &manager)
    : m_domInit(manager), m_platformSupportInit(manager), m_domSupportInit(manager) {
  if (s_initCounter++ == 0) {
    initialize(manager);
  }
}

KestroSourceTreeInit::~KestroSourceTreeInit() {
  if (--s_initCounter == 0) {
    terminate();
  }
}

unsigned long KestroSourceTreeInit::getInitCount() { return s_initCounter; }

void KestroSourceTreeInit::initialize(MemoryManager &manager) {
  KestroSourceTreeDocument::initialize(manager);
}

void KestroSourceTreeInit::terminate() { KestroSourceTreeDocument::terminate(); }

} // namespace kestro
