// A text node of the source tree that holds only ignorable white space.
#pragma once

#include "kestro/dom/KestroSourceTreeText.hpp"

namespace kestro {

/// White-space-only text; its string is always pooled, so indentation costs one string
/// per distinct run.
class KestroSourceTreeTextIWS : public KestroSourceTreeText {
public:
  KestroSourceTreeTextIWS(const KestroDOMString &data, KestroNode *parent,
                          KestroNode *previousSibling, KestroNode *nextSibling, IndexType index)
      : KestroSourceTreeText(data, parent, previousSibling, nextSibling, index) {}
  ~KestroSourceTreeTextIWS() override;

  bool isWhitespace() const override;
};

} // namespace kestro
