#pragma once

#include "tovra/dom/DOMNode.hpp"

#include <cstdint>

namespace tovra {

/// A live list of nodes: the children of a node, or the elements of a subtree
/// with a given name (getElementsByTagName*). Walking it forwards with
/// item(0), item(1), ... costs one step per call; any change to the document
/// is seen by the next call.
class DOMNodeList {
public:
  DOMNodeList(const DOMNodeList &) = delete;
  DOMNodeList &operator=(const DOMNodeList &) = delete;

  DOMNode *item(XMLSize_t index) const;
  XMLSize_t getLength() const;

protected:
  enum class Kind : std::uint8_t { Children, ByName, ByNameNS };
  DOMNodeList(const DOMNode *root, Kind kind) : fRoot(root), fKind(kind) {}
  ~DOMNodeList() = default;

  /// The list of elements under `root` with this name (namespace URI and local
  /// name when `namespaced`), made once per root and names.
  static DOMNodeList *byName(const DOMNode *root, const XMLCh *namespaceURI, const XMLCh *name,
                             bool namespaced);

  void refresh() const;
  void collect(const DOMNode *node, XMLSize_t &count, bool store) const;
  bool matches(const DOMNode *node) const;

  const DOMNode *fRoot;
  const XMLCh *fName = nullptr;
  const XMLCh *fNamespace = nullptr;
  Kind fKind;
  mutable std::uint64_t fStamp = ~std::uint64_t(0);
  // Children: the last position visited. ByName: the matched elements.
  mutable DOMNode *fCursor = nullptr;
  mutable XMLSize_t fCursorIndex = 0;
  mutable XMLSize_t fLength = 0;
  mutable DOMNode **fItems = nullptr;
  mutable XMLSize_t fCapacity = 0;

  friend class DOMNode;
  friend class DOMDocument;
  friend class DOMElement;
};

} // namespace tovra
