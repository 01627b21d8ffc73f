/*
 * Keeps a private copy of the text and answers both str() forms with it, leaving the number and
 * boolean forms to the base class.
 */
#include "kestro/xpath/XString.hpp"

namespace kestro {

XString::XString(const KestroDOMString &value, MemoryManager &manager)
    : XStringBase(manager), m_value(value, manager) {}

XString::XString(const KestroDOMChar *units, MemoryManager &manager)
    : XStringBase(manager), m_value(manager) {
  // A null pointer gives an empty string value, since m_value is already constructed empty.
  if (units != nullptr) {
    m_value.assign(units);
  }
}

XString::XString(const KestroDOMChar *units, size_type length, MemoryManager &manager)
    : XStringBase(manager), m_value(manager) {
  if (units != nullptr) {
    m_value.assign(units, length);
  }
}

XString::XString(const XString &source, MemoryManager &manager)
    : XStringBase(source, manager), m_value(source.m_value, manager) {}

XString::~XString() = default;

const KestroDOMString &XString::str() const { return m_value; }

const KestroDOMString &XString::str(XPathExecutionContext &) const { return m_value; }

void XString::set(const KestroDOMString &value) {
  m_value = value;
  // Without this, a value read as 12 and then set to "7" would still answer 12 from num().
  resetCachedNumber();
}

} // namespace kestro
