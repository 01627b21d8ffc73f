/*
 * Stores a notation's public and system identifiers as strings pooled in the owner document's
 * storage.
 */
#include "tovra/dom/DOMNotation.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"

namespace tovra {

void DOMNotation::setPublicId(const XMLCh *id) { fPublicId = fOwner->storage().pool(id); }
void DOMNotation::setSystemId(const XMLCh *id) { fSystemId = fOwner->storage().pool(id); }

} // namespace tovra
