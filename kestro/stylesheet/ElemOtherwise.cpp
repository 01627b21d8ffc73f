/*
 * Builds and runs a plain container: the constructor vets the attributes, and execute() fires the
 * trace event, then runs the children in document order. Whether the branch is taken is not tested
 * here, so the caller decides that before calling execute().
 */
#include "kestro/stylesheet/ElemOtherwise.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemOtherwise::ElemOtherwise(StylesheetConstructionContext &constructionContext,
                   Stylesheet &stylesheet, const AttributeListType &attributes,
                   const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_OTHERWISE, locator,
                          Constants::ELEMNAME_OTHERWISE_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    // xml:space is tried first and sets m_spacePreserve; other names must pass isAttrOK() or raise
    // an error.
    if (!processSpaceAttr(constructionContext, name, attributes.getValue(i))) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
}

ElemOtherwise::~ElemOtherwise() = default;

void ElemOtherwise::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  executeChildren(executionContext);
}

} // namespace kestro
