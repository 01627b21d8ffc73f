// xsl:sort
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

namespace kestro {

class AVT;
class XPath;

/// A sort key of xsl:for-each or xsl:apply-templates: the select expression
/// (default ".") and the lang, data-type, order and case-order templates. It never
/// joins the template tree; its owner keeps it in its sort list.
class ElemSort : public ElemTemplateElement {
public:
  ElemSort(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
           const AttributeListType &attributes, const Locator *locator);
  ~ElemSort() override;

  const XPath *getSelectPattern() const { return m_select; }
  const AVT *getLangAVT() const { return m_lang; }
  const AVT *getDataTypeAVT() const { return m_dataType; }
  const AVT *getOrderAVT() const { return m_order; }
  const AVT *getCaseOrderAVT() const { return m_caseOrder; }

  bool childTypeAllowed(int token) const override;

private:
  const XPath *m_select = nullptr;
  const AVT *m_lang = nullptr;
  const AVT *m_dataType = nullptr;
  const AVT *m_order = nullptr;
  const AVT *m_caseOrder = nullptr;
};

} // namespace kestro
