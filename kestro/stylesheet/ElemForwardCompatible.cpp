/*
 * Walks the direct children in document order and executes those whose token is ELEMNAME_FALLBACK,
 * passing over everything else inside the unknown instruction. The constructor hands the element's
 * name from the stylesheet to the base class and leaves its attributes unread, so unfamiliar ones
 * raise no error here.
 */
#include "kestro/stylesheet/ElemForwardCompatible.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemForwardCompatible::ElemForwardCompatible(StylesheetConstructionContext &constructionContext,
                                             Stylesheet &stylesheet, const KestroDOMString &name,
                                             const AttributeListType &,
                                             const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_FORWARD_COMPATIBLE, locator,
                          name.c_str()) {}

ElemForwardCompatible::~ElemForwardCompatible() = default;

void ElemForwardCompatible::execute(StylesheetExecutionContext &executionContext) const {
  for (const ElemTemplateElement *child = getFirstChildElem(); child != nullptr;
       child = child->getNextSiblingElem()) {
    // Two fallback children both run, one after the other; with none, the element has no effect.
    if (child->getXSLToken() == StylesheetConstructionContext::ELEMNAME_FALLBACK) {
      child->execute(executionContext);
    }
  }
}

} // namespace kestro
