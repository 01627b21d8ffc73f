// A CDATA section node.
#pragma once

#include "kestro/dom/KestroText.hpp"

namespace kestro {

/// A CDATA section node.
class KestroCDATASection : public KestroText {
public:
  ~KestroCDATASection() override;

protected:
  KestroCDATASection() = default;
  KestroCDATASection(const KestroCDATASection &) = default;
  KestroCDATASection &operator=(const KestroCDATASection &) = default;
};

} // namespace kestro
