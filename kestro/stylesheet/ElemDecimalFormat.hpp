// xsl:decimal-format
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

namespace kestro {

/// A decimal-format declaration: its name (empty for the default format) and the
/// symbols format-number uses with it. Every single-character symbol is checked to
/// be one character.
class ElemDecimalFormat : public ElemTemplateElement {
public:
  /// The symbols, with the XSLT defaults.
  struct Symbols {
    KestroDOMChar decimalSeparator = u'.';
    KestroDOMChar groupingSeparator = u',';
    KestroDOMString infinity{u"Infinity"};
    KestroDOMChar minusSign = u'-';
    KestroDOMString nan{u"NaN"};
    KestroDOMChar percent = u'%';
    KestroDOMChar perMille = 0x2030;
    KestroDOMChar zeroDigit = u'0';
    KestroDOMChar digit = u'#';
    KestroDOMChar patternSeparator = u';';
  };

  ElemDecimalFormat(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const AttributeListType &attributes, const Locator *locator);
  ~ElemDecimalFormat() override;

  const KestroQName &getNameQName() const { return m_name; }
  const Symbols &getSymbols() const { return m_symbols; }
  bool childTypeAllowed(int token) const override;

private:
  KestroQNameByValue m_name;
  Symbols m_symbols;
};

} // namespace kestro
