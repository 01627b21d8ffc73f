// xsl:call-template
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"

namespace kestro {

class ElemTemplate;

/// Runs a named template, resolved once the whole stylesheet is read, with the
/// current node unchanged and its xsl:with-param children passed.
class ElemCallTemplate : public ElemTemplateElement {
public:
  ElemCallTemplate(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
                   const AttributeListType &attributes, const Locator *locator);
  ~ElemCallTemplate() override;

  const KestroQName &getTemplateName() const { return m_templateName; }
  const ElemTemplate *getTemplate() const { return m_template; }

  bool childTypeAllowed(int token) const override;
  void postConstruction(StylesheetConstructionContext &constructionContext) override;
  void execute(StylesheetExecutionContext &executionContext) const override;

private:
  KestroQNameByReference m_templateName;
  const ElemTemplate *m_template = nullptr;
};

} // namespace kestro
