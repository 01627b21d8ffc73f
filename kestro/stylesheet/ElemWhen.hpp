// xsl:when
#pragma once

#include "kestro/stylesheet/ElemTestElement.hpp"

namespace kestro {

/// Its children run when the test is true and it is the first such branch of its
/// xsl:choose (the choose evaluates the tests).
class ElemWhen : public ElemTestElement {
public:
  ElemWhen(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
