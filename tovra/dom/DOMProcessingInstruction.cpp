/*
 * Replaces the data of a processing instruction in the owner document's storage; the read-only
 * check comes first, so a refused call throws with the old data intact.
 */
#include "tovra/dom/DOMProcessingInstruction.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

namespace tovra {

void DOMProcessingInstruction::setData(const XMLCh *data) {
  if (impl::DOMTreeOps::isReadOnly(this)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  fData.assign(fOwner->storage(), data, impl::DOMStringUtil::length(data));
}

} // namespace tovra
