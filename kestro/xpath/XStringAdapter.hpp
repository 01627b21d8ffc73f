// A string value that presents another value's string form.
#pragma once

#include "kestro/xpath/XObjectPtr.hpp"
#include "kestro/xpath/XStringBase.hpp"

namespace kestro {

/// Presents the string form of another value, which it keeps alive, without
/// copying it.
class XStringAdapter : public XStringBase {
public:
  XStringAdapter(const XObjectPtr &value, MemoryManager &manager,
                 XPathExecutionContext *executionContext = nullptr);
  XStringAdapter(const XStringAdapter &) = delete;
  XStringAdapter &operator=(const XStringAdapter &) = delete;
  ~XStringAdapter() override;

  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;

protected:
  eObjectType getRealType() const override;

private:
  // Counted by hand: while its factory resets, a value of that factory may be
  // destroyed before this adapter, and must then not be released again.
  XObject *m_value;
  XObjectFactory *const m_valueFactory;
};

} // namespace kestro
