/*
 * Answers the context-taking queries of a number value by ignoring the context and calling the
 * context-free num() and str() of the derived class. Truth and the callback's argument come from
 * num(), the length from str(). stringLength() uses the by-reference str(), so a derived class
 * that caches its text fills the cache there.
 */
#include "kestro/xpath/XNumberBase.hpp"

#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

XNumberBase::XNumberBase(MemoryManager &manager) : XObject(eTypeNumber, manager) {}

// The source is left unread: the type is fixed and the memory manager is the caller's.
XNumberBase::XNumberBase(const XNumberBase &, MemoryManager &manager)
    : XObject(eTypeNumber, manager) {}

XNumberBase::~XNumberBase() = default;

const KestroDOMString &XNumberBase::getTypeString() const { return s_numberString; }

double XNumberBase::num(XPathExecutionContext &) const { return num(); }

bool XNumberBase::boolean(XPathExecutionContext &) const { return XObject::boolean(num()); }

void XNumberBase::str(XPathExecutionContext &, KestroDOMString &theBuffer) const { str(theBuffer); }

void XNumberBase::str(XPathExecutionContext &, FormatterListener &formatterListener,
                      MemberFunctionPtr function) const {
  str(formatterListener, function);
}

const KestroDOMString &XNumberBase::str(XPathExecutionContext &) const { return str(); }

double XNumberBase::stringLength(XPathExecutionContext &) const {
  return static_cast<double>(str().length());
}

void XNumberBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  callback.visitNumber(*this, num());
}

void XNumberBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  callback.visitNumber(*this, num());
}

} // namespace kestro
