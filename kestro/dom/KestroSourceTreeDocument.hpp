// The document of the source tree: owner of every node and string in it.
#pragma once

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/foundation/ArenaMemoryManager.hpp"
#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/foundation/KestroArrayAllocator.hpp"
#include "kestro/foundation/KestroDOMStringAllocator.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"

#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tovra {
class AttributeList;
class Attributes;
} // namespace tovra

namespace kestro {

class KestroSourceTreeAttr;
class KestroSourceTreeAttrNS;
class KestroSourceTreeComment;
class KestroSourceTreeElement;
class KestroSourceTreeElementA;
class KestroSourceTreeElementANS;
class KestroSourceTreeElementNA;
class KestroSourceTreeElementNANS;
class KestroSourceTreeNamespace;
class KestroSourceTreeProcessingInstruction;
class KestroSourceTreeText;
class KestroSourceTreeTextIWS;
class PrefixResolver;

/// The library's own compact, immutable document. Nodes live in arena blocks owned by the
/// document, one arena per node class; names and most values are interned in the
/// document's two string pools; every node takes a document-order index when it is created
/// (the document is 1); nothing is removed until the whole document is destroyed.
///
/// Builders (KestroSourceTreeContentHandler, FormatterToSourceTree) create nodes through
/// the create... operations in document order and link them with KestroSourceTreeHelper.
class KestroSourceTreeDocument : public KestroDocument {
public:
  using AttributesType = tovra::Attributes;
  using AttributeListType = tovra::AttributeList;
  using size_type = KestroDOMString::size_type;

  /// Allocates the document from manager and builds it there; free it with destroy().
  static KestroSourceTreeDocument *
  create(MemoryManager &manager, bool poolAllText, size_type namesBlockSize = 32,
         size_type namesBucketCount = 101, size_type namesBucketSize = 15,
         size_type valuesBlockSize = 32, size_type valuesBucketCount = 997,
         size_type valuesBucketSize = 15);
  /// Destroys a document made by create() and returns its storage to its manager.
  static void destroy(KestroSourceTreeDocument *document);

  KestroSourceTreeDocument(MemoryManager &manager, bool poolAllText, size_type namesBlockSize = 32,
                           size_type namesBucketCount = 101, size_type namesBucketSize = 15,
                           size_type valuesBlockSize = 32, size_type valuesBucketCount = 997,
                           size_type valuesBucketSize = 15);
  ~KestroSourceTreeDocument() override;

  KestroSourceTreeDocument(const KestroSourceTreeDocument &) = delete;
  KestroSourceTreeDocument &operator=(const KestroSourceTreeDocument &) = delete;

  // KestroNode
  const KestroDOMString &getNodeName() const override;
  const KestroDOMString &getNodeValue() const override;
  NodeType getNodeType() const override;
  KestroNode *getParentNode() const override;
  const KestroNodeList *getChildNodes() const override;
  KestroNode *getFirstChild() const override;
  KestroNode *getLastChild() const override;
  KestroNode *getPreviousSibling() const override;
  KestroNode *getNextSibling() const override;
  const KestroNamedNodeMap *getAttributes() const override;
  KestroDocument *getOwnerDocument() const override;
  const KestroDOMString &getNamespaceURI() const override;
  const KestroDOMString &getPrefix() const override;
  const KestroDOMString &getLocalName() const override;
  bool isIndexed() const override;
  IndexType getIndex() const override;

  // KestroDocument
  KestroElement *getDocumentElement() const override;
  KestroElement *getElementById(const KestroDOMString &id) const override;
  std::uint64_t getDocumentNumber() const override;
  /// Made on first demand, under a lock: a document may be read by several threads.
  bool getNamespaceNodes(const KestroElement &element, KestroNode *const *&nodes,
                         std::size_t &count) const override;

  // Building. Each create... only makes the node (taking the next index); the caller links
  // it. parent, previous and next may be null; a node made without a parent element has
  // the document as its parent until a fragment adopts it.

