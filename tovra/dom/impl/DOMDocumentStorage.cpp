/*
 * Backs one document with an arena for its nodes and strings, plus lookup caches over them.
 * Pooling gives equal names one address, which lets list lookups compare names by pointer instead
 * of by text. The ID index and the cached texts are checked against a stamp passed in by the
 * caller: a different stamp makes them stale, and the index is then rebuilt by walking the tree.
 */
#include "tovra/dom/impl/DOMDocumentStorage.hpp"

#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"

#include <cstring>

namespace tovra::impl {

DOMDocumentStorage::DOMDocumentStorage(MemoryManager *manager)
    : fArena(manager), fPool(16, std::hash<std::u16string_view>(),
                             std::equal_to<std::u16string_view>(), ViewAlloc(manager)),
      fIds(16, std::hash<std::u16string_view>(), std::equal_to<std::u16string_view>(),
           IdAlloc(manager)),
      fAdopted(DOMManagerAllocator<void *>(manager)),
      fLists(8, ListKeyHash(), std::equal_to<ListKey>(), ListAlloc(manager)),
      fTexts(8, std::hash<const DOMNode *>(), std::equal_to<const DOMNode *>(),
             TextAlloc(manager)) {}

DOMNodeList *DOMDocumentStorage::findList(const DOMNode *root, int kind, const XMLCh *name,
                                          const XMLCh *ns) const {
  // The key compares name and ns by address, so callers must pass pooled pointers; the same text
  // at another address misses.
  auto found = fLists.find(ListKey{root, kind, name, ns});
  return found == fLists.end() ? nullptr : found->second;
}

void DOMDocumentStorage::rememberList(DOMNodeList *list, const DOMNode *root, int kind,
                                      const XMLCh *name, const XMLCh *ns) {
  fLists.emplace(ListKey{root, kind, name, ns}, list);
}

const XMLCh *DOMDocumentStorage::findText(const DOMNode *node, std::uint64_t stamp) const {
  auto found = fTexts.find(node);
  return found == fTexts.end() || found->second.stamp != stamp ? nullptr : found->second.text;
}

void DOMDocumentStorage::rememberText(const DOMNode *node, std::uint64_t stamp, const XMLCh *text) {
  // Overwrites the entry of an older stamp, so a node has at most one cached text.
  fTexts[node] = TextEntry{stamp, text};
}

DOMDocumentStorage::~DOMDocumentStorage() {
  // Adopted blocks came from the manager and not from the arena, so they have to be given back one
  // by one.
  for (void *block : fAdopted) {
    getMemoryManager()->deallocate(block);
  }
}

XMLCh *DOMDocumentStorage::copy(const XMLCh *s, XMLSize_t length) {
  auto *out = static_cast<XMLCh *>(fArena.allocate((length + 1) * sizeof(XMLCh)));
  // An empty view may carry a null pointer, which memcpy must not be given even for zero units.
  if (length != 0) {
    std::memcpy(out, s, length * sizeof(XMLCh));
  }
  out[length] = 0;
  return out;
}

const XMLCh *DOMDocumentStorage::pool(const XMLCh *s) {
  if (s == nullptr) {
    return nullptr;
  }
  return pool(DOMStringUtil::view(s));
}

const XMLCh *DOMDocumentStorage::pool(std::u16string_view s) {
  auto found = fPool.find(s);
  if (found != fPool.end()) {
    return found->data();
  }
  XMLCh *stored = copy(s.data(), s.size());
  // The key must view the stored copy, not the caller's buffer, which may be gone by the next
  // lookup.
  fPool.insert(std::u16string_view(stored, s.size()));
  return stored;
}

void DOMDocumentStorage::adoptBlock(void *block) { fAdopted.push_back(block); }

DOMElement *DOMDocumentStorage::findById(const DOMDocument &document, std::u16string_view id,
                                         std::uint64_t stamp) {
  auto guard = lockForReaders();
  // The flag covers the first call, when the caller's stamp may equal the initial 0 of fIdStamp.
  if (!fIdsValid || fIdStamp != stamp) {
    rebuildIds(document);
    fIdStamp = stamp;
    fIdsValid = true;
  }
  auto found = fIds.find(id);
  return found == fIds.end() ? nullptr : found->second;
}

void DOMDocumentStorage::rebuildIds(const DOMDocument &document) {
  fIds.clear();
  // Pre-order walk without recursion: deep documents must not exhaust the stack.
  const DOMNode *node = document.getFirstChild();
  while (node != nullptr) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
      const DOMNamedNodeMap *attrs = node->getAttributes();
      for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
        const auto *attr = static_cast<const DOMAttr *>(attrs->item(i));
        if (attr->isId()) {
          // emplace leaves an existing key alone, so of two elements with ID x the earlier in
          // document order wins. The key views the attribute's value without copying it.
          fIds.emplace(DOMStringUtil::view(attr->getValue()),
                       const_cast<DOMElement *>(static_cast<const DOMElement *>(node)));
        }
      }
    }
    if (node->getFirstChild() != nullptr) {
      node = node->getFirstChild();
      continue;
    }
    // Climbs until an ancestor has a next sibling; going past the document yields null, which ends
    // the walk.
    while (node != nullptr && node->getNextSibling() == nullptr) {
      node = node->getParentNode();
    }
    if (node != nullptr) {
      node = node->getNextSibling();
    }
  }
}

} // namespace tovra::impl
