/*
 * Builds text descriptions of nodes and node lists for trace output. Both functions write into the
 * caller's string and return that same string, and the list form calls the node form for each
 * entry.
 */
#include "kestro/engine/TracerEvent.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

TracerEvent::~TracerEvent() = default;

KestroDOMString &TracerEvent::printNode(const KestroNode &node, KestroDOMString &result) {
  PointerToDOMString(&node, result);
  result.append(u" ");
  // The text after the pointer depends on the kind: an element item gives "<item>", an attribute
  // id with value 7 gives "id=7".
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    result.append(u"<");
    result.append(node.getNodeName());
    result.append(u">");
    break;
  case KestroNode::ATTRIBUTE_NODE:
    result.append(node.getNodeName());
    result.append(u"=");
    result.append(static_cast<const KestroAttr &>(node).getValue());
    break;
  default:
    result.append(node.getNodeName());
    break;
  }
  return result;
}

KestroDOMString &TracerEvent::printNodeList(const NodeRefListBase &list,
                                            KestroDOMString &result) {
  PointerToDOMString(&list, result);
  result.append(u"[");
  bool first = true;
  for (NodeRefListBase::size_type i = 0; i < list.getLength(); ++i) {
    const KestroNode *const node = list.item(i);
    // Skipped before the separator is written, so a null at index 0 leaves no stray comma.
    if (node == nullptr) {
      continue;
    }
    if (!first) {
      result.append(u", ");
    }
    first = false;
    printNode(*node, result);
  }
  result.append(u"]");
  return result;
}

} // namespace kestro
