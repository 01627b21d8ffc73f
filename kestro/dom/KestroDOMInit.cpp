/*
 * Counts live KestroDOMInit objects in a plain static that is not atomic, so concurrent
 * construction or destruction needs outside locking.
 */
#include "kestro/dom/KestroDOMInit.hpp"

namespace kestro {

unsigned long KestroDOMInit::s_initCounter = 0;

KestroDOMInit::KestroDOMInit(MemoryManager &) { ++s_initCounter; }

KestroDOMInit::~KestroDOMInit() { --s_initCounter; }

unsigned long KestroDOMInit::getInitCount() { return s_initCounter; }

} // namespace kestro
