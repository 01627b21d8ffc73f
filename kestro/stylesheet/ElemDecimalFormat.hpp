// xsl:decimal-format
#pragma once

#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

namespace kestro {

/// A decimal-format declaration: its name (empty for the default format) and the
/// symbols format-number uses with it. Every single-character symbol is checked to
/// be one character.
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
