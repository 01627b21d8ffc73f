/*
 * Adapts a borrowed DOM attribute map to the SAX1 list interface by forwarding each lookup to the
 * map. Null stands for "no such attribute" throughout, and a null map acts as an empty list.
 */
#include "kestro/parser/TovraNamedNodeMapAttributeList.hpp"

#include "kestro/foundation/KestroDOMString.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"

namespace kestro {

namespace {

const tovra::XMLCh s_cdataType[] = u"CDATA";

} // namespace

TovraNamedNodeMapAttributeList::~TovraNamedNodeMapAttributeList() = default;

tovra::XMLSize_t TovraNamedNodeMapAttributeList::getLength() const {
  return m_map == nullptr ? 0 : m_map->getLength();
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getName(tovra::XMLSize_t index) const {
  const tovra::DOMNode *const node = m_map == nullptr ? nullptr : m_map->item(index);
  return node == nullptr ? nullptr : node->getNodeName();
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getType(tovra::XMLSize_t index) const {
  // The bounds check keeps an index past the end from reporting a type for an attribute that does
  // not exist.
  return index < getLength() ? s_cdataType : nullptr;
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getValue(tovra::XMLSize_t index) const {
  const tovra::DOMNode *const node = m_map == nullptr ? nullptr : m_map->item(index);
  return node == nullptr ? nullptr : node->getNodeValue();
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getType(const tovra::XMLCh *name) const {
  // Presence is judged by the value lookup, which also covers a null map or a null name.
  return getValue(name) != nullptr ? s_cdataType : nullptr;
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getValue(const tovra::XMLCh *name) const {
  const tovra::DOMNode *const node =
      m_map == nullptr || name == nullptr ? nullptr : m_map->getNamedItem(name);
  return node == nullptr ? nullptr : node->getNodeValue();
}

const tovra::XMLCh *TovraNamedNodeMapAttributeList::getValue(const char *name) const {
  if (m_map == nullptr || name == nullptr) {
    return nullptr;
  }
  // The c_str() argument selects the wide overload. The result points at the DOM node's value, not
  // into this temporary, so it remains usable after return.
  KestroDOMString wide(name);
  return getValue(wide.c_str());
}

} // namespace kestro
