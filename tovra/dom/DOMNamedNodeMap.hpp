#pragma once

#include "tovra/dom/DOMNode.hpp"

#include <cstdint>

namespace tovra {

/// The attributes of an element, or the entities or notations of a document
/// type, in the order they were added. item() is constant time. The maps of a
/// document type are read-only: their set/remove operations throw
/// NO_MODIFICATION_ALLOWED_ERR.
class DOMNamedNodeMap {
public:
  DOMNamedNodeMap(const DOMNamedNodeMap &) = delete;
  DOMNamedNodeMap &operator=(const DOMNamedNodeMap &) = delete;

  XMLSize_t getLength() const { return fCount; }
  DOMNode *item(XMLSize_t index) const { return index < fCount ? fItems[index] : nullptr; }
  DOMNode *getNamedItem(const XMLCh *name) const;
  /// Matches namespace URI (null and empty alike) and local name.
  DOMNode *getNamedItemNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  /// Adds or replaces by node name; returns the replaced node or null.
  DOMNode *setNamedItem(DOMNode *arg);
  DOMNode *setNamedItemNS(DOMNode *arg);
  /// Throws NOT_FOUND_ERR when there is no such item.
  DOMNode *removeNamedItem(const XMLCh *name);
  DOMNode *removeNamedItemNS(const XMLCh *namespaceURI, const XMLCh *localName);

protected:
  enum class Kind : std::uint8_t { Attributes, Entities, Notations };
  DOMNamedNodeMap(DOMNode *owner, Kind kind) : fOwner(owner), fKind(kind) {}
  ~DOMNamedNodeMap() = default;

  XMLSize_t indexOf(const XMLCh *name) const;
  XMLSize_t indexOfNS(const XMLCh *namespaceURI, const XMLCh *localName) const;
  DOMNode *setAt(XMLSize_t index, DOMNode *arg);
  void checkArgument(const DOMNode *arg) const;
  void add(DOMNode *node);
  void removeAt(XMLSize_t index);

  DOMNode *fOwner;
  DOMNode **fItems = nullptr;
  std::uint32_t fCount = 0;
  std::uint32_t fCapacity = 0;
  Kind fKind;

  friend class DOMElement;
  friend class DOMDocument;
  friend class DOMDocumentType;
  friend class DOMImplementation;
  friend class impl::DOMNodeCopier;
  friend class impl::DOMTreeBuilder;
};

} // namespace tovra
