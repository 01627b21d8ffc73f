/*
 * Runs the children of a chosen xsl:when branch.
 */
#include "kestro/stylesheet/ElemWhen.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemWhen::ElemWhen(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator)
    : ElemTestElement(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_WHEN,
                      Constants::ELEMNAME_WHEN_WITH_PREFIX_STRING, attributes, locator) {}

// Does not call evaluateTest, so the caller must already have found the test true; called
// directly, it would run the children whatever the test says.
void ElemWhen::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // The choice was made by the enclosing xsl:choose.
  executeChildren(executionContext);
}

} // namespace kestro
