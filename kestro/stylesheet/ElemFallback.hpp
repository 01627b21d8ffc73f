// xsl:fallback
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// What to do instead of an instruction this processor does not know: its children
/// run only when its parent is such an instruction (an unknown XSLT element in
/// forwards-compatible mode, or an extension element); anywhere else it does nothing.
class ElemFallback : public ElemTemplateElement {
public:
  ElemFallback(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);
  ~ElemFallback() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
