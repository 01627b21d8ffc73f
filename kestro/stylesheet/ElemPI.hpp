// xsl:processing-instruction
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class AVT;

/// Writes a processing instruction: the target is computed and must be an NCName
/// other than "xml" in any case; the data is what its children write, with a space
/// put into every "?>" so that the instruction cannot end early.
class ElemPI : public ElemTemplateElement {
public:
  ElemPI(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
         const AttributeListType &attributes, const Locator *locator);
  ~ElemPI() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  const AVT *m_nameAVT = nullptr;
};

} // namespace kestro
