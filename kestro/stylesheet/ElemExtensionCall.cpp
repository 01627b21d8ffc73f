/*
 * Represents an extension element, which at run time only gives a warning and hands over to its
 * fallbacks. Without an xsl:fallback child the warning is all that happens.
 */
#include "kestro/stylesheet/ElemExtensionCall.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

// The attributes are left unread because their meaning belongs to the extension. The token set
// here is what ElemFallback looks for in its parent.
ElemExtensionCall::ElemExtensionCall(StylesheetConstructionContext &constructionContext,
                                     Stylesheet &stylesheet, const KestroDOMString &name,
                                     const AttributeListType &, const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_EXTENSION_CALL, locator,
                          name.c_str()) {}

ElemExtensionCall::~ElemExtensionCall() = default;

void ElemExtensionCall::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  warn(executionContext, KestroMessages::ExtensionElementsNotSupported);
  // executeChildren would also run the other children, which are input for the extension and not
  // meant for the result.
  for (const ElemTemplateElement *child = getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    if (child->getXSLToken() == StylesheetConstructionContext::ELEMNAME_FALLBACK) {
      child->execute(executionContext);
    }
  }
}

} // namespace kestro
