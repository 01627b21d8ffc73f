// xsl:if
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class XPath;

/// Holds a test expression; its children run when the test is true.
class ElemIf : public ElemTemplateElement {
public:
  ElemIf(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
         const AttributeListType &attributes, const Locator *locator);
  ~ElemIf() override;

  const XPath *getTest() const { return m_test; }
  /// The test's value at the current node.
  bool evaluateTest(StylesheetExecutionContext &executionContext) const;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  const XPath *m_test = nullptr;
};

} // namespace kestro
