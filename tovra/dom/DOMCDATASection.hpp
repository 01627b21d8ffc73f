#pragma once

#include "tovra/dom/DOMText.hpp"

namespace tovra {

/// A CDATA section: text that was (or will be written) between CDATA markers.
class DOMCDATASection : public DOMText {
protected:
  explicit DOMCDATASection(DOMDocument *owner) : DOMText(owner, CDATA_SECTION_NODE) {}
  ~DOMCDATASection() = default;
  friend class DOMDocument;
};

} // namespace tovra
