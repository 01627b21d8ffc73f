// xsl:attribute
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class AVT;

/// Adds an attribute to the pending result element: the name (and namespace) are
/// computed, the value is the text its children write. A namespace gets a prefix
/// that is bound to it in the result (declaring one, generated when needed). With no
/// open element, an illegal name, the name "xmlns" or an undeclared prefix it warns
/// and makes nothing.
class ElemAttribute : public ElemTemplateElement {
public:
  ElemAttribute(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                const AttributeListType &attributes, const Locator *locator);
  ~ElemAttribute() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

  /// The children allowed in elements whose content becomes text (xsl:attribute,
  /// xsl:comment, xsl:processing-instruction).
  static bool isTextContentChild(int token);

private:
  const AVT *m_nameAVT = nullptr;
  const AVT *m_namespaceAVT = nullptr;
};

} // namespace kestro
