// A text node of the source tree.
#pragma once

#include "kestro/dom/KestroText.hpp"

namespace kestro {

/// A run of character data. The data is a string the document owns (pooled, or from its
/// per-node string arena when the document does not pool all text). The parent is an
/// element or a document fragment.
class KestroSourceTreeText : public KestroText {
public:
  // Inline: a document builds one per text run, and a call out of line costs more than the
  // stores.
  KestroSourceTreeText(const KestroDOMString &data, KestroNode *parent, KestroNode *previousSibling,
                       KestroNode *nextSibling, IndexType index)
      : m_data(&data), m_parent(parent), m_previousSibling(previousSibling),
        m_nextSibling(nextSibling), m_index(index) {}
  ~KestroSourceTreeText() override;

  KestroSourceTreeText(const KestroSourceTreeText &) = delete;
  KestroSourceTreeText &operator=(const KestroSourceTreeText &) = delete;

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
  const KestroDOMString &getData() const override;
  bool isWhitespace() const override;

  // Building operations, used only while the document is being built.
  void setParent(KestroNode *parent) { m_parent = parent; }
  void setPreviousSibling(KestroNode *previous) { m_previousSibling = previous; }
  void setNextSibling(KestroNode *next) { m_nextSibling = next; }

  /// "#text"; set by KestroSourceTreeDocument::initialize.
  static const KestroDOMString *s_nameString;

private:
  const KestroDOMString *m_data;
  KestroNode *m_parent;
  KestroNode *m_previousSibling;
  KestroNode *m_nextSibling;
  const IndexType m_index;
};

} // namespace kestro
