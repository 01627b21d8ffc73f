// A literal of a compiled expression, presented as a string value without copying.
#pragma once

#include "kestro/xpath/XPathExpression.hpp"
#include "kestro/xpath/XStringBase.hpp"

namespace kestro {

/// Presents the text of a token of a compiled expression; its number is the
/// token's number. The token, and so its expression, must outlive the value.
class XTokenStringAdapter : public XStringBase {
public:
  using XToken = XPathExpression::XToken;

  XTokenStringAdapter(const XToken &token, MemoryManager &manager);
  XTokenStringAdapter(const XTokenStringAdapter &source, MemoryManager &manager);
  ~XTokenStringAdapter() override;

  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;

  using XStringBase::str;

protected:
  eObjectType getRealType() const override;

private:
  const XToken &m_value;
};

} // namespace kestro
