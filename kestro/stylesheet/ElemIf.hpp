// xsl:if
#pragma once

#include "kestro/stylesheet/ElemTestElement.hpp"

namespace kestro {

/// Its children run when the test is true.
class ElemIf : public ElemTestElement {
public:
  ElemIf(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
         const AttributeListType &attributes, const Locator *locator);

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
