/*
 * Supplies the name that the base class puts in front of its reports, and hands each construction
 * to the matching base constructor, which decides whether a location is reported.
 */
#include "kestro/foundation/XSLTProcessorException.hpp"

namespace kestro {

const KestroDOMChar XSLTProcessorException::m_type[] = u"XSLTProcessorException";

XSLTProcessorException::XSLTProcessorException(const KestroDOMString &message,
                                               MemoryManager &manager, const Locator *locator)
    : XSLException(message, manager, locator) {}

XSLTProcessorException::XSLTProcessorException(const KestroDOMString &message,
                                               MemoryManager &manager)
    : XSLException(message, manager) {}

// Memberwise copying runs the base copy constructor, which keeps the source's memory manager.
XSLTProcessorException::XSLTProcessorException(const XSLTProcessorException &other) = default;

XSLTProcessorException::~XSLTProcessorException() = default;

const KestroDOMChar *XSLTProcessorException::getType() const { return m_type; }

} // namespace kestro
