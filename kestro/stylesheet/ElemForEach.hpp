// xsl:for-each
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include <vector>

namespace kestro {

class ElemSort;
class NodeRefListBase;
class XPath;

/// Runs its children once for each selected node, in document order (or in the
/// order of its sort keys), with the node current and the selection as the context
/// node list. Inside it there is no current template rule.
class ElemForEach : public ElemTemplateElement {
public:
  ElemForEach(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              const AttributeListType &attributes, const Locator *locator);
  ~ElemForEach() override;

  const XPath *getSelect() const { return m_select; }
  const std::vector<ElemSort *> &getSorts() const { return m_sorts; }
  /// Takes an xsl:sort child into the sort list.
  void processSortElement(StylesheetConstructionContext &constructionContext,
                          const AttributeListType &attributes, const Locator *locator);

  void execute(StylesheetExecutionContext &executionContext) const override;

protected:
  ElemForEach(StylesheetConstructionContext &constructionContext, Stylesheet &stylesheet,
              int token, const Locator *locator, const KestroDOMChar *elementName);

  /// The selected nodes in the order they are processed. Sorting belongs to the
  /// sort machinery; until it is there, sorted selections are refused at run time
  /// with a clear error rather than processed in a wrong order.
  void checkSortsSupported(StylesheetExecutionContext &executionContext) const;

  const XPath *m_select = nullptr;
  std::vector<ElemSort *> m_sorts;
};

} // namespace kestro
