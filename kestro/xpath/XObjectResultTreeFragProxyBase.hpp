// The common part of the fragments through which values present themselves as trees.
#pragma once

#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroNodeList.hpp"

namespace kestro {

/// A document fragment that exists only as a view of a value (its string as a text
/// node, or its nodes as children). It has no parent, siblings, attributes, owner
/// document, names or document-order index; derived classes say what its children
/// are. The fragment lives inside the value it presents.
class XObjectResultTreeFragProxyBase : public KestroDocumentFragment {
public:
  /// Makes the "#document-fragment" name; library start.
  static void initialize(MemoryManager &manager);
  static void terminate();

  XObjectResultTreeFragProxyBase() : m_children(*this) {}
  XObjectResultTreeFragProxyBase(const XObjectResultTreeFragProxyBase &) = delete;
  XObjectResultTreeFragProxyBase &operator=(const XObjectResultTreeFragProxyBase &) = delete;
  ~XObjectResultTreeFragProxyBase() override;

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

protected:
  using size_type = KestroNodeList::size_type;

  virtual size_type getChildCount() const = 0;
  /// The child at `index` < getChildCount().
  virtual KestroNode *getChild(size_type index) const = 0;

private:
  class ChildList : public KestroNodeList {
  public:
    explicit ChildList(const XObjectResultTreeFragProxyBase &owner) : m_owner(owner) {}
    ~ChildList() override;
    KestroNode *item(size_type index) const override;
    size_type getLength() const override;

  private:
    const XObjectResultTreeFragProxyBase &m_owner;
  };

  ChildList m_children;
};

} // namespace kestro
