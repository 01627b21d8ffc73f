// Common base of the nodes that hold character data (text, CDATA sections, comments).
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// Common base of the nodes that hold character data (text, CDATA sections, comments).
class KestroCharacterData : public KestroNode {
public:
  ~KestroCharacterData() override;

  virtual const KestroDOMString &getData() const = 0;

protected:
  KestroCharacterData() = default;
  KestroCharacterData(const KestroCharacterData &) = default;
  KestroCharacterData &operator=(const KestroCharacterData &) = default;
};

} // namespace kestro
