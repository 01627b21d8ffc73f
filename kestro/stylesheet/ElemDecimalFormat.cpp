/*
 * Turns the attributes of xsl:decimal-format into a name and a set of number symbols. As a
 * declaration it writes nothing to the result, so all its work is done in the constructor and the
 * outcome is read through the getters. An attribute that is absent leaves its symbol as
 * KestroDecimalFormatSymbols initialised it.
 */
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
      m_name(constructionContext.getMemoryManager()),
      m_symbols(constructionContext.getMemoryManager()) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    // Takes the setter as a member pointer, so the length check and the store are written once for
    // the eight single-character symbols. It captures by reference and is made anew on each pass,
    // so it sees the current attribute's name and value.
    const auto single = [&](void (KestroDecimalFormatSymbols::*set)(KestroDOMChar)) {
      // A value of "," has length 1 and passes, while an empty value (0) or "::" (2) is reported.
      if (KestroDOMString::length(value) != 1) {
        illegalAttributeValue(constructionContext, name, value);
      }
      (m_symbols.*set)(value[0]);
    };
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      // The name is optional, which is why no missing-attribute check follows the loop.
      processQNameAttribute(constructionContext, name, value, m_name);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DECIMALSEPARATOR)) {
      single(&KestroDecimalFormatSymbols::setDecimalSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSEPARATOR)) {
      single(&KestroDecimalFormatSymbols::setGroupingSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_INFINITY)) {
      // Infinity and NaN are shown as whole strings, so they bypass the one-character check and
      // may have any length.
      m_symbols.setInfinity(value);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MINUSSIGN)) {
      single(&KestroDecimalFormatSymbols::setMinusSign);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_NAN)) {
      m_symbols.setNaN(value);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PERCENT)) {
      single(&KestroDecimalFormatSymbols::setPercent);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PERMILLE)) {
      single(&KestroDecimalFormatSymbols::setPerMill);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_ZERODIGIT)) {
      single(&KestroDecimalFormatSymbols::setZeroDigit);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DIGIT)) {
      single(&KestroDecimalFormatSymbols::setDigit);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_PATTERNSEPARATOR)) {
      single(&KestroDecimalFormatSymbols::setPatternSeparator);
    } else {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemDecimalFormat::~ElemDecimalFormat() = default;

bool ElemDecimalFormat::childTypeAllowed(int) const { return false; }

} // namespace kestro
