/*
 * Holds a double and turns it into text on demand. The by-reference str() stores that text, while
 * the buffer and listener forms use it if present and otherwise format afresh without storing.
 * set() drops the text together with the old number, so the two stay in step.
 */
#include "kestro/xpath/XNumber.hpp"

namespace kestro {

XNumber::XNumber(double value, MemoryManager &manager)
    : XNumberBase(manager), m_value(value), m_cachedStringValue(manager) {}

XNumber::XNumber(const XNumber &source, MemoryManager &manager)
    : XNumberBase(source, manager), m_value(source.m_value),
      m_cachedStringValue(source.m_cachedStringValue, manager) {}

XNumber::~XNumber() = default;

double XNumber::num() const { return m_value; }

void XNumber::str(KestroDOMString &theBuffer) const {
  if (m_cachedStringValue.empty()) {
    string(m_value, theBuffer);
  } else {
    theBuffer.append(m_cachedStringValue);
  }
}

void XNumber::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  if (m_cachedStringValue.empty()) {
    string(m_value, formatterListener, function);
  } else {
    (formatterListener.*function)(m_cachedStringValue.c_str(), m_cachedStringValue.length());
  }
}

const KestroDOMString &XNumber::str() const {
  if (m_cachedStringValue.empty()) {
    // string() appends, so starting from an empty cache leaves exactly this number's text.
    string(m_value, m_cachedStringValue);
  }
  return m_cachedStringValue;
}

void XNumber::set(double value) {
  m_value = value;
  m_cachedStringValue.clear();
}

} // namespace kestro