  /// A namespace element from SAX2 attributes (namespace declarations arrive as
  /// attributes). addXMLNamespaceAttribute adds the "xmlns:xml" declaration as the first
  /// attribute unless the element declares it itself.
  KestroSourceTreeElement *
  createElementNode(const KestroDOMChar *uri, const KestroDOMChar *localName,
                    const KestroDOMChar *qname, const AttributesType &attrs,
                    KestroSourceTreeElement *parent, KestroNode *previousSibling,
                    KestroNode *nextSibling, bool addXMLNamespaceAttribute);
  /// A no-namespace element from SAX2 attributes.
  KestroSourceTreeElement *createElementNode(const KestroDOMChar *qname,
                                             const AttributesType &attrs,
                                             KestroSourceTreeElement *parent,
                                             KestroNode *previousSibling, KestroNode *nextSibling,
                                             bool addXMLNamespaceAttribute);
  /// A no-namespace element from a SAX1 list (attributes known by qualified name only).
  KestroSourceTreeElement *createElementNode(const KestroDOMChar *qname,
                                             const AttributeListType &attrs,
                                             KestroSourceTreeElement *parent,
                                             KestroNode *previousSibling, KestroNode *nextSibling,
                                             bool addXMLNamespaceAttribute);
  /// An element from a SAX1 list whose element and attribute prefixes are resolved through
  /// resolver (the default namespace applies to the element only).
  KestroSourceTreeElement *createElementNode(const KestroDOMChar *qname,
                                             const AttributeListType &attrs,
                                             const PrefixResolver &resolver,
                                             KestroSourceTreeElement *parent,
                                             KestroNode *previousSibling, KestroNode *nextSibling,
                                             bool addXMLNamespaceAttribute);

  /// Text, or ignorable-white-space text when every unit is white space.
  KestroSourceTreeText *createTextNode(const KestroDOMChar *units, size_type length,
                                       KestroSourceTreeElement *parent, KestroNode *previousSibling,
                                       KestroNode *nextSibling);
  KestroSourceTreeText *createTextIWSNode(const KestroDOMChar *units, size_type length,
                                          KestroSourceTreeElement *parent,
                                          KestroNode *previousSibling, KestroNode *nextSibling);
  KestroSourceTreeComment *createCommentNode(const KestroDOMChar *units, size_type length,
                                             KestroSourceTreeElement *parent,
                                             KestroNode *previousSibling, KestroNode *nextSibling);
  KestroSourceTreeProcessingInstruction *
  createProcessingInstructionNode(const KestroDOMChar *target, const KestroDOMChar *data,
                                  KestroSourceTreeElement *parent, KestroNode *previousSibling,
                                  KestroNode *nextSibling);

  /// The processing instruction by which a tree builder records that the next text is raw.
  /// Only this operation makes a node that isRawTextMarker() accepts: a processing
  /// instruction with the same target and data read from a document is an ordinary one.
  KestroSourceTreeProcessingInstruction *createRawTextMarkerNode(KestroSourceTreeElement *parent,
                                                                 KestroNode *previousSibling,
                                                                 KestroNode *nextSibling);
  /// True for a node made by createRawTextMarkerNode (of any source-tree document).
  static bool isRawTextMarker(const KestroNode &node);

  /// Records an unparsed entity; the first declaration of a name is binding.
  void unparsedEntityDeclaration(const KestroDOMChar *name, const KestroDOMChar *publicId,
                                 const KestroDOMChar *systemId, const KestroDOMChar *notationName);
  /// The system identifier of the unparsed entity, or the empty string.
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name) const;

  /// Link a node as a child of the document. A second element is refused with code 3.
  void appendChildNode(KestroSourceTreeElement *child);
  void appendChildNode(KestroSourceTreeComment *child);
  void appendChildNode(KestroSourceTreeProcessingInstruction *child);

  /// Whether node was made by this document.
  bool isOwnNode(const KestroNode &node) const;

  /// Strings interned in the document (valid for its lifetime).
  const KestroDOMString &getPooledName(const KestroDOMChar *units, size_type length);
  const KestroDOMString &getPooledValue(const KestroDOMChar *units, size_type length);

  /// How many nodes (the document included) have been created.
  IndexType getNodeCount() const { return m_nextIndex - 1; }

  bool getPoolAllText() const { return m_poolAllText; }
  MemoryManager &getMemoryManager() const { return m_manager; }

  /// The process-wide default for documents the engine makes for result tree fragments.
  static bool getPoolAllTextNodes();
  static void setPoolAllTextNodes(bool flag);

  /// Where the memory of the tree takes its blocks from (borrowed; null for the memory
  /// manager directly). Set only while no other thread builds the document.
  void setTreeBlockSource(ArenaMemoryManager::BlockSource *source) noexcept {
    m_treeMemory.setBlockSource(source);
  }

