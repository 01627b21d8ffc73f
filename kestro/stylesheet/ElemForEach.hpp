// xsl:for-each
#pragma once

#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include <vector>

namespace kestro {

class ElemSort;
class MutableNodeRefList;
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

  /// A list borrowed from the context the first time it is asked for, so that the
  /// usual selection without sort keys borrows nothing.
  class SortedList {
  public:
    explicit SortedList(StylesheetExecutionContext &executionContext)
        : m_context(executionContext) {}
    ~SortedList();
    SortedList(const SortedList &) = delete;
    SortedList &operator=(const SortedList &) = delete;
    MutableNodeRefList &get();

  private:
    StylesheetExecutionContext &m_context;
    MutableNodeRefList *m_list = nullptr;
  };

  /// The selected nodes in the order they are processed: `nodes` itself without sort
  /// keys, else the list of `sorted`, filled with them and sorted by the keys.
  const NodeRefListBase &sortedNodes(StylesheetExecutionContext &executionContext,
                                     const NodeRefListBase &nodes, SortedList &sorted) const;

  const XPath *m_select = nullptr;
  std::vector<ElemSort *> m_sorts;
};

} // namespace kestro
