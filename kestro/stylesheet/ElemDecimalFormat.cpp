#include "kestro/stylesheet/ElemDecimalFormat.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/Stylesheet.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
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
    // A symbol is one UTF-16 unit, so a character outside the BMP cannot be one.
    const auto single = [&](void (KestroDecimalFormatSymbols::*set)(KestroDOMChar)) {
      if (KestroDOMString::length(value) == 1) {
        (m_symbols.*set)(value[0]);
        return;
      }
      KestroDOMString message(constructionContext.getMemoryManager());
      KestroMessageLoader::getMessage(message,
                                      KestroMessages::ElementHasIllegalAttributeValue_3Param,
                                      getElementName().c_str(), name, value);
      constructionContext.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING,
                                  message, getLocator(), nullptr);
    };
    // An empty text keeps the default: infinity="" is "Infinity".
    const auto text = [&](void (KestroDecimalFormatSymbols::*set)(const KestroDOMChar *)) {
      if (KestroDOMString::length(value) != 0) {
        (m_symbols.*set)(value);
      }
    };
    if (StylesheetText::equals(name, Constants::ATTRNAME_NAME)) {
      processQNameAttribute(constructionContext, name, value, m_name);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_DECIMALSEPARATOR)) {
      single(&KestroDecimalFormatSymbols::setDecimalSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSEPARATOR)) {
      single(&KestroDecimalFormatSymbols::setGroupingSeparator);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_INFINITY)) {
      text(&KestroDecimalFormatSymbols::setInfinity);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_MINUSSIGN)) {
      single(&KestroDecimalFormatSymbols::setMinusSign);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_NAN)) {
      text(&KestroDecimalFormatSymbols::setNaN);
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
  // Every module read so far hangs below the root already (an import is entered
  // before it is read), and any earlier declarations of this name agree with each
  // other, so the first one found stands for all of them. The root's own lookup table
  // is only built after reading, so the modules are walked.
  const Stylesheet &root = stylesheet.getStylesheetRoot();
  const KestroDecimalFormatSymbols *earlier = root.Stylesheet::getDecimalFormatSymbols(m_name);
  if (earlier == nullptr) {
    earlier = stylesheet.getDecimalFormatSymbols(m_name);
  }
  if (earlier != nullptr && *earlier != m_symbols) {
    constructionContext.error(KestroMessages::DuplicateElementDefinition_1Param, getLocator(),
                              Constants::ELEMNAME_DECIMALFORMAT_WITH_PREFIX_STRING);
  }
}

ElemDecimalFormat::~ElemDecimalFormat() = default;

bool ElemDecimalFormat::childTypeAllowed(int) const { return false; }

} // namespace kestro
