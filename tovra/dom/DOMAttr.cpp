/*
 * Writes attribute values into storage of the owning document and reads the owning element from
 * the parent link.
 */
#include "tovra/dom/DOMAttr.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

namespace tovra {

void DOMAttr::setValue(const XMLCh *value) {
  if (impl::DOMTreeOps::isReadOnly(this)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
  fValue.assign(fOwner->storage(), value, impl::DOMStringUtil::length(value));
  // An explicit write makes the attribute specified, even if it was added from a DTD default.
  setFlag(kSpecified, true);
  changed();
}

DOMElement *DOMAttr::getOwnerElement() const { return static_cast<DOMElement *>(fParent); }

} // namespace tovra
