// A comment node.
#pragma once

#include "kestro/dom/KestroCharacterData.hpp"

namespace kestro {

/// A comment node.
class KestroComment : public KestroCharacterData {
public:
  ~KestroComment() override;

protected:
  KestroComment() = default;
  KestroComment(const KestroComment &) = default;
  KestroComment &operator=(const KestroComment &) = default;
};

} // namespace kestro
