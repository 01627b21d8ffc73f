// A namespace node of the source tree.
#pragma once

#include "kestro/dom/KestroAttr.hpp"

#include <cstdint>

namespace kestro {

/// The XPath namespace node of one element for one namespace in scope there. It is
/// light: the element, the declaration in scope (null for the xml namespace when no
/// element declares it) and its rank among the element's namespace nodes. It looks
/// like the declaring attribute (same name, value, local name and namespace), so that
/// whatever treats namespace declarations as namespace nodes keeps doing so, but its
/// owner element is the element whose namespace axis has it.
///
/// Made on demand by KestroSourceTreeDocument::getNamespaceNodes and owned by the
/// document. It comes after its element and before the element's attributes in
/// document order; as that place has no index of its own, isIndexed() is false and
/// DOMServices::isNodeAfter orders it by its element and rank. getIndex() is a number
/// no other node of the document has, for identity only.
class KestroSourceTreeNamespace : public KestroAttr {
public:
  KestroSourceTreeNamespace(KestroElement &element, const KestroAttr *declaration,
                            std::uint32_t rank, IndexType identity);
  ~KestroSourceTreeNamespace() override;

  KestroSourceTreeNamespace(const KestroSourceTreeNamespace &) = delete;
  KestroSourceTreeNamespace &operator=(const KestroSourceTreeNamespace &) = delete;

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
  bool isNamespaceNode() const override;

  /// The position among the element's namespace nodes, from 0.
  std::uint32_t getRank() const { return m_rank; }
  /// The declaring attribute; null for the xml namespace nobody declared.
  const KestroAttr *getDeclaration() const { return m_declaration; }

private:
  KestroElement *m_element;
  const KestroAttr *m_declaration;
  const std::uint32_t m_rank;
  const IndexType m_identity;
};

} // namespace kestro
