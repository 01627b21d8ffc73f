// xsl:copy
#pragma once

#include "kestro/stylesheet/ElemUse.hpp"

namespace kestro {

/// Copies the current node without its children or attributes (an element keeps
/// its namespace nodes), then runs its content inside the copy; for the root the
/// content alone runs. Attribute sets apply only when an element is copied.
class ElemCopy : public ElemUse {
public:
  ElemCopy(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);
  ~ElemCopy() override;

  void execute(StylesheetExecutionContext &executionContext) const override;
};

} // namespace kestro
