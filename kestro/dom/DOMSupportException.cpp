/*
 * Passes message, manager and optional locator on to XSLException and adds only a type name, a
 * static literal nobody must free.
 */
#include "kestro/dom/DOMSupportException.hpp"

namespace kestro {

DOMSupportException::DOMSupportException(const KestroDOMString &message, MemoryManager &manager,
                                         const Locator *locator)
    : XSLException(message, manager, locator) {}

DOMSupportException::~DOMSupportException() = default;

const KestroDOMChar *DOMSupportException::getType() const { return u"DOMSupportException"; }

} // namespace kestro
