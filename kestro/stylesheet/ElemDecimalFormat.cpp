#include "kestro/stylesheet/ElemDecimalFormat.hpp"

#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"

namespace kestro {

ElemDecimalFormat::ElemDecimalFormat(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const AttributeListType &attributes,
                                     const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_DECIMAL_FORMAT, locator,
                          Constants::ELEMNAME_DECIMALFORMAT_WITH_PREFIX_STRING),
      m_name(constructionContext.getMemoryManager()) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    const auto single = [&](KestroDOMChar &symbol) {
      if (KestroDOMString::length(value) != 1) {
        illegalAttributeValue(constructionContext, name, value);
      }
      symbol = value[0];
    };
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DECIMALSEPARATOR)) {
      single(m_symbols.decimalSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSEPARATOR)) {
      single(m_symbols.groupingSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_INFINITY)) {
      m_symbols.infinity.assign(value);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MINUSSIGN)) {
      single(m_symbols.minusSign);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_NAN)) {
      m_symbols.nan.assign(value);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PERCENT)) {
      single(m_symbols.percent);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PERMILLE)) {
      single(m_symbols.perMille);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_ZERODIGIT)) {
      single(m_symbols.zeroDigit);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DIGIT)) {
      single(m_symbols.digit);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PATTERNSEPARATOR)) {
      single(m_symbols.patternSeparator);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemDecimalFormat::~ElemDecimalFormat() = default;

bool ElemDecimalFormat::childTypeAllowed(int) const { return false; }

} // namespace kestro
