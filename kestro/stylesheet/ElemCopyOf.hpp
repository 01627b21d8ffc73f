// xsl:copy-of
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class XPath;

/// Copies the value of its expression to the result: nodes with their attributes,
/// namespaces and subtrees, fragments child by child, other values as text.
class ElemCopyOf : public ElemTemplateElement {
public:
  ElemCopyOf(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
             const AttributeListType &attributes, const Locator *locator);
  ~ElemCopyOf() override;

  bool childTypeAllowed(int token) const override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  const XPath *m_select = nullptr;
};

} // namespace kestro
