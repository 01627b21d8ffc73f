/*
 * Answers the conversions of a boolean value from one constant flag, handing it to the number and
 * string helpers. The overloads that take an execution context ignore it and give the same answer
 * as those without. Nothing is cached here, since the flag cannot change.
 */
#include "kestro/xpath/XBoolean.hpp"

#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

XBoolean::XBoolean(bool value, MemoryManager &manager)
    : XObject(eTypeBoolean, manager), m_value(value) {}

XBoolean::XBoolean(const XBoolean &source, MemoryManager &manager)
    : XObject(eTypeBoolean, manager), m_value(source.m_value) {}

XBoolean::~XBoolean() = default;

const KestroDOMString &XBoolean::getTypeString() const { return s_booleanString; }

double XBoolean::num() const { return number(m_value); }

double XBoolean::num(XPathExecutionContext &) const { return number(m_value); }

bool XBoolean::boolean(XPathExecutionContext &) const { return m_value; }

void XBoolean::str(KestroDOMString &theBuffer) const { string(m_value, theBuffer); }

void XBoolean::str(XPathExecutionContext &, KestroDOMString &theBuffer) const {
  string(m_value, theBuffer);
}

void XBoolean::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  string(m_value, formatterListener, function);
}

void XBoolean::str(XPathExecutionContext &, FormatterListener &formatterListener,
                   MemberFunctionPtr function) const {
  string(m_value, formatterListener, function);
}

const KestroDOMString &XBoolean::str() const { return string(m_value); }

const KestroDOMString &XBoolean::str(XPathExecutionContext &) const { return string(m_value); }

// XPath spells the values "true" and "false", so the answer is 4 or 5.
double XBoolean::stringLength(XPathExecutionContext &) const {
  return static_cast<double>(string(m_value).length());
}

// Passes this object as const, where the overload below passes it as modifiable; both also hand
// over the flag, so the callback need not convert.
void XBoolean::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  callback.visitBoolean(*this, m_value);
}

void XBoolean::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  callback.visitBoolean(*this, m_value);
}

} // namespace kestro
