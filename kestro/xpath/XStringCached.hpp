// A string value over a scratch string borrowed from the execution context.
#pragma once

#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XStringBase.hpp"

namespace kestro {

/// A string value built in a scratch string of the execution context: it takes
/// the string over from the guard that borrowed it and gives it back to that
/// context when it is destroyed. The context must outlive the value.
class XStringCached : public XStringBase {
public:
  XStringCached(XPathExecutionContext::GetCachedString &value, MemoryManager &manager);
  XStringCached(const XStringCached &) = delete;
  XStringCached &operator=(const XStringCached &) = delete;
  ~XStringCached() override;

  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;

  using XStringBase::str;

protected:
  eObjectType getRealType() const override;

private:
  XPathExecutionContext *const m_context;
  KestroDOMString &m_value;
};

} // namespace kestro
