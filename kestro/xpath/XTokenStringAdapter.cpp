/*
 * Keeps only a reference to the token and fetches its number or text on each call, ignoring the
 * execution context.
 */
#include "kestro/xpath/XTokenStringAdapter.hpp"

namespace kestro {

XTokenStringAdapter::XTokenStringAdapter(const XToken &token, MemoryManager &manager)
    : XStringBase(manager), m_value(token) {}

// The copy refers to the same token, not to the source adapter, so it depends on the token's
// lifetime alone.
XTokenStringAdapter::XTokenStringAdapter(const XTokenStringAdapter &source, MemoryManager &manager)
    : XStringBase(source, manager), m_value(source.m_value) {}

XTokenStringAdapter::~XTokenStringAdapter() = default;

double XTokenStringAdapter::num() const { return m_value.num(); }

double XTokenStringAdapter::num(XPathExecutionContext &) const { return m_value.num(); }

const KestroDOMString &XTokenStringAdapter::str() const { return m_value.str(); }

const KestroDOMString &XTokenStringAdapter::str(XPathExecutionContext &) const {
  return m_value.str();
}

XObject::eObjectType XTokenStringAdapter::getRealType() const { return eTypeXTokenStringAdapter; }

} // namespace kestro
