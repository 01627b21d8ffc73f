// The named node map that is always empty.
#pragma once

#include "kestro/dom/KestroNamedNodeMap.hpp"

namespace kestro {

/// A map with no nodes: what an element without attributes answers from getAttributes().
class KestroEmptyNamedNodeMap : public KestroNamedNodeMap {
public:
  KestroEmptyNamedNodeMap() = default;
  KestroEmptyNamedNodeMap(const KestroEmptyNamedNodeMap &) = default;
  ~KestroEmptyNamedNodeMap() override;

  KestroNode *item(size_type index) const override;
  KestroNode *getNamedItem(const KestroDOMString &name) const override;
  size_type getLength() const override;
  KestroNode *getNamedItemNS(const KestroDOMString &namespaceURI,
                             const KestroDOMString &localName) const override;
};

} // namespace kestro
