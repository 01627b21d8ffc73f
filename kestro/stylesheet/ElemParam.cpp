/*
 * Binds a parameter at run time. execute() first asks the context for a passed value under the
 * element's name and stops if there is one; otherwise it pushes the default as a new variable,
 * tied to the parent element.
 */
#include "kestro/stylesheet/ElemParam.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemParam::ElemParam(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                     const AttributeListType &attributes, const Locator *locator)
    : ElemVariable(constructionContext, stylesheet, attributes, locator,
                   StylesheetConstructionContext::ELEMNAME_PARAM,
                   Constants::ELEMNAME_PARAM_WITH_PREFIX_STRING) {}

ElemParam::~ElemParam() = default;

void ElemParam::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  // A passed value was bound by the caller; claiming it makes it visible.
  if (!executionContext.getParamVariable(getNameQName()).null()) {
    return;
  }
  // The default is evaluated only when nothing was passed, with the current node as its context.
  XObjectPtr value = getValue(executionContext, executionContext.getCurrentNode());
  executionContext.pushVariable(getNameQName(), value, getParentNodeElem());
}

} // namespace kestro
