/*
 * Fills a document type with what the DTD declares: the subset text and the entity and notation
 * maps. Each add method checks the owner, then looks for the name, and only then adds.
 */
#include "tovra/dom/DOMDocumentType.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"

namespace tovra {

void DOMDocumentType::setInternalSubset(const XMLCh *text) {
  // A document type made by the implementation has no storage of its own
  // until it joins a document.
  if (fOwner == nullptr) {
    throw DOMException(DOMException::INVALID_STATE_ERR);
  }
  // Null clears the subset instead of storing an empty text.
  fInternalSubset =
      text == nullptr ? nullptr : fOwner->storage().copy(text, impl::DOMStringUtil::length(text));
}

bool DOMDocumentType::addEntity(DOMEntity *entity) {
  // While this document type has no owner, fOwner is null, so an entity that belongs to a document
  // fails this comparison.
  if (entity == nullptr || entity->fOwner != fOwner) {
    throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
  }
  if (fEntities.getNamedItem(entity->getNodeName()) != nullptr) {
    return false;
  }
  fEntities.add(entity);
  return true;
}

bool DOMDocumentType::addNotation(DOMNotation *notation) {
  if (notation == nullptr || notation->fOwner != fOwner) {
    throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
  }
  if (fNotations.getNamedItem(notation->getNodeName()) != nullptr) {
    return false;
  }
  fNotations.add(notation);
  return true;
}

} // namespace tovra
