// The event told to trace listeners when an instruction has evaluated an expression.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

class ElemTemplateElement;
class KestroNode;
class NodeRefListBase;
class StylesheetExecutionContext;
class XPath;

/// An instruction has evaluated its `select` or `test` expression at a source node,
/// with the value it obtained: a value object, a boolean or a node list.
///
/// The event keeps its value object referenced until it is destroyed; the strings,
/// the element and the node list are only referred to, so they must outlive it.
class SelectionEvent {
public:
  /// What the event carries.
  enum eSelectionType { eNone = 0, eBoolean = 1, eNodeSet = 2, eValue = 3 };

  SelectionEvent(StylesheetExecutionContext &executionContext, const KestroNode *sourceNode,
                 const ElemTemplateElement &styleNode, const KestroDOMString &attributeName,
                 const XPath &xpath, const XObjectPtr &selection);
  SelectionEvent(StylesheetExecutionContext &executionContext, const KestroNode *sourceNode,
                 const ElemTemplateElement &styleNode, const KestroDOMString &attributeName,
                 const KestroDOMString &xpathExpression, const XObjectPtr &selection);
  SelectionEvent(StylesheetExecutionContext &executionContext, const KestroNode *sourceNode,
                 const ElemTemplateElement &styleNode, const KestroDOMString &attributeName,
                 const XPath &xpath, bool selection);
  SelectionEvent(StylesheetExecutionContext &executionContext, const KestroNode *sourceNode,
                 const ElemTemplateElement &styleNode, const KestroDOMString &attributeName,
                 const XPath &xpath, const NodeRefListBase &selection);
  virtual ~SelectionEvent();

  SelectionEvent(const SelectionEvent &) = delete;
  SelectionEvent &operator=(const SelectionEvent &) = delete;

  StylesheetExecutionContext &m_executionContext;
  const KestroNode *m_sourceNode;
  const ElemTemplateElement &m_styleNode;
  const KestroDOMString &m_attributeName;
  const KestroDOMString &m_xpathExpression;
  const XObjectPtr m_selection;
  const eSelectionType m_type;
  const bool m_boolean;
  const NodeRefListBase *const m_nodeList;
};

} // namespace kestro
