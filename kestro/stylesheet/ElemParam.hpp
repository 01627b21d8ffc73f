// xsl:param
#pragma once

#include "kestro/stylesheet/ElemVariable.hpp"

namespace kestro {

/// A parameter: the value its caller passed when there is one (claimed from the
/// variables stack), otherwise its own default value.
class ElemParam : public ElemVariable {
public:
  ElemParam(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
            const AttributeListType &attributes, const Locator *locator);
  ~ElemParam() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
