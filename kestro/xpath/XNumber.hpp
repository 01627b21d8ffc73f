// The number value.
#pragma once

#include "kestro/xpath/XNumberBase.hpp"

namespace kestro {

/// A number. Its string form is made once, on first use by reference, and kept.
class XNumber : public XNumberBase {
public:
  XNumber(double value, MemoryManager &manager);
  XNumber(const XNumber &source, MemoryManager &manager);
  ~XNumber() override;

  double num() const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;

  /// Gives a recycled value a new number.
  void set(double value);

  using XNumberBase::num;
  using XNumberBase::str;

private:
  double m_value;
  // Empty until first asked for: no number has an empty string form.
  mutable KestroDOMString m_cachedStringValue;
};

} // namespace kestro
