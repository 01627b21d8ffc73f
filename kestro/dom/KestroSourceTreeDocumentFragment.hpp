// The root of a result tree fragment built in a source-tree document.
#pragma once

#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/foundation/KestroMemoryManager.hpp"

namespace kestro {

class KestroSourceTreeDocument;

/// A document fragment whose children are nodes of its owner document. It is not indexed:
/// fragments are made apart from document order, and their children are what callers
/// compare. The fragment does not own its children (the document does).
class KestroSourceTreeDocumentFragment : public KestroDocumentFragment {
public:
  KestroSourceTreeDocumentFragment(MemoryManager &manager, KestroSourceTreeDocument &owner);
  ~KestroSourceTreeDocumentFragment() override;

  KestroSourceTreeDocumentFragment(const KestroSourceTreeDocumentFragment &) = delete;
  KestroSourceTreeDocumentFragment &operator=(const KestroSourceTreeDocumentFragment &) = delete;

  const KestroDOMString &getNodeName() const override;
  const KestroDOMString &getNodeValue() const override;
  NodeType getNodeType() const override;
  KestroNode *getParentNode() const override;
  const KestroNodeList *getChildNodes() const override;
  KestroNode *getFirstChild() const override;
  KestroNode *getLastChild() const override;
  KestroNode *getPreviousSibling() const override;
  KestroNode *getNextSibling() const override;
  const KestroNamedNodeMap *getAttributes() const override;
  KestroDocument *getOwnerDocument() const override;
  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;
  bool isIndexed() const override;
  IndexType getIndex() const override;

  MemoryManager &getMemoryManager() const { return m_manager; }
  KestroSourceTreeDocument &getSourceTreeDocument() const { return m_ownerDocument; }

  /// Appends an element, text, comment or processing instruction of the owner document and
  /// makes the fragment its parent; code 4 for a node of another document, 3 for any other
  /// kind of node.
  void appendChildNode(KestroNode *child);

  /// Forgets the children, so the fragment can be filled again (the nodes stay in the
  /// document until it is destroyed).
  void clearChildren() { m_firstChild = nullptr; }

private:
  MemoryManager &m_manager;
  KestroSourceTreeDocument &m_ownerDocument;
  KestroNode *m_firstChild = nullptr;
};

} // namespace kestro
