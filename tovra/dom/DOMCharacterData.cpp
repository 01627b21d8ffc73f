/*
 * Reads and edits the text of character nodes, kept in one buffer that grows from the owning
 * document's storage. The edits refuse a read-only node first, and those with an offset then check
 * it before touching the buffer. Deleting is a replacement with no new text.
 */
#include "tovra/dom/DOMCharacterData.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include <algorithm>

namespace tovra {

using impl::DOMStringUtil;

void DOMCharacterData::checkWritable() const {
  if (impl::DOMTreeOps::isReadOnly(this)) {
    throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
  }
}

const XMLCh *DOMCharacterData::substringData(XMLSize_t offset, XMLSize_t count) const {
  if (offset > fData.length) {
    throw DOMException(DOMException::INDEX_SIZE_ERR);
  }
  // The offset check above keeps this subtraction from wrapping; with length 5, offset 3 and count
  // 10, count becomes 2.
  count = std::min(count, fData.length - offset);
  // Though const, this method allocates from the shared storage, so it takes the lock before
  // copying.
  auto guard = fOwner->storage().lockForReaders();
  return fOwner->storage().copy(fData.get() + offset, count);
}

void DOMCharacterData::appendData(const XMLCh *arg) {
  checkWritable();
  fData.append(fOwner->storage(), arg, DOMStringUtil::length(arg));
}

void DOMCharacterData::insertData(XMLSize_t offset, const XMLCh *arg) {
  checkWritable();
  // An offset equal to the length passes and inserts at the end.
  if (offset > fData.length) {
    throw DOMException(DOMException::INDEX_SIZE_ERR);
  }
  fData.replace(fOwner->storage(), offset, 0, arg, DOMStringUtil::length(arg));
}

void DOMCharacterData::deleteData(XMLSize_t offset, XMLSize_t count) {
  replaceData(offset, count, nullptr);
}

void DOMCharacterData::replaceData(XMLSize_t offset, XMLSize_t count, const XMLCh *arg) {
  checkWritable();
  if (offset > fData.length) {
    throw DOMException(DOMException::INDEX_SIZE_ERR);
  }
  count = std::min(count, fData.length - offset);
  fData.replace(fOwner->storage(), offset, count, arg, DOMStringUtil::length(arg));
}

void DOMCharacterData::setData(const XMLCh *data) {
  checkWritable();
  fData.assign(fOwner->storage(), data, DOMStringUtil::length(data));
}

} // namespace tovra
