// The value of a variable that is not defined.
#pragma once

#include "kestro/xpath/XObject.hpp"

namespace kestro {

/// Stands for a reference to an undefined variable: false, NaN, and as a string the
/// message that says the variable is not defined.
class XUnknown : public XObject {
public:
  /// Makes the "<unknown>" type string; library start.
  static void initialize(MemoryManager &manager);
  static void terminate();

  static const KestroDOMString &s_unknownString; ///< "<unknown>"

  XUnknown(const KestroDOMString &name, MemoryManager &manager);
  XUnknown(const XUnknown &source, MemoryManager &manager);
  ~XUnknown() override;

  const KestroDOMString &getTypeString() const override;
  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

private:
  KestroDOMString m_value;
};

} // namespace kestro
