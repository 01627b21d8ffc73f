// An entity reference node.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// An entity reference node.
class KestroEntityReference : public KestroNode {
public:
  ~KestroEntityReference() override;

protected:
  KestroEntityReference() = default;
  KestroEntityReference(const KestroEntityReference &) = default;
  KestroEntityReference &operator=(const KestroEntityReference &) = default;
};

} // namespace kestro
