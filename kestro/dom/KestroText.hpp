// A text node.
#pragma once

#include "kestro/dom/KestroCharacterData.hpp"

namespace kestro {

/// A text node.
class KestroText : public KestroCharacterData {
public:
  ~KestroText() override;

  /// True only for text that the builder marked as ignorable white space.
  virtual bool isWhitespace() const = 0;

protected:
  KestroText() = default;
  KestroText(const KestroText &) = default;
  KestroText &operator=(const KestroText &) = default;
};

} // namespace kestro
