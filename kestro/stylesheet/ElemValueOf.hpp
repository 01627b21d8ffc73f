// xsl:value-of
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class XPath;

/// Writes the string value of its expression as text. A plain `.` or a node-set
/// expression is written without building a string value object on the way.
class ElemValueOf : public ElemTemplateElement {
public:
  ElemValueOf(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              const AttributeListType &attributes, const Locator *locator);
  ~ElemValueOf() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  const XPath *m_select = nullptr;
  bool m_disableOutputEscaping = false;
};

} // namespace kestro
