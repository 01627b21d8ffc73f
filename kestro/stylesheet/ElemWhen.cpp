#include "kestro/stylesheet/ElemWhen.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XPath.hpp"

namespace kestro {

ElemWhen::ElemWhen(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_WHEN, locator,
                          Constants::ELEMNAME_WHEN_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_TEST)) {
      m_test = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (m_test == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_TEST);
  }
}

ElemWhen::~ElemWhen() = default;

bool ElemWhen::evaluateTest(StylesheetExecutionContext &executionContext) const {
  bool result = false;
  m_test->execute(executionContext.getCurrentNode(), *this, executionContext, result);
  return result;
}

void ElemWhen::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // The choice was made by the enclosing xsl:choose.
  executeChildren(executionContext);
}

} // namespace kestro
