// The node of the parser layer's W3C DOM (Level 3 Core, C++ binding with UTF-16 strings).
#pragma once

#include "tovra/util/TovraDefs.hpp"

#include <atomic>
#include <cstdint>

namespace tovra {

class DOMNode;
class DOMDocument;
class DOMNodeList;
class DOMNamedNodeMap;
class DOMElement;
class DOMAttr;
class DOMDocumentType;

namespace impl {
class DOMNodeCopier;
class DOMTreeOps;
class DOMTreeBuilder;
/// First and last child of a node kind that can have children, plus the child
/// list object made the first time someone asks for it.
struct DOMChildLinks {
  DOMNode *first = nullptr;
  DOMNode *last = nullptr;
  std::atomic<DOMNodeList *> list{nullptr};
};
} // namespace impl

/// A node of a document built by TovraDOMParser or through DOMDocument's factory
/// methods. Every node lives in its document's storage and dies with
/// DOMDocument::release(); nodes are never deleted one by one. Strings returned
/// by the accessors are terminated UTF-16, owned by the document and valid until
/// the node they came from changes or the document is released. Operations that
/// break the W3C rules throw DOMException.
///
/// The kind is a stored code, so the accessors are plain calls; the concrete
/// classes add the kind-specific operations.
class DOMNode {
public:
  enum NodeType : short {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12
  };

  enum DocumentPosition : short {
    DOCUMENT_POSITION_DISCONNECTED = 0x01,
    DOCUMENT_POSITION_PRECEDING = 0x02,
    DOCUMENT_POSITION_FOLLOWING = 0x04,
    DOCUMENT_POSITION_CONTAINS = 0x08,
    DOCUMENT_POSITION_CONTAINED_BY = 0x10,
    DOCUMENT_POSITION_IMPLEMENTATION_SPECIFIC = 0x20
  };

  DOMNode(const DOMNode &) = delete;
  DOMNode &operator=(const DOMNode &) = delete;

  NodeType getNodeType() const { return static_cast<NodeType>(fType); }
  const XMLCh *getNodeName() const;
  /// Attribute value, character data or instruction data; null for other kinds.
  const XMLCh *getNodeValue() const;
  void setNodeValue(const XMLCh *value);

  /// Null for documents, attributes, fragments at top and unattached nodes.
  DOMNode *getParentNode() const;
  DOMNodeList *getChildNodes() const;
  DOMNode *getFirstChild() const;
  DOMNode *getLastChild() const;
  DOMNode *getPreviousSibling() const;
  DOMNode *getNextSibling() const;
  bool hasChildNodes() const { return getFirstChild() != nullptr; }
  /// The attribute map of an element; null for every other kind.
  DOMNamedNodeMap *getAttributes() const;
  bool hasAttributes() const;
  /// Null for a document and for a document type not yet attached to one.
  DOMDocument *getOwnerDocument() const;

  DOMNode *insertBefore(DOMNode *newChild, DOMNode *refChild);
  DOMNode *replaceChild(DOMNode *newChild, DOMNode *oldChild);
  DOMNode *removeChild(DOMNode *oldChild);
  DOMNode *appendChild(DOMNode *newChild) { return insertBefore(newChild, nullptr); }

  /// A copy in the same document, unattached. A deep copy takes the subtree;
  /// an element's attributes are always copied.
  DOMNode *cloneNode(bool deep) const;
  /// Merges adjacent text nodes and drops empty ones in the whole subtree.
  void normalize();
  bool isSupported(const XMLCh *feature, const XMLCh *version) const;

  /// Names of nodes made with the namespace-aware factories (and by the parser
  /// with namespaces on); null for the others.
  const XMLCh *getNamespaceURI() const;
  const XMLCh *getPrefix() const;
  const XMLCh *getLocalName() const;
  void setPrefix(const XMLCh *prefix);

  bool isSameNode(const DOMNode *other) const { return this == other; }
  bool isEqualNode(const DOMNode *other) const;

  /// The W3C text content: the node's own data for text-like nodes and
  /// attributes, the concatenated text of the subtree for elements, fragments and
  /// entity references, null for documents, document types and notations.
  const XMLCh *getTextContent() const;
  void setTextContent(const XMLCh *text);

  const XMLCh *lookupPrefix(const XMLCh *namespaceURI) const;
  bool isDefaultNamespace(const XMLCh *namespaceURI) const;
  const XMLCh *lookupNamespaceURI(const XMLCh *prefix) const;
  short compareDocumentPosition(const DOMNode *other) const;
  /// The document URI of the owner document, if it has one.
  const XMLCh *getBaseURI() const;

  /// On a document: frees the document and every node made in it. On a
  /// document type never attached to a document: frees it. On any other node
  /// that is not in a tree: nothing (its storage goes with its document).
  /// Releasing a node that still has a parent throws INVALID_ACCESS_ERR.
  void release();

protected:
  enum Flag : std::uint8_t {
    kSpecified = 0x01,
    kIsId = 0x02,
    kIgnorable = 0x04,
    kReadOnly = 0x08,
    kStandalone = 0x10,
  };

  DOMNode(DOMDocument *owner, NodeType type)
      : fOwner(owner), fType(static_cast<std::uint8_t>(type)) {}
  ~DOMNode() = default;

  impl::DOMChildLinks *childLinks() const;
  /// Equal apart from the children's content (their number must match).
  bool isEqualShallow(const DOMNode *other) const;
  bool hasFlag(Flag f) const { return (fFlags & f) != 0; }
  void setFlag(Flag f, bool on) {
    fFlags = on ? static_cast<std::uint8_t>(fFlags | f) : static_cast<std::uint8_t>(fFlags & ~f);
  }
  DOMDocument *document() const { return fOwner; }
  void changed() const;

  DOMDocument *fOwner;
  /// For attributes, the owner element (the W3C parent of an attribute is null).
  DOMNode *fParent = nullptr;
  DOMNode *fPrev = nullptr;
  DOMNode *fNext = nullptr;
  std::uint8_t fType;
  std::uint8_t fFlags = 0;

  friend class DOMDocument;
  friend class DOMElement;
  friend class DOMAttr;
  friend class DOMText;
  friend class DOMCharacterData;
  friend class DOMDocumentType;
  friend class DOMNamedNodeMap;
  friend class DOMNodeList;
  friend class DOMImplementation;
  friend class impl::DOMNodeCopier;
  friend class impl::DOMTreeOps;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
