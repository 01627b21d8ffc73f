// xsl:if and xsl:when: an instruction with a test expression
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class XPath;

/// Reads the required `test` attribute of xsl:if and xsl:when and evaluates it; the
/// two differ only in who decides whether the children run.
class ElemTestElement : public ElemTemplateElement {
public:
  ~ElemTestElement() override;

  const XPath *getTest() const { return m_test; }
  /// The test's value at the current node (a selection event for trace listeners).
  bool evaluateTest(StylesheetExecutionContext &executionContext) const;

protected:
  ElemTestElement(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                  int token, const KestroDOMChar *elementName, const AttributeListType &attributes,
                  const Locator *locator);

private:
  const XPath *m_test = nullptr;
};

} // namespace kestro
