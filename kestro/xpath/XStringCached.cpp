/*
 * Both str() forms answer the borrowed string itself, so a reference obtained from them must not
 * be used after this value is destroyed.
 */
#include "kestro/xpath/XStringCached.hpp"

namespace kestro {

// The members are initialized in declaration order, so the context is read before release()
// empties the guard.
XStringCached::XStringCached(XPathExecutionContext::GetCachedString &value, MemoryManager &manager)
    : XStringBase(manager), m_context(value.getExecutionContext()), m_value(value.release()) {}

XStringCached::~XStringCached() {
  if (m_context != nullptr) {
    m_context->releaseCachedString(m_value);
  }
}

const KestroDOMString &XStringCached::str() const { return m_value; }

const KestroDOMString &XStringCached::str(XPathExecutionContext &) const { return m_value; }

XObject::eObjectType XStringCached::getRealType() const { return eTypeStringCached; }

} // namespace kestro
