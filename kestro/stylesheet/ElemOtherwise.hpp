// xsl:otherwise
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// The branch of xsl:choose taken when no xsl:when test is true.
class ElemOtherwise : public ElemTemplateElement {
public:
  ElemOtherwise(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);
  ~ElemOtherwise() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
