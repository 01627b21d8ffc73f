/*
 * Splits text nodes and joins runs of neighbouring text and CDATA siblings, with new strings
 * placed in the owner document's storage.
 */
#include "tovra/dom/DOMText.hpp"

#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include <cstring>

namespace tovra {

DOMText *DOMText::splitText(XMLSize_t offset) {
  checkWritable();
  // An offset equal to the length is allowed and gives an empty tail.
  if (offset > fData.length) {
    throw DOMException(DOMException::INDEX_SIZE_ERR);
  }
  impl::DOMDocumentStorage &storage = fOwner->storage();
  // The tail is copied out before the buffer is cut below, as the cut removes those characters
  // from this node.
  const XMLCh *rest = storage.copy(fData.get() + offset, fData.length - offset);
  DOMText *tail = fType == CDATA_SECTION_NODE
                      ? static_cast<DOMText *>(fOwner->createCDATASection(rest))
                      : fOwner->createTextNode(rest);
  fData.replace(storage, offset, fData.length - offset, nullptr, 0);
  if (fParent != nullptr) {
    impl::DOMTreeOps::link(fParent, tail, fNext);
  }
  return tail;
}

const XMLCh *DOMText::getWholeText() const {
  auto textual = [](const DOMNode *n) {
    return n->getNodeType() == TEXT_NODE || n->getNodeType() == CDATA_SECTION_NODE;
  };
  const DOMNode *first = this;
  while (first->getPreviousSibling() != nullptr && textual(first->getPreviousSibling())) {
    first = first->getPreviousSibling();
  }
  XMLSize_t total = 0;
  const DOMNode *end = first;
  for (; end != nullptr && textual(end); end = end->getNextSibling()) {
    total += static_cast<const DOMText *>(end)->fData.length;
  }
  // A node with no textual neighbour returns its own data, avoiding a new allocation.
  if (first == this && (fNext == nullptr || !textual(fNext))) {
    return getData();
  }
  auto guard = fOwner->storage().lockForReaders();
  // Runs "ab" and "cd" give a total of 4, so 5 units are allocated to fit the terminator.
  auto *out = static_cast<XMLCh *>(fOwner->storage().allocate((total + 1) * sizeof(XMLCh)));
  XMLCh *p = out;
  for (const DOMNode *n = first; n != end; n = n->getNextSibling()) {
    const auto &d = static_cast<const DOMText *>(n)->fData;
    // memcpy must not be given a null pointer, even for zero bytes, so empty nodes are skipped.
    if (d.length != 0) {
      std::memcpy(p, d.data, d.length * sizeof(XMLCh));
    }
    p += d.length;
  }
  *p = 0;
  return out;
}

} // namespace tovra
