// An attribute of the source tree, in no namespace.
#pragma once

#include "kestro/dom/KestroAttr.hpp"

namespace kestro {

class KestroSourceTreeElement;

/// An attribute whose name and value are pooled strings of its document. Its index comes
/// right after its element's (or the attribute stored before it).
class KestroSourceTreeAttr : public KestroAttr {
public:
  KestroSourceTreeAttr(const KestroDOMString &name, const KestroDOMString &value,
                       KestroSourceTreeElement *ownerElement, IndexType index);
  ~KestroSourceTreeAttr() override;

  KestroSourceTreeAttr(const KestroSourceTreeAttr &) = delete;
  KestroSourceTreeAttr &operator=(const KestroSourceTreeAttr &) = delete;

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
  const KestroDOMString &getName() const override;
  const KestroDOMString &getValue() const override;
  KestroElement *getOwnerElement() const override;
  bool getSpecified() const override;

  /// The owner element is set once the element exists (its attributes are made first so
  /// the element can take their array).
  void setOwnerElement(KestroSourceTreeElement *element) { m_ownerElement = element; }

private:
  const KestroDOMString *m_name;
  const KestroDOMString *m_value;
  KestroSourceTreeElement *m_ownerElement;
  const IndexType m_index;
};

} // namespace kestro
