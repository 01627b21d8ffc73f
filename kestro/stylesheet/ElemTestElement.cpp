/*
 * Turns a required test attribute into an XPath expression and evaluates it to a bool on request.
 * The expression is built once, in the constructor, and evaluateTest runs it against whatever node
 * is current at the time of the call. It only returns the answer; acting on it is left to the
 * caller.
 */
#include "kestro/stylesheet/ElemTestElement.hpp"

#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

ElemTestElement::ElemTestElement(StylesheetConstructionContext &constructionContext,
                                 Stylesheet &stylesheet, int token,
                                 const KestroDOMChar *elementName,
                                 const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet, token, locator, elementName) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_TEST)) {
      m_test = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      // Reached only when processSpaceAttr returns false, so an attribute it accepts is not
      // checked as unknown.
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (m_test == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_TEST);
  }
}

ElemTestElement::~ElemTestElement() = default;

bool ElemTestElement::evaluateTest(StylesheetExecutionContext &executionContext) const {
  bool result = false;
  // This overload writes its answer into the bool passed as the last argument, so there is no
  // value object to convert afterwards.
  m_test->execute(executionContext.getCurrentNode(), *this, executionContext, result);
  // Comes after the evaluation because the event carries the result, whether true or false.
  if (executionContext.hasTraceListeners()) {
    executionContext.fireSelectEvent(SelectionEvent(
        executionContext, executionContext.getCurrentNode(), *this,
        KestroDOMString(u"test", executionContext.getMemoryManager()), *m_test, result));
  }
  return result;
}

} // namespace kestro
