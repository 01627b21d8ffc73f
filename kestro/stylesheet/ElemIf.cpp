/*
 * Joins the test handling of ElemTestElement to the running of children: the base constructor
 * receives the attributes, and each execution evaluates the test afresh.
 */
#include "kestro/stylesheet/ElemIf.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemIf::ElemIf(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator)
    : ElemTestElement(constructionContext, stylesheet, StylesheetConstructionContext::ELEMNAME_IF,
                      Constants::ELEMNAME_IF_WITH_PREFIX_STRING, attributes, locator) {}

void ElemIf::execute(StylesheetExecutionContext &executionContext) const {
  // The event is fired before the test, so listeners also hear of an xsl:if whose test is false.
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  if (evaluateTest(executionContext)) {
    executeChildren(executionContext);
  }
}

} // namespace kestro
