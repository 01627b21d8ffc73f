// The node list that is always empty.
#pragma once

#include "kestro/dom/KestroNodeList.hpp"

namespace kestro {

/// A node list with no items, for implementations that have nothing to list.
class KestroNodeListDummy : public KestroNodeList {
public:
  KestroNodeListDummy() = default;
  KestroNodeListDummy(const KestroNodeListDummy &) = default;
  ~KestroNodeListDummy() override;

  KestroNode *item(size_type index) const override;
  size_type getLength() const override;
};

} // namespace kestro
