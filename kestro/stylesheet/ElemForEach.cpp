/*
 * Implements xsl:for-each: selects nodes once, sorts them if there are sort keys, and runs the
 * content once per node with that node current. Sort elements are collected apart while the
 * stylesheet is built. A sorted copy lives in a list borrowed from the execution context, which
 * the SortedList guard gives back.
 */
#include "kestro/stylesheet/ElemForEach.hpp"

#include "kestro/engine/NodeSorter.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/Constants.hpp"
#include "kestro/stylesheet/ElemSort.hpp"
#include "kestro/stylesheet/StylesheetConstructionContext.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

#include <memory>

namespace kestro {

ElemForEach::ElemForEach(StylesheetConstructionContext &constructionContext,
                         Stylesheet &stylesheet, const AttributeListType &attributes,
                         const Locator *locator)
    : ElemTemplateElement(constructionContext, stylesheet,
                          StylesheetConstructionContext::ELEMNAME_FOR_EACH, locator,
                          Constants::ELEMNAME_FOREACH_WITH_PREFIX_STRING) {
  for (tovra::XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const KestroDOMChar *const name = attributes.getName(i);
    const KestroDOMChar *const value = attributes.getValue(i);
    if (StylesheetText::equals(name, Constants::ATTRNAME_SELECT)) {
      m_select = constructionContext.createXPath(
          getLocator(), KestroDOMString(value, constructionContext.getMemoryManager()), *this);
    } else if (!processSpaceAttr(constructionContext, name, value)) {
      checkUnknownAttribute(constructionContext, name, false);
    }
  }
  if (m_select == nullptr) {
    missingAttribute(constructionContext, Constants::ATTRNAME_SELECT);
  }
}

// Lets another element type build on this class under its own token and name. It reads no
// attributes, so select must be handled by whoever uses it.
ElemForEach::ElemForEach(StylesheetConstructionContext &constructionContext,
                         Stylesheet &stylesheet, int token, const Locator *locator,
                         const KestroDOMChar *elementName)
    : ElemTemplateElement(constructionContext, stylesheet, token, locator, elementName) {}

ElemForEach::~ElemForEach() = default;

void ElemForEach::processSortElement(StylesheetConstructionContext &constructionContext,
                                     const AttributeListType &attributes,
                                     const Locator *locator) {
  auto sort = std::make_unique<ElemSort>(constructionContext, getStylesheet(), attributes, locator);
  sort->setNamespacesHandler(getNamespacesHandler());
  // The construction context takes ownership and m_sorts keeps a plain pointer. The order of calls
  // is kept, so the first sort is the major key.
  m_sorts.push_back(
      static_cast<ElemSort *>(constructionContext.adoptElement(std::move(sort))));
}

ElemForEach::SortedList::~SortedList() {
  if (m_list != nullptr) {
    m_context.returnMutableNodeRefList(m_list);
  }
}

// Borrows on first use only, so a run that needs no sorting never takes a list and the destructor
// has nothing to return.
MutableNodeRefList &ElemForEach::SortedList::get() {
  if (m_list == nullptr) {
    m_list = m_context.borrowMutableNodeRefList();
  }
  return *m_list;
}

// The result refers either to nodes itself or to the list inside sorted, so both must outlive the
// returned reference.
const NodeRefListBase &ElemForEach::sortedNodes(StylesheetExecutionContext &executionContext,
                                                const NodeRefListBase &nodes,
                                                SortedList &sorted) const {
  // Fewer than two nodes are already in order, so the sort keys are not even created.
  if (m_sorts.empty() || nodes.getLength() < 2) {
    return nodes;
  }
  NodeSorter sorter(executionContext.getMemoryManager());
  for (const ElemSort *sort : m_sorts) {
    sorter.getSortKeys().push_back(sort->createSortKey(executionContext));
  }
  MutableNodeRefList &list = sorted.get();
  // Sorting works in place, so it is done on a copy and the selected node-set keeps its own order.
  list = nodes;
  sorter.sort(executionContext, list);
  return list;
}

void ElemForEach::execute(StylesheetExecutionContext &executionContext) const {
  if (executionContext.hasTraceListeners()) {
    executionContext.fireTraceEvent(*this);
  }
  if (getFirstChildElem() == nullptr) {
    return;
  }
  // Must stay alive through the loop, since without sorting the nodes are read straight from this
  // object.
  const XObjectPtr selected =
      executionContext.selectNodes(*m_select, *this, executionContext.getCurrentNode());
  if (executionContext.hasTraceListeners()) {
    executionContext.fireSelectEvent(SelectionEvent(
        executionContext, executionContext.getCurrentNode(), *this,
        KestroDOMString(u"select", executionContext.getMemoryManager()), *m_select, selected));
  }
  // Sorting reorders nodes without adding or dropping any, so this count also holds for the sorted
  // list.
  const NodeRefListBase::size_type length = selected->nodeset().getLength();
  if (length == 0) {
    return;
  }
  // Declared before the scopes below and so destroyed after them: the list goes back only once the
  // context has stopped using it.
  SortedList sorted(executionContext);
  const NodeRefListBase &nodes = sortedNodes(executionContext, selected->nodeset(), sorted);
  // XSLT has no current template rule inside xsl:for-each, so it is cleared for the length of the
  // loop.
  const StylesheetExecutionContext::CurrentTemplateScope noRule(executionContext, nullptr);
  // position() and last() depend on this list, so it has to be the sorted one.
  const StylesheetExecutionContext::ContextNodeListScope list(executionContext, nodes);
  for (NodeRefListBase::size_type i = 0; i < length; ++i) {
    // Made anew on each pass, so the previous current node is restored even if the content throws.
    const StylesheetExecutionContext::CurrentNodeScope current(executionContext, nodes.item(i));
    executeChildren(executionContext);
  }
}

} // namespace kestro
