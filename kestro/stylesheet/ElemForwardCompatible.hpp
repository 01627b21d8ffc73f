// An XSLT element this processor does not know, in forwards-compatible mode.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Stands for an instruction of a later XSLT version: only its xsl:fallback
/// children run.
class ElemForwardCompatible : public ElemTemplateElement {
public:
  ElemForwardCompatible(StylesheetConstructionContext &constructionContext,
                        Stylesheet &stylesheet, const KestroDOMString &name,
                        const AttributeListType &attributes, const Locator *locator);
  ~ElemForwardCompatible() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
