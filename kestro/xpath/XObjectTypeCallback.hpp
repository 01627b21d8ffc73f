// A visitor over the types of XPath values.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class KestroDocumentFragment;
class NodeRefListBase;
class XObject;
class XPathExecutionContext;

/// Receives a value in its own form: XObject::ProcessXObjectTypeCallback calls the
/// one operation that matches the value's type. String forms are computed with the
/// callback's execution context.
class XObjectTypeCallback {
public:
  explicit XObjectTypeCallback(XPathExecutionContext &executionContext)
      : m_executionContext(executionContext) {}
  XObjectTypeCallback(const XObjectTypeCallback &) = delete;
  XObjectTypeCallback &operator=(const XObjectTypeCallback &) = delete;
  virtual ~XObjectTypeCallback();

  virtual void visitNumber(const XObject &object, double value) = 0;
  virtual void visitBoolean(const XObject &object, bool value) = 0;
  virtual void visitString(const XObject &object, const KestroDOMString &value) = 0;
  virtual void visitResultTreeFragment(const XObject &object,
                                       const KestroDocumentFragment &value) = 0;
  virtual void visitResultTreeFragment(const XObject &object, KestroDocumentFragment &value) = 0;
  virtual void visitNodeSet(const XObject &object, const NodeRefListBase &value) = 0;
  virtual void visitUnknown(const XObject &object, const KestroDOMString &name) = 0;
  virtual void visitNull(const XObject &object) = 0;

  XPathExecutionContext &getExecutionContext() const noexcept { return m_executionContext; }

private:
  XPathExecutionContext &m_executionContext;
};

} // namespace kestro
