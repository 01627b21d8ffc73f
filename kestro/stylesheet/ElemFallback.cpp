/*
 * Implements xsl:fallback, which decides for itself whether it is active by looking at its
 * parent's token.
 */
#include "kestro/stylesheet/ElemFallback.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemFallback::ElemFallback(StylesheetConstructionContext &constructionContext,
                   Stylesheet &stylesheet, const AttributeListType &attributes,
                   const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_FALLBACK, locator,
                          Constants::ELEMNAME_FALLBACK_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    if (!processSpaceAttr(constructionContext, name, attributes.getValue(i))) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemFallback::~ElemFallback() = default;

void ElemFallback::execute(StylesheetExecutionContext &executionContext) const {
  const ElemTemplateElement *parent = getParentNodeElem();
  if (parent == nullptr) {
    return;
  }
  const int token = parent->getXSLToken();
  // This test lets ordinary instructions run all their children without filtering: a fallback
  // inside xsl:copy is executed like its siblings but returns here with no output. Any new kind of
  // unsupported parent has to be added to this condition.
  if (token != StylesheetConstructionContext::ELEMNAME_FORWARD_COMPATIBLE &&
      token != StylesheetConstructionContext::ELEMNAME_EXTENSION_CALL) {
    return;
  }
  // Tracing comes after the parent test, so listeners hear only of fallbacks that really run.
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  executeChildren(executionContext);
}

} // namespace kestro
