// The text node through which a string value presents itself as a tree.
#pragma once

#include "kestro/dom/KestroText.hpp"

namespace kestro {

class KestroDocumentFragment;
class XObject;

/// The only child of a string value's fragment: a text node ("#text", no prefix or
/// local name) whose data is the value's string form. Lives inside the value.
class XObjectResultTreeFragProxyText : public KestroText {
public:
  /// Makes the "#text" name; library start.
  static void initialize(MemoryManager &manager);
  static void terminate();

  XObjectResultTreeFragProxyText(const XObject &value, const KestroDocumentFragment &parent)
      : m_value(value), m_parent(parent) {}
  XObjectResultTreeFragProxyText(const XObjectResultTreeFragProxyText &) = delete;
  XObjectResultTreeFragProxyText &operator=(const XObjectResultTreeFragProxyText &) = delete;
  ~XObjectResultTreeFragProxyText() override;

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

private:
  const XObject &m_value;
  const KestroDocumentFragment &m_parent;
};

} // namespace kestro
