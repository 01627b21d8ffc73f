// xsl:text
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

/// Holds the settings of an xsl:text while it is read; its text becomes a text
/// literal of its parent, whitespace included. It never joins the tree itself.
class ElemText : public ElemTemplateElement {
public:
  ElemText(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);
  ~ElemText() override;

  bool getDisableOutputEscaping() const { return m_disableOutputEscaping; }
  bool childTypeAllowed(int token) const override;

private:
  bool m_disableOutputEscaping = false;
};

} // namespace kestro
