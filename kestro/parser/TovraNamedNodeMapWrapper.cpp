/*
 * Turns DOM attribute lookups into wrapper nodes. Each query first obtains the DOM map, then
 * passes what it finds to the owner document's mapNode, so no wrappers are kept here and repeated
 * lookups give the document's own wrapper for the attribute.
 */
#include "kestro/parser/TovraNamedNodeMapWrapper.hpp"

#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/parser/TovraWrapperHelper.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"

#include <limits>

namespace kestro {

TovraNamedNodeMapWrapper::~TovraNamedNodeMapWrapper() = default;

// A map held directly takes precedence; otherwise the element is asked afresh on each call. Null
// means there are no attributes, and every caller must handle it.
const tovra::DOMNamedNodeMap *TovraNamedNodeMapWrapper::getTovraNamedNodeMap() const {
  if (m_map != nullptr) {
    return m_map;
  }
  if (m_element == nullptr || !m_element->hasAttributes()) {
    return nullptr;
  }
  return m_element->getAttributes();
}

KestroNode *TovraNamedNodeMapWrapper::item(size_type index) const {
  const tovra::DOMNamedNodeMap *const map = getTovraNamedNodeMap();
  // An index with no attribute needs no check of its own: a null from the DOM map comes back from
  // mapNode as null.
  return map == nullptr ? nullptr : m_document->mapNode(map->item(index));
}

KestroNode *TovraNamedNodeMapWrapper::getNamedItem(const KestroDOMString &name) const {
  const tovra::DOMNamedNodeMap *const map = getTovraNamedNodeMap();
  return map == nullptr ? nullptr
                        : m_document->mapNode(map->getNamedItem(
                              TovraWrapperHelper::KestroDOMStringToTovraDOMString(name)));
}

KestroNamedNodeMap::size_type TovraNamedNodeMapWrapper::getLength() const {
  const tovra::DOMNamedNodeMap *const map = getTovraNamedNodeMap();
  if (map == nullptr) {
    return 0;
  }
  const tovra::XMLSize_t length = map->getLength();
  // Clamps instead of truncating: with a 32-bit size_type, a length of 4294967296 would be cast to
  // 0, but is reported as 4294967295.
  constexpr tovra::XMLSize_t limit = std::numeric_limits<size_type>::max();
  return static_cast<size_type>(length > limit ? limit : length);
}

// Matches on namespace and local name, so a:x and b:x find the same attribute when both prefixes
// are bound to the same URI.
KestroNode *TovraNamedNodeMapWrapper::getNamedItemNS(const KestroDOMString &namespaceURI,
                                                     const KestroDOMString &localName) const {
  const tovra::DOMNamedNodeMap *const map = getTovraNamedNodeMap();
  return map == nullptr ? nullptr
                        : m_document->mapNode(map->getNamedItemNS(
                              TovraWrapperHelper::KestroDOMStringToTovraDOMString(namespaceURI),
                              TovraWrapperHelper::KestroDOMStringToTovraDOMString(localName)));
}

} // namespace kestro
