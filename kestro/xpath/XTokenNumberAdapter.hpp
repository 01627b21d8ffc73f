// A number literal of a compiled expression, presented as a value without copying.
#pragma once

#include "kestro/xpath/XNumberBase.hpp"
#include "kestro/xpath/XPathExpression.hpp"

namespace kestro {

/// Presents the number of a token of a compiled expression; the string form is the
/// token's text. The token, and so its expression, must outlive the value.
class XTokenNumberAdapter : public XNumberBase {
public:
  using XToken = XPathExpression::XToken;

  XTokenNumberAdapter(const XToken &token, MemoryManager &manager);
  XTokenNumberAdapter(const XTokenNumberAdapter &source, MemoryManager &manager);
  ~XTokenNumberAdapter() override;

  double num() const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;

  using XNumberBase::num;
  using XNumberBase::str;

protected:
  eObjectType getRealType() const override;

private:
  const XToken &m_value;
};

} // namespace kestro
