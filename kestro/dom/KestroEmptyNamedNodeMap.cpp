/*
 * Answers each lookup with null and reports length zero without reading its arguments; with no
 * state, one instance can serve many elements at once.
 */
#include "kestro/dom/KestroEmptyNamedNodeMap.hpp"

namespace kestro {

KestroEmptyNamedNodeMap::~KestroEmptyNamedNodeMap() = default;

KestroNode *KestroEmptyNamedNodeMap::item(size_type) const { return nullptr; }

KestroNode *KestroEmptyNamedNodeMap::getNamedItem(const KestroDOMString &) const { return nullptr; }

KestroNamedNodeMap::size_type KestroEmptyNamedNodeMap::getLength() const { return 0; }

KestroNode *KestroEmptyNamedNodeMap::getNamedItemNS(const KestroDOMString &,
                                                    const KestroDOMString &) const {
  return nullptr;
}

} // namespace kestro
