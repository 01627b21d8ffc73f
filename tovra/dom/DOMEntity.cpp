/*
 * Stores an entity's public id, system id and notation name as pointers returned by the owner
 * document's pool, so fOwner must be set.
 */
#include "tovra/dom/DOMEntity.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"

namespace tovra {

void DOMEntity::setPublicId(const XMLCh *id) { fPublicId = fOwner->storage().pool(id); }
void DOMEntity::setSystemId(const XMLCh *id) { fSystemId = fOwner->storage().pool(id); }
void DOMEntity::setNotationName(const XMLCh *name) { fNotationName = fOwner->storage().pool(name); }

} // namespace tovra
