/*
 * Derives the number, boolean, buffer, listener and length forms of a string value from the str()
 * overrides of the derived class. The forms with an execution context pass it on to str(), and the
 * others call the plain one. Both num() overloads share one cached number, so a class whose text
 * changes must call resetCachedNumber().
 */
#include "kestro/xpath/XStringBase.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

XStringBase::XStringBase(MemoryManager &manager, XPathExecutionContext *executionContext)
    : XObject(eTypeString, manager), m_resultTreeFrag(*this), m_executionContext(executionContext) {
}

// The cached number is carried over, so a derived copy must hold the same text as its source. The
// fragment proxy is built on the new object instead of being copied, or it would present the
// source's text.
XStringBase::XStringBase(const XStringBase &source, MemoryManager &manager)
    : XObject(eTypeString, manager), m_cachedNumberValue(source.m_cachedNumberValue),
      m_haveCachedNumber(source.m_haveCachedNumber), m_resultTreeFrag(*this),
      m_executionContext(source.m_executionContext) {}

XStringBase::~XStringBase() = default;

const KestroDOMString &XStringBase::getTypeString() const { return s_stringString; }

double XStringBase::num() const {
  if (!m_haveCachedNumber) {
    m_cachedNumberValue = DoubleSupport::toDouble(str(), getMemoryManager());
    // Set only after the conversion has finished, so an exception from str() leaves the cache
    // unfilled and the next call tries again.
    m_haveCachedNumber = true;
  }
  return m_cachedNumberValue;
}

double XStringBase::num(XPathExecutionContext &executionContext) const {
  if (!m_haveCachedNumber) {
    m_cachedNumberValue = DoubleSupport::toDouble(str(executionContext), getMemoryManager());
    m_haveCachedNumber = true;
  }
  return m_cachedNumberValue;
}

bool XStringBase::boolean(XPathExecutionContext &executionContext) const {
  // Only the empty string is false; "0" and "false" are both true.
  return !str(executionContext).empty();
}

// Appends, so whatever the caller already has in the buffer stays in front.
void XStringBase::str(KestroDOMString &theBuffer) const { theBuffer.append(str()); }

void XStringBase::str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const {
  theBuffer.append(str(executionContext));
}

void XStringBase::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  const KestroDOMString &text = str();
  // Empty text makes no call at all on the listener.
  if (!text.empty()) {
    (formatterListener.*function)(text.c_str(), text.length());
  }
}

void XStringBase::str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
                      MemberFunctionPtr function) const {
  const KestroDOMString &text = str(executionContext);
  if (!text.empty()) {
    (formatterListener.*function)(text.c_str(), text.length());
  }
}

double XStringBase::stringLength(XPathExecutionContext &executionContext) const {
  // Counts code points, so a character stored as two code units adds 1, not 2.
  return static_cast<double>(codePointLength(str(executionContext)));
}

// The fragment is a member, so the reference is good only while this value lives.
const KestroDocumentFragment &XStringBase::rtree() const { return m_resultTreeFrag; }

void XStringBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  callback.visitString(*this, str(callback.getExecutionContext()));
}

void XStringBase::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  callback.visitString(*this, str(callback.getExecutionContext()));
}

} // namespace kestro
