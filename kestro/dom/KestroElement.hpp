// An element node.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// An element node.
class KestroElement : public KestroNode {
public:
  ~KestroElement() override;

  virtual const KestroDOMString &getTagName() const = 0;

protected:
  KestroElement() = default;
  KestroElement(const KestroElement &) = default;
  KestroElement &operator=(const KestroElement &) = default;
};

} // namespace kestro
