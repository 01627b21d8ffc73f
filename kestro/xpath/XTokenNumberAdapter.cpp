/*
 * Answers the number and string forms straight from the token, so nothing is converted or stored
 * here.
 */
#include "kestro/xpath/XTokenNumberAdapter.hpp"

namespace kestro {

XTokenNumberAdapter::XTokenNumberAdapter(const XToken &token, MemoryManager &manager)
    : XNumberBase(manager), m_value(token) {}

// Binds to the same token as the source, so the copy depends on the compiled expression and not on
// the source adapter.
XTokenNumberAdapter::XTokenNumberAdapter(const XTokenNumberAdapter &source, MemoryManager &manager)
    : XNumberBase(source, manager), m_value(source.m_value) {}

XTokenNumberAdapter::~XTokenNumberAdapter() = default;

double XTokenNumberAdapter::num() const { return m_value.num(); }

void XTokenNumberAdapter::str(KestroDOMString &theBuffer) const { theBuffer.append(m_value.str()); }

void XTokenNumberAdapter::str(FormatterListener &formatterListener,
                              MemberFunctionPtr function) const {
  const KestroDOMString &text = m_value.str();
  // The listener is not called for a token with empty text.
  if (!text.empty()) {
    (formatterListener.*function)(text.c_str(), text.length());
  }
}

const KestroDOMString &XTokenNumberAdapter::str() const { return m_value.str(); }

XObject::eObjectType XTokenNumberAdapter::getRealType() const { return eTypeXTokenNumberAdapter; }

} // namespace kestro
