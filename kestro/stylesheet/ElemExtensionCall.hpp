// An extension element.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// An element in an extension namespace. No extension elements are implemented: it
/// warns that they are not supported and runs its xsl:fallback children.
class ElemExtensionCall : public ElemTemplateElement {
public:
  ElemExtensionCall(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                    const KestroDOMString &name, const AttributeListType &attributes,
                    const Locator *locator);
  ~ElemExtensionCall() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
