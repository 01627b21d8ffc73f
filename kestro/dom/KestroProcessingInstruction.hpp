// A processing instruction node.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

/// A processing instruction node.
class KestroProcessingInstruction : public KestroNode {
public:
  ~KestroProcessingInstruction() override;

  virtual const KestroDOMString &getTarget() const = 0;
  // Unrelated to KestroCharacterData::getData despite the shared name: this class derives straight
  // from KestroNode, so a processing instruction must not be cast to KestroCharacterData.
  virtual const KestroDOMString &getData() const = 0;

protected:
  KestroProcessingInstruction() = default;
  KestroProcessingInstruction(const KestroProcessingInstruction &) = default;
  KestroProcessingInstruction &operator=(const KestroProcessingInstruction &) = default;
};

} // namespace kestro
