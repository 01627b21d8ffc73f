// What every wrapper of a parser-library DOM node answers the same way.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/parser/TovraWrapperNavigator.hpp"
#include "tovra/dom/DOMNode.hpp"

namespace kestro {

class KestroNamedNodeMap;

/// The node's strings, pooled in the owning document when the wrapper is made, so that
/// reading them later neither allocates nor locks.
struct TovraWrapperStrings {
  const KestroDOMString *nodeName;
  const KestroDOMString *nodeValue;
  const KestroDOMString *namespaceURI;
  const KestroDOMString *prefix;
  const KestroDOMString *localName;
};

/// The shared part of the wrapper classes: the DOM node (borrowed; the DOM document
/// outlives its wrappers), the navigator and the pooled strings. Interface is the node
/// model interface the concrete wrapper implements (KestroElement, KestroText, ...).
template <class Interface> class TovraWrapperNodeBase : public Interface {
public:
  using NodeType = KestroNode::NodeType;
  using IndexType = KestroNode::IndexType;

  const KestroDOMString &getNodeName() const override { return *m_strings.nodeName; }
  const KestroDOMString &getNodeValue() const override { return *m_strings.nodeValue; }
  NodeType getNodeType() const override { return static_cast<NodeType>(m_node->getNodeType()); }
  KestroNode *getParentNode() const override { return m_navigator.getParentNode(m_node); }
  KestroNode *getFirstChild() const override { return m_navigator.getFirstChild(m_node); }
  KestroNode *getLastChild() const override { return m_navigator.getLastChild(m_node); }
  KestroNode *getPreviousSibling() const override { return m_navigator.getPreviousSibling(m_node); }
  KestroNode *getNextSibling() const override { return m_navigator.getNextSibling(m_node); }
  const KestroNamedNodeMap *getAttributes() const override { return nullptr; }
  KestroDocument *getOwnerDocument() const override { return m_navigator.getOwnerKestroDocument(); }
  const KestroDOMString &getNamespaceURI() const override { return *m_strings.namespaceURI; }
  const KestroDOMString &getPrefix() const override { return *m_strings.prefix; }
  const KestroDOMString &getLocalName() const override { return *m_strings.localName; }
  bool isIndexed() const override { return m_navigator.isIndexed(); }
  IndexType getIndex() const override { return m_navigator.getIndex(); }

  TovraWrapperNavigator &getNavigator() noexcept { return m_navigator; }
  const TovraWrapperNavigator &getNavigator() const noexcept { return m_navigator; }

protected:
  TovraWrapperNodeBase(const tovra::DOMNode *node, const TovraWrapperNavigator &navigator,
                       const TovraWrapperStrings &strings) noexcept
      : m_node(node), m_navigator(navigator), m_strings(strings) {}
  ~TovraWrapperNodeBase() override = default;

  TovraWrapperNodeBase(const TovraWrapperNodeBase &) = delete;
  TovraWrapperNodeBase &operator=(const TovraWrapperNodeBase &) = delete;

  const tovra::DOMNode *m_node;
  TovraWrapperNavigator m_navigator;
  TovraWrapperStrings m_strings;
};

} // namespace kestro
