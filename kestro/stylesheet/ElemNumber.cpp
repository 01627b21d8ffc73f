/*
 * Formats the value of an expression and writes it as text to the result. Construction compiles
 * the attributes and checks what can be checked without running the stylesheet. Execution
 * evaluates the formatting templates, then the value, and passes both to NumberFormatting; text is
 * written only if no problem is reported. Without a value expression, execution ends in an error.
 */
#include "kestro/stylesheet/ElemNumber.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/KestroNumberFormat.hpp"
#include "kestro/stylesheet/NumberFormatting.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"

#include <cmath>
#include <memory>

namespace kestro {

ElemNumber::ElemNumber(StylesheetConstructionContext &constructionContext,
                       Stylesheet &stylesheet, const AttributeListType &attributes,
                       const Locator *locator, unsigned long id)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_NUMBER, locator,
                          Constants::ELEMNAME_NUMBER_WITH_PREFIX_STRING),
      m_id(id) {
  MemoryManager &manager = constructionContext.getMemoryManager();
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMString value(attributes.getValue(i), manager);
    const KestroDOMString attributeName(name, manager);
    if (StylesheetText::equals(name, Constants::ATTRNAME_LEVEL)) {
      // The comparison is exact, so "Single" is reported as illegal. Without the attribute the
      // level stays eSingle.
      if (value == u"single") {
        m_level = eSingle;
      } else if (value == u"multiple") {
        m_level = eMultiple;
      } else if (value == u"any") {
        m_level = eAny;
      } else {
        illegalAttributeValue(constructionContext, name, value.c_str());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_COUNT)) {
      // Patterns and the value expression are compiled here without the two false arguments that
      // xsl:key passes, as variable references are allowed in them.
      m_countMatchPattern = constructionContext.createMatchPattern(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_FROM)) {
      m_fromMatchPattern = constructionContext.createMatchPattern(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_VALUE)) {
      m_valueExpr = constructionContext.createXPath(getLocator(), value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_FORMAT)) {
      m_format = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_LANG)) {
      m_lang = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_LETTERVALUE)) {
      m_letterValue = constructionContext.createAVT(getLocator(), attributeName, value, *this);
      // Only a simple template has its final text at this point. One such as {$kind} matches
      // neither word yet may evaluate to either, so it is left to the run-time formatting.
      if (m_letterValue->isSimple() && value != u"alphabetic" && value != u"traditional") {
        constructionContext.error(KestroMessages::LetterValueInvalid, getLocator());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSEPARATOR)) {
      m_groupingSeparator =
          constructionContext.createAVT(getLocator(), attributeName, value, *this);
      // The length is tested only for a simple template: {$sep} has six characters here but may
      // yield one. Among simple values, both an empty string and ",," are refused.
      if (m_groupingSeparator->isSimple() && value.length() != 1) {
        constructionContext.error(KestroMessages::GroupingSeparatorLength, getLocator());
      }
    } else if (StylesheetText::equals(name, Constants::ATTRNAME_GROUPINGSIZE)) {
      m_groupingSize = constructionContext.createAVT(getLocator(), attributeName, value, *this);
    } else if (!processSpaceAttr(constructionContext, name, value.c_str())) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemNumber::~ElemNumber() = default;

// xsl:number is an empty element, so every child token is refused.
bool ElemNumber::childTypeAllowed(int) const { return false; }

void ElemNumber::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  // The value expression is used further down without another null check, so execution relies on
  // this branch ending in the error.
  if (m_valueExpr == nullptr) {
    // Counting source nodes (level, count, from) belongs to the numbering machinery.
    const KestroDOMString what(Constants::ELEMNAME_NUMBER_WITH_PREFIX_STRING, manager);
    error(executionContext, KestroMessages::FunctionNotImplemented_1Param, &what);
  }
  KestroNode *const current = executionContext.getCurrentNode();
  // These strings must outlive the call to formatValue, because settings holds pointers to them,
  // not copies.
  KestroDOMString format(manager);
  KestroDOMString lang(manager);
  KestroDOMString letterValue(manager);
  KestroDOMString groupingSeparator(manager);
  KestroDOMString groupingSize(manager);
  NumberFormatting::Settings settings;
  // Fills one setting. If the attribute is absent the slot is not assigned, which keeps "not
  // given" distinct from "given but empty": grouping-separator="" leaves a pointer to an empty
  // string.
  const auto evaluate = [&](const AVT *avt, KestroDOMString &text, const KestroDOMString *&slot) {
    if (avt != nullptr) {
      avt->evaluate(text, current, *this, executionContext);
      slot = &text;
    }
  };
  evaluate(m_format, format, settings.format);
  evaluate(m_lang, lang, settings.lang);
  evaluate(m_letterValue, letterValue, settings.letterValue);
  evaluate(m_groupingSeparator, groupingSeparator, settings.groupingSeparator);
  evaluate(m_groupingSize, groupingSize, settings.groupingSize);
  double value = 0;
  // The value is fetched directly as a double, so the formatting receives a number whatever type
  // the expression has. It is evaluated with the same current node as the templates above.
  m_valueExpr->execute(current, *this, executionContext, value);
  // The formatter is created for each execution and released through its own deleter when this
  // function leaves, by an error as well.
  const std::unique_ptr<KestroNumberFormat, KestroNumberFormat::Deleter> formatter(
      KestroNumberFormat::create(manager));
  KestroDOMString text(manager);
  const NumberFormatting::eProblem problem =
      NumberFormatting::formatValue(value, settings, *formatter, text);
  // Formatting reports trouble through a code instead of throwing; it is turned into a stylesheet
  // error here, ahead of any output.
  if (problem != NumberFormatting::eNoProblem) {
    error(executionContext, NumberFormatting::getMessageCode(problem));
  }
  executionContext.characters(text.c_str(), text.length());
}

} // namespace kestro
