// Everything a DOM document owns besides its nodes' own fields.
#pragma once

#include "tovra/dom/impl/DOMArena.hpp"
#include "tovra/dom/impl/DOMManagerAllocator.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tovra {
class DOMElement;
class DOMDocument;
class DOMNode;
class DOMNodeList;
} // namespace tovra

namespace tovra::impl {

/// The arena that holds every node and string of one document, the pool that
/// makes equal names share storage, and the ID index behind getElementById.
/// Destroying it frees the whole tree at once.
class DOMDocumentStorage {
public:
  explicit DOMDocumentStorage(MemoryManager *manager);
  ~DOMDocumentStorage();
  DOMDocumentStorage(const DOMDocumentStorage &) = delete;
  DOMDocumentStorage &operator=(const DOMDocumentStorage &) = delete;

  void *allocate(std::size_t size) { return fArena.allocate(size); }
  /// A terminated copy of `length` units in the arena (not pooled).
  XMLCh *copy(const XMLCh *s, XMLSize_t length);
  /// The document's one copy of this text; null gives null.
  const XMLCh *pool(const XMLCh *s);
  const XMLCh *pool(std::u16string_view s);

  /// Storage from the manager that the document must free when it goes
  /// (a document type made before its document, then attached to it).
  void adoptBlock(void *block);

  /// The element carrying ID `id`, first in document order; the index is
  /// rebuilt when the tree changed since it was last built.
  DOMElement *findById(const DOMDocument &document, std::u16string_view id, std::uint64_t stamp);

  MemoryManager *getMemoryManager() const { return fArena.getMemoryManager(); }

  /// Name lists already made, by root, kind and pooled names, so that asking
  /// again for the same list does not grow the document. Call under the lock.
  DOMNodeList *findList(const DOMNode *root, int kind, const XMLCh *name, const XMLCh *ns) const;
  void rememberList(DOMNodeList *list, const DOMNode *root, int kind, const XMLCh *name,
                    const XMLCh *ns);
  /// Text content computed for a node while the document had `stamp`, or null.
  /// Call under the lock.
  const XMLCh *findText(const DOMNode *node, std::uint64_t stamp) const;
  void rememberText(const DOMNode *node, std::uint64_t stamp, const XMLCh *text);

  /// Reading operations that fill caches or allocate (child lists, the ID
  /// index, text content, prefixes) hold this lock, so that several threads
  /// may read a finished document at once. Changing a document while others
  /// read it is not supported. Recursive: a cache fill may consult another.
  std::unique_lock<std::recursive_mutex> lockForReaders() {
    return std::unique_lock<std::recursive_mutex>(fReadLock);
  }

private:
  void rebuildIds(const DOMDocument &document);

  using ViewAlloc = DOMManagerAllocator<std::u16string_view>;
  using IdAlloc = DOMManagerAllocator<std::pair<const std::u16string_view, DOMElement *>>;

  DOMArena fArena;
  std::unordered_set<std::u16string_view, std::hash<std::u16string_view>,
                     std::equal_to<std::u16string_view>, ViewAlloc>
      fPool;
  std::unordered_map<std::u16string_view, DOMElement *, std::hash<std::u16string_view>,
                     std::equal_to<std::u16string_view>, IdAlloc>
      fIds;
  bool fIdsValid = false;
  std::uint64_t fIdStamp = 0;
  struct ListKey {
    const DOMNode *root;
    int kind;
    const XMLCh *name;
    const XMLCh *ns;
    bool operator==(const ListKey &o) const {
      return root == o.root && kind == o.kind && name == o.name && ns == o.ns;
    }
  };
  struct ListKeyHash {
    std::size_t operator()(const ListKey &k) const {
      std::size_t h = std::hash<const void *>()(k.root);
      h = h * 31 + static_cast<std::size_t>(k.kind);
      h = h * 31 + std::hash<const void *>()(k.name);
      return h * 31 + std::hash<const void *>()(k.ns);
    }
  };
  struct TextEntry {
    std::uint64_t stamp;
    const XMLCh *text;
  };
  using ListAlloc = DOMManagerAllocator<std::pair<const ListKey, DOMNodeList *>>;
  using TextAlloc = DOMManagerAllocator<std::pair<const DOMNode *const, TextEntry>>;

  std::vector<void *, DOMManagerAllocator<void *>> fAdopted;
  std::unordered_map<ListKey, DOMNodeList *, ListKeyHash, std::equal_to<ListKey>, ListAlloc> fLists;
  std::unordered_map<const DOMNode *, TextEntry, std::hash<const DOMNode *>,
                     std::equal_to<const DOMNode *>, TextAlloc>
      fTexts;
  std::recursive_mutex fReadLock;
};

} // namespace tovra::impl
