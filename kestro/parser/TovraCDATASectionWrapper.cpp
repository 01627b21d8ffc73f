/*
 * Presents a parser DOM CDATA section as a node-model one. The data comes from the strings pooled
 * before construction, and the white-space answer is worked out once, in the constructor, so later
 * queries cost no scan.
 */
#include "kestro/parser/TovraCDATASectionWrapper.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMCDATASection.hpp"

namespace kestro {

// Dereferences strings.nodeValue while constructing, so the caller must have set it; poolStrings
// does. Data of two spaces gives true, while a space followed by a letter gives false.
TovraCDATASectionWrapper::TovraCDATASectionWrapper(const tovra::DOMCDATASection *node,
                                                   const TovraWrapperNavigator &navigator,
                                                   const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroCDATASection>(node, navigator, strings),
      m_isWhitespace(isXMLWhitespace(*strings.nodeValue)) {}

TovraCDATASectionWrapper::~TovraCDATASectionWrapper() = default;

const tovra::DOMCDATASection *TovraCDATASectionWrapper::getTovraNode() const noexcept {
  // Valid because the constructor takes nothing but a DOMCDATASection.
  return static_cast<const tovra::DOMCDATASection *>(m_node);
}

const KestroNodeList *TovraCDATASectionWrapper::getChildNodes() const {
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