  /// Create and free the static node names ("#document", "#comment", "#text") and the
  /// raw-text marker strings.
  static void initialize(MemoryManager &manager);
  static void terminate();

private:
  IndexType takeIndex() {
    if (m_nextIndex == std::numeric_limits<IndexType>::max()) {
      refuseIndex();
    }
    return m_nextIndex++;
  }
  /// Document order would wrap around: refused rather than number two nodes alike.
  [[noreturn]] static void refuseIndex();
  const KestroDOMString &prefixOf(const KestroDOMChar *qname);
  KestroSourceTreeAttr **allocateAttributeArray(size_type count);
  KestroSourceTreeAttr *createXMLNamespaceAttribute(IndexType index);
  KestroSourceTreeAttr *createAttribute(const KestroDOMChar *qname, const KestroDOMChar *uri,
                                        const KestroDOMChar *localName, const KestroDOMChar *value,
                                        IndexType index);
  KestroSourceTreeElement *
  makeElement(const KestroDOMString &tagName, const KestroDOMString *localName,
              const KestroDOMString *namespaceURI, const KestroDOMString *prefix,
              KestroSourceTreeAttr **attributes, size_type count, KestroSourceTreeElement *parent,
              KestroNode *previousSibling, KestroNode *nextSibling, IndexType index);
  KestroSourceTreeElement *
  createElementFromList(const KestroDOMChar *qname, const AttributeListType &attrs,
                        const PrefixResolver *resolver, KestroSourceTreeElement *parent,
                        KestroNode *previousSibling, KestroNode *nextSibling,
                        bool addXMLNamespaceAttribute);
  inline KestroNode *parentOrSelf(KestroSourceTreeElement *parent);
  /// A string of the document's own for the units of a text node that is not pooled.
  const KestroDOMString &ownText(const KestroDOMChar *units, size_type length);
  /// ownText, or the string of a recent text node with the same units.
  const KestroDOMString &sharedOwnText(const KestroDOMChar *units, size_type length);
  void linkAtDocumentLevel(KestroNode *child);

  /// A small direct-mapped cache in front of a string pool. Documents repeat a few names
  /// and values (tag names, indentation, enumerated values) very often; a hit here costs
  /// one comparison instead of a hash and a walk through the pool's large table.
  class PoolFrontCache {
  public:
    explicit PoolFrontCache(MemoryManager &manager) : m_manager(manager) {}
    ~PoolFrontCache();
    PoolFrontCache(const PoolFrontCache &) = delete;
    PoolFrontCache &operator=(const PoolFrontCache &) = delete;

    const KestroDOMString &get(KestroDOMStringPool &pool, const KestroDOMChar *units,
                               size_type length);

  private:
    // The units and length are kept beside the string so that a probe reads the slot and
    // the units, not the string object in between. Pooled strings never change, so the
    // copies stay true.
    struct Slot {
      const KestroDOMChar *units = nullptr;
      const KestroDOMString *string = nullptr;
      size_type length = 0;
    };
    static constexpr std::size_t s_slotCount = 256;
    // Result tree fragments are documents too, made by the thousand and mostly holding a
    // few names: the slots are made only once the pool has been asked this many times,
    // so that a small document is cheap to make and to destroy.
    static constexpr std::size_t s_lookupsBeforeSlots = 64;
    Slot *m_slots = nullptr;
    std::size_t m_lookups = 0;
    MemoryManager &m_manager;
  };

  const KestroDOMString &pooledName(const KestroDOMChar *units,
                                    size_type length = KestroDOMString::npos);
  const KestroDOMString &pooledValue(const KestroDOMChar *units,
                                     size_type length = KestroDOMString::npos);
  /// pooledName for a terminated name from a SAX2 source. Sources hand the same name over
  /// at the same address again and again (the parser layer keeps one copy per name), so a
  /// name is first looked up by its address, which needs neither its length nor a hash.
  const KestroDOMString &pooledNameAt(const KestroDOMChar *units);

  struct AddressSlot {
    const KestroDOMChar *units = nullptr;
    const KestroDOMString *string = nullptr;
  };
  static constexpr std::size_t s_addressSlotCount = 64;
  AddressSlot m_nameAddresses[s_addressSlotCount];

  struct ViewHash {
    std::size_t operator()(std::u16string_view view) const noexcept {
      return KestroDOMString::hash(view.data(), static_cast<size_type>(view.size()));
    }
  };
  template <class Value>
  using ViewMap =
      std::unordered_map<std::u16string_view, Value, ViewHash, std::equal_to<std::u16string_view>,
                         KestroAllocator<std::pair<const std::u16string_view, Value>>>;

