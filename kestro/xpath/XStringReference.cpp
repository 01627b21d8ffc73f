/*
 * Answers both str() forms with the outside string itself, so no text is copied.
 */
#include "kestro/xpath/XStringReference.hpp"

namespace kestro {

XStringReference::XStringReference(const KestroDOMString &value, MemoryManager &manager)
    : XStringBase(manager), m_value(value) {}

// The copy refers to the same outside string, not to the source value, so it may outlive the
// source.
XStringReference::XStringReference(const XStringReference &source, MemoryManager &manager)
    : XStringBase(source, manager), m_value(source.m_value) {}

XStringReference::~XStringReference() = default;

const KestroDOMString &XStringReference::str() const { return m_value; }

const KestroDOMString &XStringReference::str(XPathExecutionContext &) const { return m_value; }

XObject::eObjectType XStringReference::getRealType() const { return eTypeStringReference; }

} // namespace kestro
