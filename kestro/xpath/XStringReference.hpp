// A string value over text it does not own.
#pragma once

#include "kestro/xpath/XStringBase.hpp"

namespace kestro {

/// A string value that refers to a string owned elsewhere (a stylesheet constant,
/// a node's text); the string must outlive the value.
class XStringReference : public XStringBase {
public:
  XStringReference(const KestroDOMString &value, MemoryManager &manager);
  XStringReference(const XStringReference &source, MemoryManager &manager);
  ~XStringReference() override;

  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;

  using XStringBase::str;

protected:
  eObjectType getRealType() const override;

private:
  const KestroDOMString &m_value;
};

} // namespace kestro
