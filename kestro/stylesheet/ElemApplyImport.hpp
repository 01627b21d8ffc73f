// xsl:apply-imports
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Processes the current node with the templates imported into the module of the
/// current template rule, in the current mode.
class ElemApplyImport : public ElemTemplateElement {
public:
  ElemApplyImport(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                  const AttributeListType &attributes, const Locator *locator);
  ~ElemApplyImport() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
