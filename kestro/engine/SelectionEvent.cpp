/*
 * Builds the event for each kind of selection result; the value members are const, so they are
 * settled at construction. The overload picked by the caller's last argument fixes m_type, and
 * m_type tells a listener which of m_selection, m_boolean and m_nodeList carries the value, while
 * the others hold neutral fillers. The overloads given an XPath take the expression text from it.
 */
#include "kestro/engine/SelectionEvent.hpp"

#include "kestro/xpath/XPath.hpp"

namespace kestro {

SelectionEvent::SelectionEvent(StylesheetExecutionContext &executionContext,
                               const KestroNode *sourceNode, const ElemTemplateElement &styleNode,
                               const KestroDOMString &attributeName, const XPath &xpath,
                               const XObjectPtr &selection)
    : SelectionEvent(executionContext, sourceNode, styleNode, attributeName,
                     xpath.getExpression().getCurrentPattern(), selection) {}

// The XPath overload for value objects delegates here, so a null `selection` is classed as eNone
// in both.
SelectionEvent::SelectionEvent(StylesheetExecutionContext &executionContext,
                               const KestroNode *sourceNode, const ElemTemplateElement &styleNode,
                               const KestroDOMString &attributeName,
                               const KestroDOMString &xpathExpression,
                               const XObjectPtr &selection)
    : m_executionContext(executionContext), m_sourceNode(sourceNode), m_styleNode(styleNode),
      m_attributeName(attributeName), m_xpathExpression(xpathExpression), m_selection(selection),
      m_type(selection.null() ? eNone : eValue), m_boolean(false), m_nodeList(nullptr) {}

// A false result is still an eBoolean event. Since m_boolean is false in the other kinds too,
// m_type has to be tested before m_boolean means anything.
SelectionEvent::SelectionEvent(StylesheetExecutionContext &executionContext,
                               const KestroNode *sourceNode, const ElemTemplateElement &styleNode,
                               const KestroDOMString &attributeName, const XPath &xpath,
                               bool selection)
    : m_executionContext(executionContext), m_sourceNode(sourceNode), m_styleNode(styleNode),
      m_attributeName(attributeName),
      m_xpathExpression(xpath.getExpression().getCurrentPattern()), m_type(eBoolean),
      m_boolean(selection), m_nodeList(nullptr) {}

// Only the address of the list is kept, so the nodes are seen as they stand when a listener reads
// them.
SelectionEvent::SelectionEvent(StylesheetExecutionContext &executionContext,
                               const KestroNode *sourceNode, const ElemTemplateElement &styleNode,
                               const KestroDOMString &attributeName, const XPath &xpath,
                               const NodeRefListBase &selection)
    : m_executionContext(executionContext), m_sourceNode(sourceNode), m_styleNode(styleNode),
      m_attributeName(attributeName),
      m_xpathExpression(xpath.getExpression().getCurrentPattern()), m_type(eNodeSet),
      m_boolean(false), m_nodeList(&selection) {}

SelectionEvent::~SelectionEvent() = default;

} // namespace kestro
