// xsl:comment
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Writes a comment whose text is what its children write. A "--" or a final "-"
/// would end the comment early or make it ill-formed, so a space is put after each
/// such '-'.
class ElemComment : public ElemTemplateElement {
public:
  ElemComment(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              const AttributeListType &attributes, const Locator *locator);
  ~ElemComment() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
