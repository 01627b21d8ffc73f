/*
 * Runs template selection again for the node that is already current, looking only at modules
 * imported into the one that holds the running rule. The constructor knows no attributes of its
 * own. execute passes node, mode and module to ElemApplyTemplates::transformNode, which falls back
 * to the built-in rule when no imported template matches.
 */
#include "kestro/stylesheet/ElemApplyImport.hpp"

#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemApplyTemplates.hpp"
#include "kestro/stylesheet/ElemTemplate.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"

namespace kestro {

ElemApplyImport::ElemApplyImport(StylesheetConstructionContext &constructionContext,
                                 Stylesheet &stylesheet, const AttributeListType &attributes,
                                 const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_APPLY_IMPORTS, locator,
                          Constants::ELEMNAME_APPLY_IMPORTS_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    checkUnknownAttribute(constructionContext, attributes.getName(i), false);
  }
}

ElemApplyImport::~ElemApplyImport() = default;

bool ElemApplyImport::childTypeAllowed(int) const { return false; }

void ElemApplyImport::execute(StylesheetExecutionContext &executionContext) const {
  const ElemTemplate *current = executionContext.getCurrentTemplate();
  if (current == nullptr) {
    error(executionContext, KestroMessages::NoCurrentTemplate);
  }
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  KestroNode *const node = executionContext.getCurrentNode();
  // No child element is allowed here, so there is never a parameter to pass on.
  const ElemWithParam::ParamVectorType noParams;
  // The node is already current and keeps its place in the context list, so the single-node call
  // is enough; transformNodes would open new scopes.
  ElemApplyTemplates::transformNode(executionContext, this, *node,
                                    executionContext.getCurrentMode(), noParams,
                                    &current->getStylesheet());
}

} // namespace kestro
