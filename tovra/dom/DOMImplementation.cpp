/*
 * Creates empty documents, documents with a root element and document type, and detached document
 * types, all in memory from the caller's MemoryManager. A detached type lives in a block of its
 * own whose header holds the manager's address, which DOMNode::release reads back to free it. The
 * longer createDocument builds on the plain one and releases the half-made document if a later
 * step throws.
 */
#include "tovra/dom/DOMImplementation.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/impl/DOMNameCheck.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

#include <cstdint>
#include <cstring>
#include <new>

namespace tovra {

using impl::DOMStringUtil;
using impl::DOMTreeOps;

namespace {
// Only A to Z are folded, by adding 32, so 'X' (88) matches 'x' (120); other characters must be
// identical.
bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
    char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
    if (x != y) {
      return false;
    }
  }
  return true;
}
} // namespace

DOMImplementation *DOMImplementation::getImplementation() {
  static DOMImplementation instance;
  return &instance;
}

bool DOMImplementation::hasFeature(const XMLCh *feature, const XMLCh *version) const {
  std::u16string_view f = DOMStringUtil::view(feature);
  // A leading plus is dropped, so "+XML" gets the same answer as "XML".
  if (!f.empty() && f.front() == u'+') {
    f.remove_prefix(1);
  }
  if (!equalsIgnoreAsciiCase(f, u"core") && !equalsIgnoreAsciiCase(f, u"xml")) {
    return false;
  }
  const std::u16string_view v = DOMStringUtil::view(version);
  return v.empty() || v == u"1.0" || v == u"2.0" || v == u"3.0";
}

DOMDocumentType *DOMImplementation::createDocumentType(const XMLCh *qualifiedName,
                                                       const XMLCh *publicId, const XMLCh *systemId,
                                                       MemoryManager *manager) const {
  // Both name checks come before the allocation, so a bad name leaves nothing to free.
  DOMTreeOps::checkName(qualifiedName);
  if (!impl::DOMNameCheck::isQName(qualifiedName)) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  // One block holds the manager, the node and its three strings, so that
  // whoever ends up owning it frees one allocation.
  const XMLCh *texts[3] = {qualifiedName, publicId, systemId};
  // Counts characters plus one terminator per string: "a", a null public id and "b.dtd" need 2 + 0
  // + 6 = 8 units.
  std::size_t units = 0;
  for (const XMLCh *t : texts) {
    units += t == nullptr ? 0 : DOMStringUtil::length(t) + 1;
  }
  // Rounds the node size up to the strictest alignment, for example 100 to 112 when that is 16.
  const std::size_t nodeBytes = (sizeof(DOMDocumentType) + alignof(std::max_align_t) - 1) /
                                alignof(std::max_align_t) * alignof(std::max_align_t);
  char *block = static_cast<char *>(
      manager->allocate(DOMTreeOps::kStandaloneHeader + nodeBytes + units * sizeof(XMLCh)));
  *reinterpret_cast<MemoryManager **>(block) = manager;
  auto *node = new (block + DOMTreeOps::kStandaloneHeader) DOMDocumentType(nullptr);
  // Tells release() to step back over the header and free the whole block.
  node->setFlag(DOMNode::kStandalone, true);
  auto *out = reinterpret_cast<XMLCh *>(block + DOMTreeOps::kStandaloneHeader + nodeBytes);
  const XMLCh **fields[3] = {&node->fName, &node->fPublicId, &node->fSystemId};
  for (int i = 0; i < 3; ++i) {
    // A null string takes no space, in step with the count above.
    if (texts[i] == nullptr) {
      continue;
    }
    const std::size_t n = DOMStringUtil::length(texts[i]);
    std::memcpy(out, texts[i], (n + 1) * sizeof(XMLCh));
    *fields[i] = out;
    out += n + 1;
  }
  return node;
}

DOMDocument *DOMImplementation::createDocument(const XMLCh *namespaceURI,
                                               const XMLCh *qualifiedName, DOMDocumentType *doctype,
                                               MemoryManager *manager) const {
  if (doctype != nullptr && doctype->fOwner != nullptr) {
    throw DOMException(DOMException::WRONG_DOCUMENT_ERR);
  }
  if (qualifiedName == nullptr && !DOMStringUtil::isEmpty(namespaceURI)) {
    throw DOMException(DOMException::NAMESPACE_ERR);
  }
  DOMDocument *doc = createDocument(manager);
  DOMElement *root = nullptr;
  try {
    if (qualifiedName != nullptr) {
      // The root is made before the document type is attached, so a bad name throws while the
      // caller still owns the type.
      root = doc->createElementNS(namespaceURI, qualifiedName);
    }
    if (doctype != nullptr) {
      DOMTreeOps::insert(doc, doctype, nullptr);
    }
    if (root != nullptr) {
      DOMTreeOps::link(doc, root, nullptr);
    }
  } catch (...) {
    doc->release();
    throw;
  }
  return doc;
}

DOMDocument *DOMImplementation::createDocument(MemoryManager *manager) const {
  void *p = manager->allocate(sizeof(DOMDocument));
  try {
    return new (p) DOMDocument(manager);
  } catch (...) {
    // No object exists if the constructor throws, so the raw memory goes straight back to the
    // manager.
    manager->deallocate(p);
    throw;
  }
}

} // namespace tovra
