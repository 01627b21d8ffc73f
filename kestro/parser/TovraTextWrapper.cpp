/*
 * Presents a DOM text node as a childless node and settles once, at construction, whether its data
 * is white space.
 */
#include "kestro/parser/TovraTextWrapper.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMText.hpp"

namespace kestro {

// strings.nodeValue is dereferenced here, so it must not be null and must already hold the text; a
// later change to that string would not update m_isWhitespace.
TovraTextWrapper::TovraTextWrapper(const tovra::DOMText *node,
                                   const TovraWrapperNavigator &navigator,
                                   const TovraWrapperStrings &strings) noexcept
    : TovraWrapperNodeBase<KestroText>(node, navigator, strings),
      m_isWhitespace(isXMLWhitespace(*strings.nodeValue)) {}

TovraTextWrapper::~TovraTextWrapper() = default;

const tovra::DOMText *TovraTextWrapper::getTovraNode() const noexcept {
  return static_cast<const tovra::DOMText *>(m_node);
}

const KestroNodeList *TovraTextWrapper::getChildNodes() const {
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
