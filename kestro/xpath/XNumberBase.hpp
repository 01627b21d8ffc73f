// What every number value shares.
#pragma once

#include "kestro/xpath/XObject.hpp"

namespace kestro {

/// The base of the number values: the type string, the boolean form and the
/// callback follow from num().
class XNumberBase : public XObject {
public:
  explicit XNumberBase(MemoryManager &manager);
  XNumberBase(const XNumberBase &source, MemoryManager &manager);
  ~XNumberBase() override;

  const KestroDOMString &getTypeString() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

  // The context-free forms stay for the derived classes to give.
  using XObject::num;
  using XObject::str;
};

} // namespace kestro
