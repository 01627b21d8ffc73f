// xsl:element
#pragma once

#include "kestro/stylesheet/ElemUse.hpp"

namespace kestro {

class AVT;

/// Makes a result element whose name (and namespace) are computed. An illegal name
/// or an undeclared prefix is warned about: no element is made, but the content
/// runs into the enclosing element (without its attributes).
class ElemElement : public ElemUse {
public:
  ElemElement(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              const AttributeListType &attributes, const Locator *locator);
  ~ElemElement() override;

  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  /// Runs the children while no element of this one is open: attributes would go to
  /// the enclosing element, so xsl:attribute children are left out.
  void executeChildrenWithoutAttributes(StylesheetExecutionContext &executionContext) const;

  const AVT *m_nameAVT = nullptr;
  const AVT *m_namespaceAVT = nullptr;
};

} // namespace kestro
