/*
 * Builds and serves the live lists declared in the header, caching what it finds and checking the
 * cache against the document's change stamp on every read. A name list is looked up in the
 * document's storage and created only if none is remembered for the same root, kind and names.
 * Each read takes the storage's reader lock, then calls refresh, which drops stale results; child
 * lists then move a cursor along the siblings, while name lists index an array of matches. The
 * lock has to come first because reads write to the mutable cache fields.
 */
#include "tovra/dom/DOMNodeList.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/impl/DOMDocumentStorage.hpp"
#include "tovra/dom/impl/DOMStringUtil.hpp"
#include "tovra/dom/impl/DOMTreeOps.hpp"

namespace tovra {

using impl::DOMStringUtil;

namespace {
constexpr XMLSize_t kUnknown = ~XMLSize_t(0);
// The arrays hold node pointers, which have the size of any object pointer.
constexpr std::size_t kNodePointerSize = sizeof(void *);

const DOMDocument *documentOf(const DOMNode *n) {
  return n->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<const DOMDocument *>(n)
                                                    : n->getOwnerDocument();
}
} // namespace

DOMNodeList *DOMNodeList::byName(const DOMNode *root, const XMLCh *namespaceURI, const XMLCh *name,
                                 bool namespaced) {
  const DOMDocument *doc = documentOf(root);
  impl::DOMDocumentStorage &storage = doc->storage();
  // Held across both the lookup and the registration, so two readers asking for the same names
  // cannot each create a list.
  auto guard = storage.lockForReaders();
  const Kind kind = namespaced ? Kind::ByNameNS : Kind::ByName;
  const XMLCh *pooledName = storage.pool(name == nullptr ? u"" : name);
  // A null and an empty namespace URI are treated as the same request, since both become null
  // here.
  const XMLCh *pooledNs =
      namespaced ? storage.pool(DOMStringUtil::nullIfEmpty(namespaceURI)) : nullptr;
  if (DOMNodeList *known = storage.findList(root, static_cast<int>(kind), pooledName, pooledNs)) {
    return known;
  }
  auto *list = new (storage.allocate(sizeof(DOMNodeList))) DOMNodeList(root, kind);
  list->fName = pooledName;
  list->fNamespace = pooledNs;
  storage.rememberList(list, root, static_cast<int>(kind), pooledName, pooledNs);
  return list;
}

bool DOMNodeList::matches(const DOMNode *node) const {
  if (node->getNodeType() != DOMNode::ELEMENT_NODE) {
    return false;
  }
  const bool anyName = DOMStringUtil::view(fName) == u"*";
  if (fKind == Kind::ByName) {
    return anyName || DOMStringUtil::equals(node->getNodeName(), fName);
  }
  // Without a local name an element never matches a namespaced query, not even one using "*" for
  // both parts.
  if (node->getLocalName() == nullptr) {
    return false;
  }
  const bool anyNamespace = DOMStringUtil::view(fNamespace) == u"*";
  return (anyNamespace || DOMStringUtil::equals(node->getNamespaceURI(), fNamespace)) &&
         (anyName || DOMStringUtil::equals(node->getLocalName(), fName));
}

void DOMNodeList::collect(const DOMNode *root, XMLSize_t &count, bool store) const {
  count = 0;
  // Starts at the successor of the root, so the root itself is never part of the result.
  for (const DOMNode *n = impl::DOMTreeOps::next(root, root); n != nullptr;
       n = impl::DOMTreeOps::next(n, root)) {
    if (matches(n)) {
      if (store) {
        fItems[count] = const_cast<DOMNode *>(n);
      }
      ++count;
    }
  }
}

void DOMNodeList::refresh() const {
  const DOMDocument *doc = documentOf(fRoot);
  if (fStamp == doc->fStamp) {
    return;
  }
  fStamp = doc->fStamp;
  // Children are not counted here: the cursor goes back to the first child and the length stays
  // unknown until getLength or a walk past the end finds it.
  if (fKind == Kind::Children) {
    fCursor = fRoot->getFirstChild();
    fCursorIndex = 0;
    fLength = kUnknown;
    return;
  }
  // The first pass only counts, so the array can be sized before the second pass stores into it.
  // An array that is already large enough is reused.
  XMLSize_t count = 0;
  collect(fRoot, count, false);
  if (fItems == nullptr || count > fCapacity) {
    fItems = static_cast<DOMNode **>(doc->storage().allocate((count + 1) * kNodePointerSize));
    fCapacity = count;
  }
  collect(fRoot, count, true);
  fLength = count;
}

XMLSize_t DOMNodeList::getLength() const {
  if (fRoot == nullptr) {
    return 0;
  }
  // The cursor and the matches are caches shared by every reader of the list.
  auto guard = documentOf(fRoot)->storage().lockForReaders();
  refresh();
  if (fLength == kUnknown) {
    XMLSize_t n = 0;
    for (const DOMNode *c = fRoot->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
      ++n;
    }
    fLength = n;
  }
  return fLength;
}

DOMNode *DOMNodeList::item(XMLSize_t index) const {
  if (fRoot == nullptr) {
    return nullptr;
  }
  auto guard = documentOf(fRoot)->storage().lockForReaders();
  refresh();
  if (fKind != Kind::Children) {
    return index < fLength ? fItems[index] : nullptr;
  }
  if (fLength != kUnknown && index >= fLength) {
    return nullptr;
  }
  // Walk from the cached position, or from the start when that is nearer.
  if (fCursor == nullptr || index < fCursorIndex / 2) {
    fCursor = fRoot->getFirstChild();
    fCursorIndex = 0;
  }
  while (fCursor != nullptr && fCursorIndex < index) {
    fCursor = fCursor->getNextSibling();
    ++fCursorIndex;
  }
  while (fCursor != nullptr && fCursorIndex > index) {
    fCursor = fCursor->getPreviousSibling();
    --fCursorIndex;
  }
  if (fCursor == nullptr) { // ran off the end: the next call starts afresh
    // The cursor index now equals the number of children: with 3 children, item(5) stops at index
    // 3.
    fLength = fCursorIndex;
    fCursor = fRoot->getFirstChild();
    fCursorIndex = 0;
    return nullptr;
  }
  return fCursor;
}

} // namespace tovra
