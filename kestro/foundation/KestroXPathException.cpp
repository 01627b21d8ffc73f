/*
 * Builds XPath errors by handing message, manager and optional locator straight to XSLException,
 * adding only a type name.
 */
#include "kestro/foundation/KestroXPathException.hpp"

namespace kestro {

namespace {
const KestroDOMChar s_typeString[] = u"KestroXPathException";
} // namespace

KestroXPathException::KestroXPathException(const KestroDOMString &message, MemoryManager &manager,
                                           const Locator *locator)
    : XSLException(message, manager, locator) {}

KestroXPathException::KestroXPathException(const KestroDOMString &message, MemoryManager &manager)
    : XSLException(message, manager) {}

KestroXPathException::KestroXPathException(const KestroXPathException &other) = default;

KestroXPathException::~KestroXPathException() = default;

// Points to an array with static storage, so the caller must not free it and may keep it after the
// exception is destroyed.
const KestroDOMChar *KestroXPathException::getType() const { return s_typeString; }

} // namespace kestro
