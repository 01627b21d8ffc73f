// The boolean value.
#pragma once

#include "kestro/xpath/XObject.hpp"

namespace kestro {

/// true() or false(). Factories share one instance of each.
class XBoolean : public XObject {
public:
  XBoolean(bool value, MemoryManager &manager);
  // Takes only the flag from `source`; the copy is tied to `manager`, whichever manager the source
  // uses.
  XBoolean(const XBoolean &source, MemoryManager &manager);
  ~XBoolean() override;

  const KestroDOMString &getTypeString() const override;
  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  // `function` selects the listener member that is to receive the text.
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

  // Reads the flag directly, with no execution context and no virtual call.
  bool getValue() const noexcept { return m_value; }

private:
  // Constant because one instance may serve many holders: a change would reach all of them. It
  // also leaves the class without a usable implicit assignment, so a different value means a
  // different object.
  const bool m_value;
};

} // namespace kestro
