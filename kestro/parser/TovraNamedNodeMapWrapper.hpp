// A parser-library DOM named node map seen through the node model.
#pragma once

#include "kestro/dom/KestroNamedNodeMap.hpp"

namespace tovra {
class DOMElement;
class DOMNamedNodeMap;
} // namespace tovra

namespace kestro {

class TovraDocumentWrapper;

/// Presents the attributes of an element, or the entities or notations of a document
/// type, in the DOM's order; items are mapped to their wrappers through the owning
/// document. An element's map is fetched from the element when asked, so elements
/// without attributes cost the DOM nothing until someone looks. Everything is borrowed.
class TovraNamedNodeMapWrapper : public KestroNamedNodeMap {
public:
  TovraNamedNodeMapWrapper(const tovra::DOMNamedNodeMap *map,
                           TovraDocumentWrapper *document) noexcept
      : m_map(map), m_element(nullptr), m_document(document) {}
  TovraNamedNodeMapWrapper(const tovra::DOMElement *element,
                           TovraDocumentWrapper *document) noexcept
      : m_map(nullptr), m_element(element), m_document(document) {}
  TovraNamedNodeMapWrapper(const TovraNamedNodeMapWrapper &) = default;
  ~TovraNamedNodeMapWrapper() override;

  KestroNode *item(size_type index) const override;
  KestroNode *getNamedItem(const KestroDOMString &name) const override;
  size_type getLength() const override;
  KestroNode *getNamedItemNS(const KestroDOMString &namespaceURI,
                             const KestroDOMString &localName) const override;

  /// The DOM map (null for an element that has no attributes).
  const tovra::DOMNamedNodeMap *getTovraNamedNodeMap() const;

private:
  const tovra::DOMNamedNodeMap *m_map;
  const tovra::DOMElement *m_element;
  TovraDocumentWrapper *m_document;
};

} // namespace kestro
