// A notation declared in the document type.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// A notation declared in the document type.
class KestroNotation : public KestroNode {
public:
  ~KestroNotation() override;

  virtual const KestroDOMString &getPublicId() const = 0;
  virtual const KestroDOMString &getSystemId() const = 0;

protected:
  KestroNotation() = default;
  KestroNotation(const KestroNotation &) = default;
  KestroNotation &operator=(const KestroNotation &) = default;
};

} // namespace kestro
