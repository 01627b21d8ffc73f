// xsl:attribute-set
#pragma once

#include "kestro/stylesheet/ElemUse.hpp"

namespace kestro {

/// A named set of xsl:attribute instructions, applied to a result element by
/// use-attribute-sets. It runs in a context of its own: the caller's local
/// variables are not visible, its own are; a set reached again while it runs is an
/// infinite recursion.
class ElemAttributeSet : public ElemUse {
public:
  ElemAttributeSet(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator);
  ~ElemAttributeSet() override;

  const KestroQName &getNameQName() const { return m_name; }
  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  KestroQNameByValue m_name;
};

} // namespace kestro
