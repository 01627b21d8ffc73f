/*
 * Presents a parser DOM document type, with its declared entities and notations as named node maps
 * over the DOM's own maps. The identifiers and internal subset are held as references, not copies,
 * so the strings must outlive the wrapper.
 */
#include "kestro/parser/TovraDocumentTypeWrapper.hpp"

#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "tovra/dom/DOMDocumentType.hpp"

namespace kestro {

// The three extra strings must come from the document's pool or last as long as it does; a
// temporary would leave a dangling member. Both maps receive the owner document from the
// navigator.
TovraDocumentTypeWrapper::TovraDocumentTypeWrapper(const tovra::DOMDocumentType *node,
                                                   const TovraWrapperNavigator &navigator,
                                                   const TovraWrapperStrings &strings,
                                                   const KestroDOMString &publicId,
                                                   const KestroDOMString &systemId,
                                                   const KestroDOMString &internalSubset) noexcept
    : TovraWrapperNodeBase<KestroDocumentType>(node, navigator, strings),
      m_entities(node->getEntities(), navigator.getOwnerDocument()),
      m_notations(node->getNotations(), navigator.getOwnerDocument()), m_publicId(publicId),
      m_systemId(systemId), m_internalSubset(internalSubset) {}

TovraDocumentTypeWrapper::~TovraDocumentTypeWrapper() = default;

const tovra::DOMDocumentType *TovraDocumentTypeWrapper::getTovraNode() const noexcept {
  // The constructor admits only a DOMDocumentType, which makes this downcast valid.
  return static_cast<const tovra::DOMDocumentType *>(m_node);
}

const KestroNodeList *TovraDocumentTypeWrapper::getChildNodes() const {
  // Entities and notations are reached through their maps and not as children, so the list is
  // empty.
  return &TovraNodeListWrapper::getEmptyList();
}

} // namespace kestro
