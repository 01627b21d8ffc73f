// The base of elements that take use-attribute-sets.
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

#include <vector>

namespace kestro {

/// An element that may name attribute sets (literal result elements, xsl:element,
/// xsl:copy, xsl:attribute-set). The sets are applied to the pending result element
/// before the element's own attributes: the names in the order written, and for one
/// name the sets from lowest to highest import precedence, so that later ones win.
class ElemUse : public ElemTemplateElement {
public:
  ElemUse(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet, int token,
          const Locator *locator, const KestroDOMChar *elementName);
  ~ElemUse() override;

  bool hasAttributeSets() const { return !m_attributeSetNames.empty(); }
  const std::vector<KestroQNameByValue> &getAttributeSetNames() const {
    return m_attributeSetNames;
  }
  void postConstruction(StylesheetConstructionContext &constructionContext) override;

  /// Adds the attributes of the named sets to the pending element.
  void applyAttributeSets(StylesheetExecutionContext &executionContext) const;

protected:
  /// Reads a use-attribute-sets value.
  void processUseAttributeSets(StylesheetConstructionContext &constructionContext,
                               const KestroDOMChar *attributeName, const KestroDOMChar *value);

private:
  std::vector<KestroQNameByValue> m_attributeSetNames;
};

} // namespace kestro
