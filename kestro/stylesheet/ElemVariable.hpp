// xsl:variable
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

class XPath;

/// A variable, local (bound when it runs, visible to its following siblings and
/// their descendants) or top-level (evaluated lazily on first use, by the execution
/// context, through getValue).
class ElemVariable : public ElemTemplateElement {
public:
  ElemVariable(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator);
  ~ElemVariable() override;

  const KestroQName &getNameQName() const { return m_name; }
  bool isTopLevel() const { return m_isTopLevel; }
  void setTopLevel(bool value) { m_isTopLevel = value; }
  const XPath *getSelect() const { return m_select; }

  /// The value for `sourceNode`: the select expression's value, a result tree
  /// fragment of the children, or the empty string.
  XObjectPtr getValue(StylesheetExecutionContext &executionContext, KestroNode *sourceNode) const;
  void execute(StylesheetExecutionContext &executionContext) const override;
  void appendChildElem(ElemTemplateElement *child) override;

  /// The value rule shared by variables, parameters and xsl:with-param.
  static XObjectPtr computeValue(StylesheetExecutionContext &executionContext,
                                 const ElemTemplateElement &element, const XPath *select,
                                 KestroNode *contextNode);

protected:
  ElemVariable(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
               const AttributeListType &attributes, const Locator *locator, int token,
               const KestroDOMChar *elementName);

private:
  void init(StylesheetConstructionContext &constructionContext,
            const AttributeListType &attributes);

  KestroQNameByReference m_name;
  const XPath *m_select = nullptr;
  bool m_isTopLevel = false;
};

} // namespace kestro
