// Copies source nodes into a stream of result events.
#pragma once

#include "kestro/foundation/KestroMemoryManager.hpp"

#include <memory>

namespace kestro {

class FormatterListener;
class KestroNode;
class NodeRefListBase;

/// Sends nodes to a result-event listener the way copying them into a result tree
/// copies them: a document (or fragment) contributes its children; an element its whole
/// subtree with its attributes and, at the top of the copy, the namespace declarations of
/// its ancestors still in scope at it (the innermost one of each prefix; an inherited
/// undeclaration needs none); text and CDATA sections become characters; comments and
/// processing instructions themselves. Attribute and namespace nodes have no place in a
/// stream of element events; they are left out and counted. The listener is borrowed;
/// the caller starts and ends the result document.
class NodeSetSerializer {
public:
  NodeSetSerializer(FormatterListener &listener, MemoryManager &manager);
  ~NodeSetSerializer();

  NodeSetSerializer(const NodeSetSerializer &) = delete;
  NodeSetSerializer &operator=(const NodeSetSerializer &) = delete;

  /// Copies one node.
  void copy(const KestroNode &node);
  /// Copies the nodes in the order the list holds them (null entries are passed over).
  void copy(const NodeRefListBase &nodes);

  /// Attribute and namespace nodes left out so far.
  unsigned skipped() const noexcept { return m_skipped; }

private:
  class Attributes;

  void copySubtree(const KestroNode &top, bool withInheritedNamespaces);
  bool start(const KestroNode &node, bool addInheritedNamespaces);
  void end(const KestroNode &node);
  void startElement(const KestroNode &element, bool addInheritedNamespaces);
  void addNamespacesInScope(const KestroNode &element);

  FormatterListener &m_listener;
  std::unique_ptr<Attributes> m_attributes;
  unsigned m_skipped = 0;
};

} // namespace kestro
