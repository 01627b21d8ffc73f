/*
 * Implements xsl:choose as a walk over the child elements in document order that ends at the first
 * branch taken. The tests belong to the ElemWhen children; this class asks for each result in turn
 * and runs the winner, so at most one branch runs per execution.
 */
#include "kestro/stylesheet/ElemChoose.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemWhen.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemChoose::ElemChoose(StylesheetConstructionContext &constructionContext,
                       Stylesheet &stylesheet, const AttributeListType &attributes,
                       const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_CHOOSE, locator,
                          Constants::ELEMNAME_CHOOSE_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    if (!processSpaceAttr(constructionContext, name, attributes.getValue(i))) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemChoose::~ElemChoose() = default;

bool ElemChoose::childTypeAllowed(int token) const {
  return token == StylesheetConstructionContext::ELEMNAME_WHEN ||
         token == StylesheetConstructionContext::ELEMNAME_OTHERWISE;
}

void ElemChoose::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  for (const ElemTemplateElement *child = getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    const int token = child->getXSLToken();
    if (token == StylesheetConstructionContext::ELEMNAME_WHEN) {
      // The token check above is what permits this downcast. With tests false, true, true, the
      // second branch runs and the third test is not even evaluated.
      if (static_cast<const ElemWhen *>(child)->evaluateTest(executionContext)) {
        child->execute(executionContext);
        return;
      }
    } else if (token == StylesheetConstructionContext::ELEMNAME_OTHERWISE) {
      // An xsl:otherwise has no test, so it is taken as soon as it is reached and ends the walk.
      child->execute(executionContext);
      return;
    }
  }
}

} // namespace kestro
