// A document fragment node: the root of a result tree fragment.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// A document fragment node: the root of a result tree fragment.
class KestroDocumentFragment : public KestroNode {
public:
  ~KestroDocumentFragment() override;

protected:
  KestroDocumentFragment() = default;
  KestroDocumentFragment(const KestroDocumentFragment &) = default;
  KestroDocumentFragment &operator=(const KestroDocumentFragment &) = default;
};

} // namespace kestro
