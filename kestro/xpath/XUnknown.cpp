/*
 * Builds the message once, in the constructor, and serves each string request from that stored
 * text. The type string is separate state shared by all instances: initialize fills it and
 * terminate empties it, so getTypeString gives the real text only between those two calls.
 */
#include "kestro/xpath/XUnknown.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"

namespace kestro {

namespace {
KestroDOMString s_unknown;
} // namespace

// Bound to the file-local string, so callers see changes made by initialize and terminate but
// cannot write through this name.
const KestroDOMString &XUnknown::s_unknownString = s_unknown;

void XUnknown::initialize(MemoryManager &manager) { s_unknown.reset(manager, u"<unknown>"); }

void XUnknown::terminate() { KestroDOMString().swap(s_unknown); }

XUnknown::XUnknown(const KestroDOMString &name, MemoryManager &manager)
    : XObject(eTypeUnknown, manager), m_value(manager) {
  KestroMessageLoader::getMessage(m_value, KestroMessages::VariableNotDefined_1Param, name);
}

// Copies the finished message, so the message loader is not asked again and the variable's name is
// not needed.
XUnknown::XUnknown(const XUnknown &source, MemoryManager &manager)
    : XObject(eTypeUnknown, manager), m_value(source.m_value, manager) {}

XUnknown::~XUnknown() = default;

const KestroDOMString &XUnknown::getTypeString() const { return s_unknownString; }

double XUnknown::num() const { return DoubleSupport::getNaN(); }

double XUnknown::num(XPathExecutionContext &) const { return DoubleSupport::getNaN(); }

// False even though the string value is normally not empty; the XPath rule that non-empty text is
// true is not applied here.
bool XUnknown::boolean(XPathExecutionContext &) const { return false; }

void XUnknown::str(KestroDOMString &theBuffer) const { theBuffer.append(m_value); }

void XUnknown::str(XPathExecutionContext &, KestroDOMString &theBuffer) const {
  theBuffer.append(m_value);
}

// An empty message makes no call on the listener at all, rather than a call with length zero.
void XUnknown::str(FormatterListener &formatterListener, MemberFunctionPtr function) const {
  if (!m_value.empty()) {
    (formatterListener.*function)(m_value.c_str(), m_value.length());
  }
}

void XUnknown::str(XPathExecutionContext &, FormatterListener &formatterListener,
                   MemberFunctionPtr function) const {
  str(formatterListener, function);
}

const KestroDOMString &XUnknown::str() const { return m_value; }

const KestroDOMString &XUnknown::str(XPathExecutionContext &) const { return m_value; }

double XUnknown::stringLength(XPathExecutionContext &) const {
  return static_cast<double>(m_value.length());
}

void XUnknown::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const {
  callback.visitUnknown(*this, m_value);
}

void XUnknown::ProcessXObjectTypeCallback(XObjectTypeCallback &callback) {
  callback.visitUnknown(*this, m_value);
}

} // namespace kestro
