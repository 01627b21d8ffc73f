// xsl:key
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

namespace kestro {

class XPath;

/// A key declaration: its name, the pattern of the nodes it indexes and the use
/// expression giving their key values. Both are compiled with variable references
/// and key() disallowed.
class ElemKey : public ElemTemplateElement {
public:
  ElemKey(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
          const AttributeListType &attributes, const Locator *locator);
  ~ElemKey() override;

  const KestroQName &getNameQName() const { return m_name; }
  const XPath *getMatchPattern() const { return m_match; }
  const XPath *getUseExpression() const { return m_use; }
  bool childTypeAllowed(int token) const override;

private:
  KestroQNameByValue m_name;
  const XPath *m_match = nullptr;
  const XPath *m_use = nullptr;
};

} // namespace kestro
