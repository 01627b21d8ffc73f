// The read-only node interface through which every document is seen.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstdint>

namespace kestro {

class KestroDocument;
class KestroNamedNodeMap;
class KestroNodeList;

/// One node of a document, seen read-only. Every document the library reads (its own
/// source tree, a wrapped parser DOM, result tree fragments) implements this interface.
///
/// Ownership: nodes belong to their document and live as long as it does; strings are
/// returned by reference and stay valid for the document's lifetime. A null pointer means
/// "none". Kind tests go through getNodeType(); callers then static_cast to the matching
/// interface (KestroElement for ELEMENT_NODE, and so on) instead of using dynamic_cast.
class KestroNode {
public:
  /// The W3C DOM nodeType values.
  enum NodeType {
    UNKNOWN_NODE = 0,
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

  /// Document-order index: within one indexed document, smaller comes first.
  using IndexType = std::uint32_t;

  virtual ~KestroNode();

  virtual const KestroDOMString &getNodeName() const = 0;
  virtual const KestroDOMString &getNodeValue() const = 0;
  virtual NodeType getNodeType() const = 0;
  /// Null for attributes (see KestroAttr::getOwnerElement) and for the document.
  virtual KestroNode *getParentNode() const = 0;
  /// Implementations may refuse this with KestroDOMException code 9; navigate with the
  /// first-child / next-sibling operations instead.
  virtual const KestroNodeList *getChildNodes() const = 0;
  virtual KestroNode *getFirstChild() const = 0;
  virtual KestroNode *getLastChild() const = 0;
  virtual KestroNode *getPreviousSibling() const = 0;
  virtual KestroNode *getNextSibling() const = 0;
  /// An attribute map for elements (empty, never null, when there are none); null otherwise.
  virtual const KestroNamedNodeMap *getAttributes() const = 0;
  /// Null for a document.
  virtual KestroDocument *getOwnerDocument() const = 0;
  virtual const KestroDOMString &getNamespaceURI() const = 0;
  virtual const KestroDOMString &getPrefix() const = 0;
  /// May be empty for nodes built without namespace processing.
  virtual const KestroDOMString &getLocalName() const = 0;
  virtual bool isIndexed() const = 0;
  virtual IndexType getIndex() const = 0;

protected:
  KestroNode() = default;
  KestroNode(const KestroNode &) = default;
  KestroNode &operator=(const KestroNode &) = default;
};

} // namespace kestro
