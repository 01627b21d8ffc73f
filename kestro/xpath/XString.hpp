// The string value that owns its text.
#pragma once

#include "kestro/xpath/XStringBase.hpp"

namespace kestro {

/// A string value holding its own copy of the text.
class XString : public XStringBase {
public:
  XString(const KestroDOMString &value, MemoryManager &manager);
  XString(const KestroDOMChar *units, MemoryManager &manager);
  XString(const KestroDOMChar *units, size_type length, MemoryManager &manager);
  XString(const XString &source, MemoryManager &manager);
  ~XString() override;

  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;

  /// Gives a recycled value new text.
  void set(const KestroDOMString &value);

  using XStringBase::str;

private:
  KestroDOMString m_value;
};

} // namespace kestro
