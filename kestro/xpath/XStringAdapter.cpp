/*
 * Forwards string requests to the adapted value, using the execution context given at construction
 * when the caller passes none. Number and boolean forms are not forwarded: the base class derives
 * them from str(), so an adapted number 0 reads as "0" and is true here. The constructor takes a
 * reference on the value, and the destructor gives it back unless a shared factory is resetting.
 */
#include "kestro/xpath/XStringAdapter.hpp"

#include "kestro/xpath/XObjectFactory.hpp"

namespace kestro {

// The value's factory is recorded now because the destructor must compare it without touching a
// value that may already be gone.
XStringAdapter::XStringAdapter(const XObjectPtr &value, MemoryManager &manager,
                               XPathExecutionContext *executionContext)
    : XStringBase(manager, executionContext), m_value(value.get()),
      m_valueFactory(value.null() ? nullptr : value->getFactory()) {
  KestroReferenceCountedObject::addReference(m_value);
}

XStringAdapter::~XStringAdapter() {
  // The adapted value is not even looked at when its factory is destroying all
  // its values: it may have gone before this adapter.
  XObjectFactory *const factory = getFactory();
  // All three conditions are needed: a value from another factory is not part of this reset, so
  // its reference must still be given back.
  if (factory != nullptr && factory->inReset() && m_valueFactory == factory) {
    return;
  }
  KestroReferenceCountedObject::removeReference(m_value);
}

const KestroDOMString &XStringAdapter::str() const {
  XPathExecutionContext *const context = getExecutionContext();
  return context != nullptr ? m_value->str(*context) : m_value->str();
}

const KestroDOMString &XStringAdapter::str(XPathExecutionContext &executionContext) const {
  return m_value->str(executionContext);
}

void XStringAdapter::str(KestroDOMString &theBuffer) const {
  XPathExecutionContext *const context = getExecutionContext();
  if (context != nullptr) {
    m_value->str(*context, theBuffer);
  } else {
    m_value->str(theBuffer);
  }
}

void XStringAdapter::str(XPathExecutionContext &executionContext,
                         KestroDOMString &theBuffer) const {
  m_value->str(executionContext, theBuffer);
}

void XStringAdapter::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  XPathExecutionContext *const context = getExecutionContext();
  if (context != nullptr) {
    m_value->str(*context, formatterListener, function);
  } else {
    m_value->str(formatterListener, function);
  }
}

void XStringAdapter::str(XPathExecutionContext &executionContext,
                         FormatterListener &formatterListener, MemberFunctionPtr function) const {
  m_value->str(executionContext, formatterListener, function);
}

// Asks the value for its own length, where the base version would first fetch the string form and
// count it.
double XStringAdapter::stringLength(XPathExecutionContext &executionContext) const {
  return m_value->stringLength(executionContext);
}

XObject::eObjectType XStringAdapter::getRealType() const { return eTypeStringAdapter; }

} // namespace kestro
