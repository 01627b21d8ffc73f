/*
 * Wraps a DTD entity whose identifiers and notation name are supplied by its maker, and which
 * presents an empty child list whatever the DOM entity holds.
 */
#include "kestro/parser/TovraEntityWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMEntity.hpp"

namespace kestro {

// The three extra strings are kept as references, not copies, so each must outlive the wrapper; a
// temporary passed here would leave a member dangling.
TovraEntityWrapper::TovraEntityWrapper(const tovra::DOMEntity *node,
                                       const TovraWrapperNavigator &navigator,
                                       const TovraWrapperStrings &strings,
                                       const KestroDOMString &publicId,
                                       const KestroDOMString &systemId,
                                       const KestroDOMString &notationName) noexcept
    : TovraWrapperNodeBase<KestroEntity>(node, navigator, strings), m_publicId(publicId),
      m_systemId(systemId), m_notationName(notationName) {}

TovraEntityWrapper::~TovraEntityWrapper() = default;

const tovra::DOMEntity *TovraEntityWrapper::getTovraNode() const noexcept {
  return static_cast<const tovra::DOMEntity *>(m_node);
}

const KestroNodeList *TovraEntityWrapper::getChildNodes() const {
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
