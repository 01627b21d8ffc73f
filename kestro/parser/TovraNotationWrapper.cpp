/*
 * Gives a DOM notation its node-model face: identifiers come from strings held elsewhere, and the
 * child list is the shared empty one.
 */
#include "kestro/parser/TovraNotationWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMNotation.hpp"

namespace kestro {

// Both identifiers are kept as references, not copies, so the strings passed here must outlive the
// wrapper; a temporary would leave them dangling.
TovraNotationWrapper::TovraNotationWrapper(const tovra::DOMNotation *node,
                                           const TovraWrapperNavigator &navigator,
                                           const TovraWrapperStrings &strings,
                                           const KestroDOMString &publicId,
                                           const KestroDOMString &systemId) noexcept
    : TovraWrapperNodeBase<KestroNotation>(node, navigator, strings), m_publicId(publicId),
      m_systemId(systemId) {}

TovraNotationWrapper::~TovraNotationWrapper() = default;

const tovra::DOMNotation *TovraNotationWrapper::getTovraNode() const noexcept {
  // The downcast holds because the constructor accepts nothing but a DOMNotation for the node.
  return static_cast<const tovra::DOMNotation *>(m_node);
}

const KestroNodeList *TovraNotationWrapper::getChildNodes() const {
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
