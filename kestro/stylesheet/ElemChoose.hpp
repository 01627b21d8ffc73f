// xsl:choose
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Runs the first xsl:when whose test is true, else its xsl:otherwise, else nothing.
class ElemChoose : public ElemTemplateElement {
public:
  ElemChoose(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
             const AttributeListType &attributes, const Locator *locator);
  ~ElemChoose() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
