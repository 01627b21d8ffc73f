// xsl:decimal-format
#pragma once

#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

namespace kestro {

/// A decimal-format declaration: its name (empty for the default format) and the
/// symbols format-number uses with it. A symbol attribute that is not one character
/// is a warning and keeps the default; an empty infinity or NaN text means the
/// default text. Declaring a name (or the default format) again with any different
/// symbol is an error wherever the earlier declaration is, whatever its import
/// precedence; an identical redeclaration is accepted.
class ElemDecimalFormat : public ElemTemplateElement {
public:
  ElemDecimalFormat(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const AttributeListType &attributes, const Locator *locator);
  ~ElemDecimalFormat() override;

  const KestroQName &getNameQName() const { return m_name; }
  const KestroDecimalFormatSymbols &getSymbols() const { return m_symbols; }
  bool childTypeAllowed(int token) const override;

private:
  KestroQNameByValue m_name;
  KestroDecimalFormatSymbols m_symbols;
};

} // namespace kestro
