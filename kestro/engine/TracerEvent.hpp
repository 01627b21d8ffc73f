// The event told to trace listeners when an instruction element starts.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class ElemTemplateElement;
class KestroNode;
class NodeRefListBase;
class StylesheetExecutionContext;

/// An instruction element of the stylesheet is about to run. The current node is
/// the execution context's. Both are only referred to: the event lives for one call.
class TracerEvent {
public:
  TracerEvent(const StylesheetExecutionContext &executionContext,
              const ElemTemplateElement &styleNode)
      : m_executionContext(executionContext), m_styleNode(styleNode) {}
  virtual ~TracerEvent();

  TracerEvent(const TracerEvent &) = default;
  TracerEvent &operator=(const TracerEvent &) = delete;

  const StylesheetExecutionContext &getExecutionContext() const { return m_executionContext; }
  const ElemTemplateElement &getStyleNode() const { return m_styleNode; }

  /// Appends the node's address, a space, then "<name>" for an element, "name=value"
  /// for an attribute, the node's name otherwise.
  static KestroDOMString &printNode(const KestroNode &node, KestroDOMString &result);
  /// Appends the list's address, then "[", its nodes as printNode writes them
  /// separated by ", ", and "]".
  static KestroDOMString &printNodeList(const NodeRefListBase &list, KestroDOMString &result);

  const StylesheetExecutionContext &m_executionContext;
  const ElemTemplateElement &m_styleNode;
};

} // namespace kestro
