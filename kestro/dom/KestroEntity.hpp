// An entity declared in the document type.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// An entity declared in the document type.
class KestroEntity : public KestroNode {
public:
  ~KestroEntity() override;

  virtual const KestroDOMString &getPublicId() const = 0;
  virtual const KestroDOMString &getSystemId() const = 0;
  virtual const KestroDOMString &getNotationName() const = 0;

protected:
  KestroEntity() = default;
  KestroEntity(const KestroEntity &) = default;
  KestroEntity &operator=(const KestroEntity &) = default;
};

} // namespace kestro