  KestroNode *m_firstChild = nullptr;
  KestroSourceTreeElement *m_documentElement = nullptr;

public:
  /// Makes the nodes of one class. The nodes own nothing (their strings belong to the
  /// document's pools and allocators, their links point into the document's memory), so
  /// their storage is freed with the memory they are carved from, without running a
  /// destructor per node. Every arena of a document carves from the same memory, as do
  /// the strings of its text: nodes and their text lie in the order they were made, which
  /// is document order, and a walk through the tree reads memory front to back.
  template <class T> class NodeArena {
  public:
    explicit NodeArena(ArenaMemoryManager &memory) : m_memory(memory) {}
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;

    /// Constructs the next node; not virtual, as the document is the only user. Storage
    /// for a node whose constructor throws stays unused until the memory goes.
    template <class... Args> T *construct(Args &&...args) {
      void *const slot = m_memory.carveObject(sizeof(T), alignof(T));
      return new (slot) T(std::forward<Args>(args)...);
    }

  private:
    ArenaMemoryManager &m_memory;
  };

private:
  /// The memory of the nodes, of the strings of text nodes that are not pooled and of
  /// their units: one node or text is one carving here, never an allocation of its own.
  /// Units are carved while the manager is open (see ownText); nodes and strings at any
  /// time.
  ArenaMemoryManager m_treeMemory;
  NodeArena<KestroSourceTreeAttr> m_attributeAllocator;
  NodeArena<KestroSourceTreeAttrNS> m_attributeNSAllocator;
  NodeArena<KestroSourceTreeComment> m_commentAllocator;
  NodeArena<KestroSourceTreeElementA> m_elementAAllocator;
  NodeArena<KestroSourceTreeElementANS> m_elementANSAllocator;
  NodeArena<KestroSourceTreeElementNA> m_elementNAAllocator;
  NodeArena<KestroSourceTreeElementNANS> m_elementNANSAllocator;
  NodeArena<KestroSourceTreeProcessingInstruction> m_piAllocator;
  NodeArena<KestroSourceTreeText> m_textAllocator;
  NodeArena<KestroSourceTreeTextIWS> m_textIWSAllocator;

  KestroDOMStringPool m_namesStringPool;
  KestroDOMStringPool m_valuesStringPool;
  PoolFrontCache m_namesCache;
  PoolFrontCache m_valuesCache;
  /// The pooled white-space run last used for each short length.
  static constexpr std::size_t s_whitespaceSlotCount = 64;
  const KestroDOMString *m_whitespaceByLength[s_whitespaceSlotCount] = {};

  KestroArrayAllocator<KestroSourceTreeAttr *> m_attributesVector;

  IndexType m_nextIndex = 2;
  const bool m_poolAllText;

  /// Keys view the pooled ID values; the first element registered under a value wins.
  ViewMap<KestroSourceTreeElement *> m_elementsByID;
  /// Keys view pooled entity names; values are pooled system identifiers.
  ViewMap<const KestroDOMString *> m_unparsedEntityURIs;

  /// The strings of text nodes that are not pooled.
  NodeArena<KestroDOMString> m_textStrings;
  /// Strings of recent short text nodes, by a mix of their length and units. Short texts
  /// repeat a lot (codes, names, amounts): a repeat shares the string made before instead
  /// of a string object and units of its own. Made once a document has many texts.
  static constexpr std::size_t s_recentTextSlots = 1024;
  static constexpr size_type s_longestRecentText = 32;
  static constexpr std::size_t s_textsBeforeRecent = 256;
  const KestroDOMString **m_recentTexts = nullptr;
  std::size_t m_ownTextCount = 0;

  MemoryManager &m_manager;
  const std::uint64_t m_documentNumber;

  /// The namespace nodes of one element.
  struct NamespaceNodes {
    KestroNode *const *nodes;
    std::uint32_t count;
  };
  /// Makes the namespace nodes of `element` from those of its parent element (null for
  /// the top element). Called with m_namespaceLock held.
  const NamespaceNodes &makeNamespaceNodes(const KestroElement &element,
                                           const NamespaceNodes *inherited) const;

  mutable std::mutex m_namespaceLock;
  /// Namespace nodes are made on demand, under the lock, by whichever thread reads the
  /// tree: their memory is their own, apart from the tree's.
  mutable ArenaMemoryManager m_namespaceMemory;
  mutable NodeArena<KestroSourceTreeNamespace> m_namespaceAllocator;
  mutable KestroArrayAllocator<KestroNode *> m_namespaceArrays;
  mutable std::unordered_map<const KestroNode *, NamespaceNodes, std::hash<const KestroNode *>,
                             std::equal_to<const KestroNode *>,
                             KestroAllocator<std::pair<const KestroNode *const, NamespaceNodes>>>
      m_namespaceNodes;
  // Identities of namespace nodes count down from the top, away from the indexes.
  mutable IndexType m_nextNamespaceIdentity;

  // Taken last, when nothing else can fail any more; the nodes carry it to find the
  // document in constant time.
  const std::uint32_t m_tableSlot;

  static bool s_poolAllTextNodes;
};

} // namespace kestro
