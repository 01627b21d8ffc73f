/*
 * Creates the nodes of a source tree and keeps the memory, strings and lookup tables behind them.
 * A builder calls the create functions in document order, because each one takes its index during
 * the call; names and values pass through small caches in front of two string pools, so equal
 * strings are shared. Children of the document itself are linked with appendChildNode. Namespace
 * nodes are made later, on request and under a lock, from the declarations found on the elements.
 * The process-wide strings set up by initialize must exist before node names or raw text markers
 * are used.
 */
#include "kestro/dom/KestroSourceTreeDocument.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroSourceTreeAttrNS.hpp"
#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocumentTable.hpp"
#include "kestro/dom/KestroSourceTreeElementANS.hpp"
#include "kestro/dom/KestroSourceTreeElementNANS.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeNamespace.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeTextIWS.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax2/Attributes.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_set>

namespace kestro {

namespace {

// The index the document node reports for itself in getIndex.
constexpr KestroNode::IndexType s_documentIndex = 1;

// Block size given to m_attributesVector, which supplies the pointer arrays that elements keep
// their attributes in.
constexpr std::size_t s_attributeArrayBlock = 500;
// The namespace node arrays are carved from few large blocks: the allocator looks
// through its blocks for room on every array.
constexpr std::size_t s_namespaceArrayBlock = 4096;

const KestroDOMChar s_xmlnsXml[] = u"xmlns:xml";
const KestroDOMChar s_xmlns[] = u"xmlns";
const KestroDOMChar s_xml[] = u"xml";
const KestroDOMChar s_xmlNamespaceURI[] = u"http://www.w3.org/XML/1998/namespace";
const KestroDOMChar s_xmlnsNamespaceURI[] = u"http://www.w3.org/2000/xmlns/";
// The type name SAX reports for an attribute declared as an ID; createElementNode compares against
// it to fill m_elementsByID.
const KestroDOMChar s_idType[] = u"ID";

constexpr KestroDOMString::size_type lengthOf(const KestroDOMChar *units) {
  KestroDOMString::size_type n = 0;
  while (units[n] != 0) {
    ++n;
  }
  return n;
}

// SAX sources may say "no value" with a null pointer or with an empty string, and both count as
// empty here.
bool isEmpty(const KestroDOMChar *units) { return units == nullptr || units[0] == 0; }

bool equalsText(const KestroDOMChar *units, const KestroDOMChar *text) {
  return units != nullptr && KestroDOMString::equals(units, text);
}

// The name must not be null. A shorter name is handled by the loop itself: for "xml" the
// terminator at position 3 differs from 'n', so nothing past the end is read. "xmlnsfoo" passes
// the loop but fails the last test, because position 5 holds 'f'.
bool isNamespaceDeclaration(const KestroDOMChar *qname) {
  // "xmlns" alone or "xmlns:" followed by the declared prefix.
  for (KestroDOMString::size_type i = 0; i < 5; ++i) {
    if (qname[i] != s_xmlns[i]) {
      return false;
    }
  }
  return qname[5] == 0 || qname[5] == u':';
}

// Returns the first colon of a terminated name, or null for a name without prefix. For "p:item"
// the result points at position 1, so the prefix has length 1 and the local name starts one unit
// further on.
const KestroDOMChar *findColon(const KestroDOMChar *qname) {
  for (const KestroDOMChar *p = qname; *p != 0; ++p) {
    if (*p == u':') {
      return p;
    }
  }
  return nullptr;
}

// Copies four 16-bit units into one word. memcpy is used because a run may start at an address
// that is not aligned for a 64-bit read; the byte order does not matter, as the words are only
// compared for equality.
std::uint64_t load4(const KestroDOMChar *units) {
  std::uint64_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

std::uint32_t load2(const KestroDOMChar *units) {
  std::uint32_t word;
  std::memcpy(&word, units, sizeof word);
  return word;
}

// Equality of two runs of the same length. Cached values are mostly a few units long
// (indentation, short names, enumerated values), where a unit-by-unit loop spends more on
// its own bookkeeping than on the comparison: whole words are compared instead, the last
// one overlapping the one before so that nothing past either run is read.
bool sameUnits(const KestroDOMChar *left, const KestroDOMChar *right,
               KestroDOMString::size_type length) {
  if (length >= 4) {
    // The final word starts at length - 4. For 6 units the loop compares units 0 to 3 and the last
    // comparison units 2 to 5; for exactly 4 units the loop does not run and the last comparison
    // covers everything.
    const KestroDOMString::size_type last = length - 4;
    for (KestroDOMString::size_type i = 0; i < last; i += 4) {
      if (load4(left + i) != load4(right + i)) {
        return false;
      }
    }
    return load4(left + last) == load4(right + last);
  }
  // Two or three units: the first two as one word, then the last one. With length 2 the second
  // unit is simply compared twice.
  if (length >= 2) {
    return load2(left) == load2(right) && left[length - 1] == right[length - 1];
  }
  return length == 0 || left[0] == right[0];
}

template <class T, class... Args>
T *construct(KestroSourceTreeDocument::NodeArena<T> &arena, Args &&...args) {
  return arena.construct(std::forward<Args>(args)...);
}

// The strings shared by every document in the process, filled by initialize and released by
// terminate. A non-null manager marks the set as made, and it is also the manager that must take
// the strings back.
struct StaticStrings {
  MemoryManager *manager = nullptr;
  KestroDOMString *documentName = nullptr;
  KestroDOMString *commentName = nullptr;
  KestroDOMString *textName = nullptr;
  KestroDOMString *rawTarget = nullptr;
  KestroDOMString *rawData = nullptr;
};

StaticStrings s_statics;

// The string object and its text both use the given manager, so freeStatic has to be called with
// the same one.
KestroDOMString *makeStatic(MemoryManager &manager, const KestroDOMChar *text) {
  void *const storage = manager.allocate(sizeof(KestroDOMString));
  return new (storage) KestroDOMString(text, manager);
}

// Takes the pointer by reference and clears it, so a second call does nothing and an entry that
// was never made is skipped.
void freeStatic(MemoryManager &manager, KestroDOMString *&string) {
  if (string != nullptr) {
    string->~KestroDOMString();
    manager.deallocate(string);
    string = nullptr;
  }
}

} // namespace

bool KestroSourceTreeDocument::s_poolAllTextNodes = false;

// Defined here, where elements are complete, and inline so that every builder call folds it.
inline KestroNode *KestroSourceTreeDocument::parentOrSelf(KestroSourceTreeElement *parent) {
  // A null parent means the node stands at document level, where the document itself is the
  // parent.
  return parent != nullptr ? static_cast<KestroNode *>(parent) : this;
}

// Places the document in storage from the manager. If the constructor throws, the storage goes
// back before the exception travels on. A document made here must be given to destroy rather than
// to delete, since the memory belongs to the manager.
KestroSourceTreeDocument *
KestroSourceTreeDocument::create(MemoryManager &manager, bool poolAllText, size_type namesBlockSize,
                                 size_type namesBucketCount, size_type namesBucketSize,
                                 size_type valuesBlockSize, size_type valuesBucketCount,
                                 size_type valuesBucketSize) {
  void *const storage = manager.allocate(sizeof(KestroSourceTreeDocument));
  try {
    return new (storage) KestroSourceTreeDocument(
        manager, poolAllText, namesBlockSize, namesBucketCount, namesBucketSize, valuesBlockSize,
        valuesBucketCount, valuesBucketSize);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void KestroSourceTreeDocument::destroy(KestroSourceTreeDocument *document) {
  if (document == nullptr) {
    return;
  }
  // The manager is fetched before the destructor runs, because the document can no longer be asked
  // for it afterwards.
  MemoryManager &manager = document->getMemoryManager();
  document->~KestroSourceTreeDocument();
  manager.deallocate(document);
}

// Nodes and unpooled text draw on m_treeMemory, while the pools, the caches and the lookup tables
// use the caller's manager directly. The slot obtained from the document table is what elements,
// comments and processing instructions are given later through setDocumentSlot.
KestroSourceTreeDocument::KestroSourceTreeDocument(
    MemoryManager &manager, bool poolAllText, size_type namesBlockSize, size_type namesBucketCount,
    size_type namesBucketSize, size_type valuesBlockSize, size_type valuesBucketCount,
    size_type valuesBucketSize)
    : m_treeMemory(manager, alignof(KestroDOMChar)), m_attributeAllocator(m_treeMemory),
      m_attributeNSAllocator(m_treeMemory), m_commentAllocator(m_treeMemory),
      m_elementAAllocator(m_treeMemory), m_elementANSAllocator(m_treeMemory),
      m_elementNAAllocator(m_treeMemory), m_elementNANSAllocator(m_treeMemory),
      m_piAllocator(m_treeMemory), m_textAllocator(m_treeMemory),
      m_textIWSAllocator(m_treeMemory),
      m_namesStringPool(manager, namesBlockSize, namesBucketCount, namesBucketSize),
      m_valuesStringPool(manager, valuesBlockSize, valuesBucketCount, valuesBucketSize),
      m_namesCache(manager), m_valuesCache(manager),
      m_attributesVector(manager, s_attributeArrayBlock), m_poolAllText(poolAllText),
      m_elementsByID(
          0, ViewHash(), std::equal_to<std::u16string_view>(),
          KestroAllocator<std::pair<const std::u16string_view, KestroSourceTreeElement *>>(
              manager)),
      m_unparsedEntityURIs(
          0, ViewHash(), std::equal_to<std::u16string_view>(),
          KestroAllocator<std::pair<const std::u16string_view, const KestroDOMString *>>(manager)),
      m_textStrings(m_treeMemory), m_manager(manager),
      m_documentNumber(allocateDocumentNumber()), m_namespaceMemory(manager),
      m_namespaceAllocator(m_namespaceMemory),
      m_namespaceArrays(manager, s_namespaceArrayBlock),
      m_namespaceNodes(
          0, std::hash<const KestroNode *>(), std::equal_to<const KestroNode *>(),
          KestroAllocator<std::pair<const KestroNode *const, NamespaceNodes>>(manager)),
      m_nextNamespaceIdentity(std::numeric_limits<IndexType>::max() - 1),
      m_tableSlot(KestroSourceTreeDocumentTable::add(*this)) {}

KestroSourceTreeDocument::~KestroSourceTreeDocument() {
  // Leaves the table before the members are destroyed, so the table does not keep an entry for a
  // document that is being taken apart.
  KestroSourceTreeDocumentTable::remove(m_tableSlot);
  if (m_recentTexts != nullptr) {
    // Only the array of pointers is released here; the strings it points at live in m_textStrings
    // and go with that member.
    m_manager.deallocate(m_recentTexts);
  }
}

// --- KestroNode ---------------------------------------------------------------------------

const KestroDOMString &KestroSourceTreeDocument::getNodeName() const {
  // Needs initialize to have run and terminate not yet to have been called, since the static
  // string is dereferenced without a check.
  return *s_statics.documentName;
}

const KestroDOMString &KestroSourceTreeDocument::getNodeValue() const {
  return KestroSourceTreeHelper::s_emptyString;
}

KestroNode::NodeType KestroSourceTreeDocument::getNodeType() const { return DOCUMENT_NODE; }

KestroNode *KestroSourceTreeDocument::getParentNode() const { return nullptr; }

const KestroNodeList *KestroSourceTreeDocument::getChildNodes() const {
  // No child list object is offered: children are reached through getFirstChild and the sibling
  // links.
  throw KestroDOMException(KestroDOMException::NOT_SUPPORTED_ERR);
}

KestroNode *KestroSourceTreeDocument::getFirstChild() const { return m_firstChild; }

KestroNode *KestroSourceTreeDocument::getLastChild() const {
  // The last child is worked out from the first one on each call, so do not count on this being
  // cheap inside a loop.
  return KestroSourceTreeHelper::getLastSibling(m_firstChild);
}

KestroNode *KestroSourceTreeDocument::getPreviousSibling() const { return nullptr; }

KestroNode *KestroSourceTreeDocument::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *KestroSourceTreeDocument::getAttributes() const { return nullptr; }

KestroDocument *KestroSourceTreeDocument::getOwnerDocument() const { return nullptr; }

const KestroDOMString &KestroSourceTreeDocument::getNamespaceURI() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeDocument::getPrefix() const {
  return KestroSourceTreeHelper::s_emptyString;
}

const KestroDOMString &KestroSourceTreeDocument::getLocalName() const {
  return KestroSourceTreeHelper::s_emptyString;
}

bool KestroSourceTreeDocument::isIndexed() const { return true; }

KestroNode::IndexType KestroSourceTreeDocument::getIndex() const { return s_documentIndex; }

// --- KestroDocument -----------------------------------------------------------------------

KestroElement *KestroSourceTreeDocument::getDocumentElement() const { return m_documentElement; }

KestroElement *KestroSourceTreeDocument::getElementById(const KestroDOMString &id) const {
  // The lookup uses a view of the caller's text, so nothing is copied. An unknown ID gives a null
  // pointer.
  const auto found = m_elementsByID.find(std::u16string_view(id.c_str(), id.length()));
  return found == m_elementsByID.end() ? nullptr : found->second;
}

std::uint64_t KestroSourceTreeDocument::getDocumentNumber() const { return m_documentNumber; }

// --- Building -----------------------------------------------------------------------------

void KestroSourceTreeDocument::refuseIndex() {
  throw KestroDOMException(KestroDOMException::INDEX_SIZE_ERR);
}

const KestroDOMString &KestroSourceTreeDocument::getPooledName(const KestroDOMChar *units,
                                                               size_type length) {
  return pooledName(units, length);
}

inline const KestroDOMString &KestroSourceTreeDocument::pooledName(const KestroDOMChar *units,
                                                                   size_type length) {
  // Names and values live in separate pools. The same text pooled once as a name and once as a
  // value gives two string objects, so comparing addresses is meaningful only between strings from
  // the same pool.
  return m_namesCache.get(m_namesStringPool, units, length);
}

// A shortcut in front of pooledName for names a parser passes again and again from the same buffer
// address. When the address and the text both match, neither the length nor the hash of the name
// has to be computed; otherwise the normal path runs and the slot is replaced.
const KestroDOMString &KestroSourceTreeDocument::pooledNameAt(const KestroDOMChar *units) {
  if (units == nullptr) {
    return pooledName(units);
  }
  // The low four bits are dropped, so addresses within the same 16 bytes share a slot. The mask
  // picks a valid slot only while s_addressSlotCount is a power of two.
  AddressSlot &slot =
      m_nameAddresses[(reinterpret_cast<std::uintptr_t>(units) >> 4) & (s_addressSlotCount - 1)];
  if (slot.units == units) {
    // The address proves nothing by itself (a source may reuse a buffer for another
    // name): the text decides. A cached name was measured up to its terminator, so it
    // holds no zero unit: the comparison stops at the caller's terminator at the latest
    // and never reads past the caller's string.
    const KestroDOMChar *const pooled = slot.string->c_str();
    const size_type length = slot.string->length();
    size_type i = 0;
    while (i < length && units[i] == pooled[i]) {
      ++i;
    }
    if (i == length && units[i] == 0) {
      return *slot.string;
    }
  }
  const KestroDOMString &pooled = pooledName(units);
  // The caller's address is kept only to be compared with later addresses. The text is always read
  // through the caller's current pointer or the pooled string, so the remembered buffer may
  // disappear in the meantime.
  slot.units = units;
  slot.string = &pooled;
  return pooled;
}

inline const KestroDOMString &KestroSourceTreeDocument::pooledValue(const KestroDOMChar *units,
                                                                    size_type length) {
  return m_valuesCache.get(m_valuesStringPool, units, length);
}

KestroSourceTreeDocument::PoolFrontCache::~PoolFrontCache() {
  // Slot is trivially destructible: giving the memory back is all there is to do.
  if (m_slots != nullptr) {
    m_manager.deallocate(m_slots);
  }
}

// Looks a string up in a direct-mapped table before asking the pool. A hit returns the pooled
// string itself, so callers get the same object whichever way it was found.
const KestroDOMString &KestroSourceTreeDocument::PoolFrontCache::get(KestroDOMStringPool &pool,
                                                                     const KestroDOMChar *units,
                                                                     size_type length) {
  if (units == nullptr) {
    // Null input is left to the pool, as the hash below would read through the pointer.
    return pool.get(units, length);
  }
  if (length == KestroDOMString::npos) {
    length = KestroDOMString::length(units);
  }
  if (m_slots == nullptr) {
    // The first lookups go straight to the pool, so a document with few strings does not pay for
    // the table. The lookup that brings the count to s_lookupsBeforeSlots allocates it.
    if (++m_lookups < s_lookupsBeforeSlots) {
      return pool.get(units, length);
    }
    void *const memory = m_manager.allocate(sizeof(Slot) * s_slotCount);
    m_slots = new (memory) Slot[s_slotCount];
  }
  // A cheap mix of length and three units picks the slot; the pool stays the authority.
  std::size_t mix = length;
  // An empty run has no unit to sample, and length - 1 would wrap around. For 5 units the samples
  // are units 0, 4 and 2.
  if (length != 0) {
    mix = mix * 31 + units[0];
    mix = mix * 31 + units[length - 1];
    mix = mix * 31 + units[length / 2];
  }
  // The mask needs s_slotCount to be a power of two. Different strings may land in the same slot,
  // so the length and then the full text are checked; the length must come first, because
  // sameUnits assumes both runs are equally long.
  Slot &slot = m_slots[(mix ^ (mix >> 8)) & (s_slotCount - 1)];
  if (slot.string != nullptr && slot.length == length && sameUnits(slot.units, units, length)) {
    return *slot.string;
  }
  // An unchanged pool size after the lookup shows that the string was already there. If the size
  // goes from 10 to 11 the string is new and takes no slot; at its next lookup the size stays 11
  // and it does, and from then on it is found without the pool until another string takes the
  // slot.
  const std::size_t before = pool.size();
  const KestroDOMString &pooled = pool.get(units, length);
  // Only a string seen before takes the slot: a stream of unique values (identifiers,
  // numbers) would otherwise keep evicting the few values that really repeat.
  if (pool.size() == before) {
    // Points at the pool's copy of the text, not at the caller's, whose buffer may change after
    // the call.
    slot.units = pooled.c_str();
    slot.string = &pooled;
    slot.length = length;
  }
  return pooled;
}

const KestroDOMString &KestroSourceTreeDocument::getPooledValue(const KestroDOMChar *units,
                                                                size_type length) {
  return pooledValue(units, length);
}

const KestroDOMString &KestroSourceTreeDocument::prefixOf(const KestroDOMChar *qname) {
  const KestroDOMChar *const colon = findColon(qname);
  // An unprefixed name gets the shared empty string rather than a pooled one, so no pool lookup is
  // spent on it.
  if (colon == nullptr) {
    return KestroSourceTreeHelper::s_emptyString;
  }
  return pooledName(qname, static_cast<size_type>(colon - qname));
}

// The array belongs to the document; the caller has to fill all count entries before the element
// is made from it.
KestroSourceTreeAttr **KestroSourceTreeDocument::allocateAttributeArray(size_type count) {
  return m_attributesVector.allocate(count);
}

// Makes the xmlns:xml declaration that a source does not write out itself. The XML namespace URI
// is its value and is therefore pooled as a value, while the other strings are names. The owner
// stays null until makeElement sets it.
KestroSourceTreeAttr *KestroSourceTreeDocument::createXMLNamespaceAttribute(IndexType index) {
  return construct(m_attributeNSAllocator, pooledName(s_xmlnsXml, lengthOf(s_xmlnsXml)),
                   pooledName(s_xml, lengthOf(s_xml)),
                   pooledName(s_xmlnsNamespaceURI, lengthOf(s_xmlnsNamespaceURI)),
                   pooledName(s_xmlns, lengthOf(s_xmlns)),
                   pooledValue(s_xmlNamespaceURI, lengthOf(s_xmlNamespaceURI)), nullptr, index);
}

// Makes a plain attribute when there is no namespace URI and a namespace-aware one otherwise. Both
// start without an owner element, because the element can be constructed only once its attribute
// array is filled.
KestroSourceTreeAttr *KestroSourceTreeDocument::createAttribute(const KestroDOMChar *qname,
                                                                const KestroDOMChar *uri,
                                                                const KestroDOMChar *localName,
                                                                const KestroDOMChar *value,
                                                                IndexType index) {
  const KestroDOMString &name = pooledNameAt(qname);
  // A null value is stored as an empty string, so the attribute always refers to a real string.
  const KestroDOMString &attrValue =
      pooledValue(value == nullptr ? u"" : value, KestroDOMString::npos);
  if (isEmpty(uri)) {
    return construct(m_attributeAllocator, name, attrValue, nullptr, index);
  }
  const KestroDOMChar *local = localName;
  // Without a local name from the source, it is cut from the qualified name: "p:id" gives "id",
  // and "id" is used whole.
  if (isEmpty(local)) {
    const KestroDOMChar *const colon = findColon(qname);
    local = colon == nullptr ? qname : colon + 1;
  }
  return construct(m_attributeNSAllocator, name, pooledNameAt(local), pooledNameAt(uri),
                   prefixOf(qname), attrValue, nullptr, index);
}

// Picks one of four element classes, by whether there are attributes and whether there is a
// namespace. When namespaceURI is given, localName and prefix must be given too, as they are
// dereferenced without a check. With a count of 0 the attribute array is not looked at and may be
// null.
KestroSourceTreeElement *KestroSourceTreeDocument::makeElement(
    const KestroDOMString &tagName, const KestroDOMString *localName,
    const KestroDOMString *namespaceURI, const KestroDOMString *prefix,
    KestroSourceTreeAttr **attributes, size_type count, KestroSourceTreeElement *parent,
    KestroNode *previousSibling, KestroNode *nextSibling, IndexType index) {
  KestroNode *const parentNode = parentOrSelf(parent);
  KestroSourceTreeElement *element = nullptr;
  if (count == 0) {
    if (namespaceURI == nullptr) {
      element =
          construct(m_elementNAAllocator, tagName, parentNode, previousSibling, nextSibling, index);
    } else {
      element = construct(m_elementNANSAllocator, tagName, *localName, *namespaceURI, *prefix,
                          parentNode, previousSibling, nextSibling, index);
    }
    element->setDocumentSlot(m_tableSlot);
    return element;
  }
  if (namespaceURI == nullptr) {
    element = construct(m_elementAAllocator, tagName, attributes, count, parentNode,
                        previousSibling, nextSibling, index);
  } else {
    element = construct(m_elementANSAllocator, tagName, *localName, *namespaceURI, *prefix,
                        attributes, count, parentNode, previousSibling, nextSibling, index);
  }
  element->setDocumentSlot(m_tableSlot);
  // Only now does the element exist, so the owner that the attributes were created without can be
  // filled in.
  for (size_type i = 0; i < count; ++i) {
    attributes[i]->setOwnerElement(element);
  }
  return element;
}

// Creates the attributes first and the element after them, but reserves the element's index before
// either, so the numbering follows document order although the construction does not. The previous
// sibling is passed in ready made; putting the element into its parent's chain is left to the
// caller.
KestroSourceTreeElement *KestroSourceTreeDocument::createElementNode(
    const KestroDOMChar *uri, const KestroDOMChar *localName, const KestroDOMChar *qname,
    const AttributesType &attrs, KestroSourceTreeElement *parent, KestroNode *previousSibling,
    KestroNode *nextSibling, bool addXMLNamespaceAttribute) {
  const auto saxCount = static_cast<size_type>(attrs.getLength());
  bool addXML = addXMLNamespaceAttribute;
  // A start tag that already declares xmlns:xml keeps its own declaration; adding another would
  // give the element the same attribute twice.
  if (addXML) {
    for (size_type i = 0; i < saxCount; ++i) {
      if (equalsText(attrs.getQName(i), s_xmlnsXml)) {
        addXML = false;
        break;
      }
    }
  }
  const size_type count = saxCount + (addXML ? 1 : 0);

  // The element's index comes before those of its attributes.
  const IndexType index = takeIndex();
  KestroSourceTreeAttr **attributes = nullptr;
  if (count != 0) {
    attributes = allocateAttributeArray(count);
    size_type stored = 0;
    if (addXML) {
      attributes[stored++] = createXMLNamespaceAttribute(takeIndex());
    }
    // Namespace declarations first, then the other attributes, each in start-tag order.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_type i = 0; i < saxCount; ++i) {
        const KestroDOMChar *const attrName = attrs.getQName(i);
        // For a, xmlns:p and b the first pass keeps xmlns:p and the second a and b; with the added
        // declaration the array reads xmlns:xml, xmlns:p, a, b. Each attribute is taken in exactly
        // one pass, so stored ends at count, and each index is taken as the attribute is stored,
        // so array order and numbering agree.
        if (isNamespaceDeclaration(attrName) != (pass == 0)) {
          continue;
        }
        attributes[stored++] = createAttribute(attrName, attrs.getURI(i), attrs.getLocalName(i),
                                               attrs.getValue(i), takeIndex());
      }
    }
  }

  KestroSourceTreeElement *element = nullptr;
  // An empty URI means no namespace: the element gets its tag name alone, even if that name
  // contains a colon.
  if (isEmpty(uri)) {
    element = makeElement(pooledNameAt(qname), nullptr, nullptr, nullptr, attributes, count, parent,
                          previousSibling, nextSibling, index);
  } else {
    const KestroDOMChar *local = localName;
    if (isEmpty(local)) {
      const KestroDOMChar *const colon = findColon(qname);
      local = colon == nullptr ? qname : colon + 1;
    }
    element =
        makeElement(pooledNameAt(qname), &pooledNameAt(local), &pooledNameAt(uri), &prefixOf(qname),
                    attributes, count, parent, previousSibling, nextSibling, index);
  }

  // Runs after the element is made because the map stores a pointer to it. The key is a view of
  // the pooled value, whose text stays in the document's pool, and not of the parser's buffer.
  for (size_type i = 0; i < saxCount; ++i) {
    if (equalsText(attrs.getType(i), s_idType)) {
      const KestroDOMString &value = pooledValue(
          attrs.getValue(i) == nullptr ? u"" : attrs.getValue(i), KestroDOMString::npos);
      // emplace keeps an existing entry: the first element with a given ID wins.
      m_elementsByID.emplace(std::u16string_view(value.c_str(), value.length()), element);
    }
  }
  return element;
}

KestroSourceTreeElement *KestroSourceTreeDocument::createElementNode(
    const KestroDOMChar *qname, const AttributesType &attrs, KestroSourceTreeElement *parent,
    KestroNode *previousSibling, KestroNode *nextSibling, bool addXMLNamespaceAttribute) {
  // The empty URI makes an element without a namespace. Its attributes still use whatever URIs the
  // attribute list reports.
  return createElementNode(u"", u"", qname, attrs, parent, previousSibling, nextSibling,
                           addXMLNamespaceAttribute);
}

KestroSourceTreeElement *KestroSourceTreeDocument::createElementNode(
    const KestroDOMChar *qname, const AttributeListType &attrs, KestroSourceTreeElement *parent,
    KestroNode *previousSibling, KestroNode *nextSibling, bool addXMLNamespaceAttribute) {
  // Without a resolver no prefix can be looked up, so neither the element nor its attributes get a
  // namespace.
  return createElementFromList(qname, attrs, nullptr, parent, previousSibling, nextSibling,
                               addXMLNamespaceAttribute);
}

KestroSourceTreeElement *KestroSourceTreeDocument::createElementNode(
    const KestroDOMChar *qname, const AttributeListType &attrs, const PrefixResolver &resolver,
    KestroSourceTreeElement *parent, KestroNode *previousSibling, KestroNode *nextSibling,
    bool addXMLNamespaceAttribute) {
  return createElementFromList(qname, attrs, &resolver, parent, previousSibling, nextSibling,
                               addXMLNamespaceAttribute);
}

// The counterpart of the Attributes version for lists that carry only names and values. Namespaces
// come from the resolver, and local names and prefixes are cut from the qualified names. Indexes
// and array order follow the same scheme: element, added xmlns:xml, declarations, other
// attributes.
KestroSourceTreeElement *KestroSourceTreeDocument::createElementFromList(
    const KestroDOMChar *qname, const AttributeListType &attrs, const PrefixResolver *resolver,
    KestroSourceTreeElement *parent, KestroNode *previousSibling, KestroNode *nextSibling,
    bool addXMLNamespaceAttribute) {
  const auto listCount = static_cast<size_type>(attrs.getLength());
  bool addXML = addXMLNamespaceAttribute;
  if (addXML) {
    for (size_type i = 0; i < listCount; ++i) {
      if (equalsText(attrs.getName(i), s_xmlnsXml)) {
        addXML = false;
        break;
      }
    }
  }
  const size_type count = listCount + (addXML ? 1 : 0);

  // Resolves the prefix of a name; empty when there is no resolver or no binding.
  KestroDOMString scratch(m_manager);
  const auto resolve = [&](const KestroDOMChar *name, bool useDefault) -> const KestroDOMString * {
    if (resolver == nullptr) {
      return nullptr;
    }
    const KestroDOMChar *const colon = findColon(name);
    // An unprefixed element name belongs to the default namespace, looked up with an empty prefix,
    // but an unprefixed attribute has no namespace. useDefault tells the two cases apart.
    if (colon == nullptr) {
      if (!useDefault) {
        return nullptr;
      }
      scratch.clear();
    } else {
      scratch.assign(name, static_cast<size_type>(colon - name));
    }
    // The result points into the resolver, not into scratch, so reusing scratch for the next name
    // does not disturb it.
    const KestroDOMString *const uri = resolver->getNamespaceForPrefix(scratch);
    return uri == nullptr || uri->empty() ? nullptr : uri;
  };

  const IndexType index = takeIndex();
  KestroSourceTreeAttr **attributes = nullptr;
  if (count != 0) {
    attributes = allocateAttributeArray(count);
    size_type stored = 0;
    if (addXML) {
      attributes[stored++] = createXMLNamespaceAttribute(takeIndex());
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (size_type i = 0; i < listCount; ++i) {
        const KestroDOMChar *const attrName = attrs.getName(i);
        const bool declaration = isNamespaceDeclaration(attrName);
        if (declaration != (pass == 0)) {
          continue;
        }
        // Declarations are not resolved and so become plain attributes. A prefixed name without a
        // binding ends up the same way, since a null URI is passed on as an empty one.
        const KestroDOMString *const uri = declaration ? nullptr : resolve(attrName, false);
        attributes[stored++] = createAttribute(attrName, uri == nullptr ? u"" : uri->c_str(),
                                               nullptr, attrs.getValue(i), takeIndex());
      }
    }
  }

  const KestroDOMString &tagName = pooledName(qname, KestroDOMString::npos);
  const KestroDOMString *const uri = resolve(qname, true);
  if (uri == nullptr) {
    return makeElement(tagName, nullptr, nullptr, nullptr, attributes, count, parent,
                       previousSibling, nextSibling, index);
  }
  const KestroDOMChar *const colon = findColon(qname);
  const KestroDOMChar *const local = colon == nullptr ? qname : colon + 1;
  return makeElement(tagName, &pooledName(local, KestroDOMString::npos),
                     &pooledName(uri->c_str(), uri->length()), &prefixOf(qname), attributes, count,
                     parent, previousSibling, nextSibling, index);
}

// White-space-only runs become ignorable-white-space nodes whatever the pooling setting is. Other
// text is either pooled as a value or stored by sharedOwnText, which shares only recent short
// repeats.
KestroSourceTreeText *KestroSourceTreeDocument::createTextNode(const KestroDOMChar *units,
                                                               size_type length,
                                                               KestroSourceTreeElement *parent,
                                                               KestroNode *previousSibling,
                                                               KestroNode *nextSibling) {
  if (KestroSourceTreeHelper::isXMLWhitespace(units, length)) {
    return createTextIWSNode(units, length, parent, previousSibling, nextSibling);
  }
  const KestroDOMString &data =
      m_poolAllText ? pooledValue(units, length) : sharedOwnText(units, length);
  return construct(m_textAllocator, data, parentOrSelf(parent), previousSibling, nextSibling,
                   takeIndex());
}

// Stores a new copy of the text with the tree's memory. The string stays there for the life of the
// document, so nodes can refer to it directly.
inline const KestroDOMString &KestroSourceTreeDocument::ownText(const KestroDOMChar *units,
                                                                size_type length) {
  const ArenaMemoryManager::Scope carving(m_treeMemory);
  return *m_textStrings.construct(units, m_treeMemory, length);
}

// Avoids storing the same short text again and again without putting every text into the pool. A
// slot remembers the last text that hashed to it; a match returns that string, and several text
// nodes may then share one string object.
const KestroDOMString &KestroSourceTreeDocument::sharedOwnText(const KestroDOMChar *units,
                                                               size_type length) {
  // Long runs are stored without a lookup. Empty ones are too, because the sampling below reads
  // unit length - 1.
  if (length > s_longestRecentText || length == 0) {
    return ownText(units, length);
  }
  if (m_recentTexts == nullptr) {
    // The slot array is allocated only after enough short texts have been stored, so small
    // documents do without it.
    if (++m_ownTextCount < s_textsBeforeRecent) {
      return ownText(units, length);
    }
    void *const memory = m_manager.allocate(sizeof(const KestroDOMString *) * s_recentTextSlots);
    m_recentTexts = static_cast<const KestroDOMString **>(memory);
    // The memory arrives uninitialised, and a null entry is what marks a slot as unused.
    std::fill_n(m_recentTexts, s_recentTextSlots, nullptr);
  }
  std::size_t mix = length;
  mix = mix * 31 + units[0];
  mix = mix * 31 + units[length - 1];
  mix = mix * 31 + units[length / 2];
  // One more sample than the pool cache takes: for 8 units these are units 0, 7, 4 and 2. Texts
  // that agree in all of them still differ in the full comparison below.
  mix = mix * 31 + units[length / 4];
  const KestroDOMString *&slot = m_recentTexts[(mix ^ (mix >> 10)) & (s_recentTextSlots - 1)];
  if (slot != nullptr && slot->length() == length && sameUnits(slot->c_str(), units, length)) {
    return *slot;
  }
  const KestroDOMString &made = ownText(units, length);
  // Unlike the pool cache, the newest text always takes the slot. The string it replaces stays in
  // m_textStrings, since existing nodes may still refer to it.
  slot = &made;
  return made;
}

KestroSourceTreeText *KestroSourceTreeDocument::createTextIWSNode(const KestroDOMChar *units,
                                                                  size_type length,
                                                                  KestroSourceTreeElement *parent,
                                                                  KestroNode *previousSibling,
                                                                  KestroNode *nextSibling) {
  // Indentation repeats a few runs, which their lengths nearly always tell apart: the
  // last pooled run of each length is tried before the front cache.
  const KestroDOMString *data = nullptr;
  if (length < s_whitespaceSlotCount) {
    // The array index is the run's length, so a filled slot holds a string of exactly that length
    // and the comparison cannot run past it. A line feed with four spaces uses slot 5; a line feed
    // with four tabs would replace it there, and both remain in the pool.
    const KestroDOMString *&slot = m_whitespaceByLength[length];
    if (slot != nullptr && sameUnits(slot->c_str(), units, length)) {
      data = slot;
    } else {
      data = &pooledValue(units, length);
      slot = data;
    }
  } else {
    data = &pooledValue(units, length);
  }
  return construct(m_textIWSAllocator, *data, parentOrSelf(parent), previousSibling, nextSibling,
                   takeIndex());
}

// Comment text goes through the value pool, so repeated comments share one string. The document
// slot is set after construction, as for elements and processing instructions.
KestroSourceTreeComment *
KestroSourceTreeDocument::createCommentNode(const KestroDOMChar *units, size_type length,
                                            KestroSourceTreeElement *parent,
                                            KestroNode *previousSibling, KestroNode *nextSibling) {
  KestroSourceTreeComment *const comment =
      construct(m_commentAllocator, pooledValue(units, length), parentOrSelf(parent),
                previousSibling, nextSibling, takeIndex());
  comment->setDocumentSlot(m_tableSlot);
  return comment;
}

// The target is pooled as a name and the data as a value. Missing data becomes an empty string.
KestroSourceTreeProcessingInstruction *KestroSourceTreeDocument::createProcessingInstructionNode(
    const KestroDOMChar *target, const KestroDOMChar *data, KestroSourceTreeElement *parent,
    KestroNode *previousSibling, KestroNode *nextSibling) {
  KestroSourceTreeProcessingInstruction *const pi =
      construct(m_piAllocator, pooledName(target, KestroDOMString::npos),
                pooledValue(data == nullptr ? u"" : data, KestroDOMString::npos),
                parentOrSelf(parent), previousSibling, nextSibling, takeIndex());
  pi->setDocumentSlot(m_tableSlot);
  return pi;
}

// Makes the processing instruction that isRawTextMarker recognises. It dereferences the static
// strings, so initialize must have been called.
KestroSourceTreeProcessingInstruction *KestroSourceTreeDocument::createRawTextMarkerNode(
    KestroSourceTreeElement *parent, KestroNode *previousSibling, KestroNode *nextSibling) {
  // The marker's strings are the process-wide statics, never pooled copies: that identity
  // is what tells a builder-made marker from a look-alike read from a document.
  KestroSourceTreeProcessingInstruction *const pi =
      construct(m_piAllocator, *s_statics.rawTarget, *s_statics.rawData, parentOrSelf(parent),
                previousSibling, nextSibling, takeIndex());
  pi->setDocumentSlot(m_tableSlot);
  return pi;
}

// --- namespace nodes ---------------------------------------------------------------------

bool KestroSourceTreeDocument::getNamespaceNodes(const KestroElement &element,
                                                 KestroNode *const *&nodes,
                                                 std::size_t &count) const {
  // Held for the whole call: the map, the arrays, the allocator and the identity counter all
  // change inside this const method, and makeNamespaceNodes relies on the lock being taken here.
  const std::lock_guard<std::mutex> guard(m_namespaceLock);
  // The elements up to the nearest one whose nodes exist; theirs are made top down,
  // each from its parent's, so no walk goes further up than that.
  KestroVector<const KestroElement *> chain(m_manager);
  const NamespaceNodes *inherited = nullptr;
  for (const KestroNode *scope = &element; scope != nullptr && scope->getNodeType() == ELEMENT_NODE;
       scope = scope->getParentNode()) {
    const auto found = m_namespaceNodes.find(scope);
    if (found != m_namespaceNodes.end()) {
      inherited = &found->second;
      break;
    }
    chain.push_back(static_cast<const KestroElement *>(scope));
  }
  // The chain was gathered from the element upwards, so it is worked off from its end. With a
  // cached and b and c below it, asking for c gathers c, b; b is then made from a, and c from b.
  // Pointers to entries of an unordered_map survive later insertions, so inherited stays valid
  // while new entries are added.
  for (std::size_t i = chain.size(); i-- > 0;) {
    inherited = &makeNamespaceNodes(*chain[i], inherited);
  }
  // If the element itself was found in the map, the chain is empty and this is its stored entry.
  // Otherwise the loop ran at least once and left the element's new entry here.
  nodes = inherited->nodes;
  count = inherited->count;
  return true;
}

// Works out the namespaces in scope for one element from its own declarations and its parent's
// entry, then stores the result. A null inherited means there is no element above, so only the xml
// namespace is assumed. The caller must hold m_namespaceLock.
const KestroSourceTreeDocument::NamespaceNodes &
KestroSourceTreeDocument::makeNamespaceNodes(const KestroElement &element,
                                             const NamespaceNodes *inherited) const {
  using PrefixSet =
      std::unordered_set<std::u16string_view, ViewHash, std::equal_to<std::u16string_view>,
                         KestroAllocator<std::u16string_view>>;
  const auto view = [](const KestroDOMString &text) {
    return std::u16string_view(text.c_str(), text.length());
  };
  // The element's own declarations, by the prefix each binds ("" for xmlns).
  KestroVector<const KestroAttr *> own(m_manager);
  PrefixSet ownPrefixes(0, ViewHash(), std::equal_to<std::u16string_view>(),
                        KestroAllocator<std::u16string_view>(m_manager));
  const KestroNamedNodeMap *attributes = element.getAttributes();
  const size_type attributeCount = attributes == nullptr ? 0 : attributes->getLength();
  for (size_type i = 0; i < attributeCount; ++i) {
    const KestroNode *attribute = attributes->item(i);
    if (attribute->getNodeType() != ATTRIBUTE_NODE) {
      continue;
    }
    const auto &declaration = static_cast<const KestroAttr &>(*attribute);
    // insert reports false for a prefix already seen, so only the first declaration of a prefix on
    // this element counts.
    if (DOMServices::isNamespaceDeclaration(declaration) &&
        ownPrefixes.insert(view(DOMServices::getNameOfNode(declaration))).second) {
      own.push_back(&declaration);
    }
  }
  // The parent's namespaces that the element does not declare again, then its own;
  // null stands for the xml namespace that no element declared.
  KestroVector<const KestroAttr *> inScope(m_manager);
  if (inherited == nullptr) {
    if (ownPrefixes.find(view(DOMServices::s_XMLString)) == ownPrefixes.end()) {
      inScope.push_back(nullptr);
    }
  } else {
    // Prefixes the element declares again are dropped here, also when the new declaration is
    // empty. If the parent has xml, a default namespace and p, and the element declares xmlns=""
    // and xmlns:q, then xml and p are kept here and q is added below: three nodes.
    for (std::uint32_t i = 0; i < inherited->count; ++i) {
      const KestroAttr *declaration =
          static_cast<const KestroSourceTreeNamespace *>(inherited->nodes[i])->getDeclaration();
      const KestroDOMString &prefix = declaration == nullptr
                                          ? DOMServices::s_XMLString
                                          : DOMServices::getNameOfNode(*declaration);
      if (ownPrefixes.find(view(prefix)) == ownPrefixes.end()) {
        inScope.push_back(declaration);
      }
    }
  }
  for (const KestroAttr *declaration : own) {
    // An empty value undeclares: xmlns="" leaves no default namespace.
    if (!declaration->getNodeValue().empty()) {
      inScope.push_back(declaration);
    }
  }
  KestroNode **nodes = m_namespaceArrays.allocate(inScope.size());
  auto &owner = const_cast<KestroElement &>(element);
  // Inherited namespaces get fresh nodes owned by this element; only the declaration is shared
  // with the parent's node. Each node also gets its position in the array and its own identity
  // number, counted down from just below the largest IndexType.
  for (std::size_t i = 0; i < inScope.size(); ++i) {
    nodes[i] = m_namespaceAllocator.construct(owner, inScope[i], static_cast<std::uint32_t>(i),
                                              m_nextNamespaceIdentity--);
  }
  // The element was missing from the map when the chain was gathered and the lock has been held
  // since, so emplace inserts. The returned reference stays valid when the map grows.
  return m_namespaceNodes
      .emplace(&element, NamespaceNodes{nodes, static_cast<std::uint32_t>(inScope.size())})
      .first->second;
}

bool KestroSourceTreeDocument::isRawTextMarker(const KestroNode &node) {
  // Before initialize, or after terminate, there is no marker to compare with, and no node counts
  // as one.
  if (node.getNodeType() != PROCESSING_INSTRUCTION_NODE || s_statics.rawTarget == nullptr) {
    return false;
  }
  const auto &pi = static_cast<const KestroProcessingInstruction &>(node);
  // Addresses are compared, not text. An instruction read from a document with the same target and
  // data holds pooled strings, so it does not match.
  return &pi.getTarget() == s_statics.rawTarget && &pi.getData() == s_statics.rawData;
}

// Only the name and the system identifier are kept; the public identifier and the notation name
// are ignored. The map key is a view of the pooled name, so the caller's buffer is not needed
// after the call.
void KestroSourceTreeDocument::unparsedEntityDeclaration(const KestroDOMChar *name,
                                                         const KestroDOMChar *,
                                                         const KestroDOMChar *systemId,
                                                         const KestroDOMChar *) {
  if (isEmpty(name)) {
    return;
  }
  const KestroDOMString &entityName = pooledName(name, KestroDOMString::npos);
  const KestroDOMString &pooledSystemId =
      pooledValue(systemId == nullptr ? u"" : systemId, KestroDOMString::npos);
  // XML 1.0 4.2: when an entity is declared more than once, the first declaration binds.
  m_unparsedEntityURIs.emplace(std::u16string_view(entityName.c_str(), entityName.length()),
                               &pooledSystemId);
}

const KestroDOMString &
KestroSourceTreeDocument::getUnparsedEntityURI(const KestroDOMString &name) const {
  // An unknown entity and one declared without a system identifier both give an empty string, so a
  // caller cannot tell them apart by the result.
  const auto found = m_unparsedEntityURIs.find(std::u16string_view(name.c_str(), name.length()));
  return found == m_unparsedEntityURIs.end() ? KestroSourceTreeHelper::s_emptyString
                                             : *found->second;
}

// The shared path of the three appendChildNode overloads, so elements, comments and processing
// instructions at document level end up in one sibling chain starting at m_firstChild.
void KestroSourceTreeDocument::linkAtDocumentLevel(KestroNode *child) {
  KestroSourceTreeHelper::appendSibling(this, m_firstChild, child);
}

void KestroSourceTreeDocument::appendChildNode(KestroSourceTreeElement *child) {
  // Checked before anything is linked, so a refused second document element leaves the child chain
  // as it was.
  if (m_documentElement != nullptr) {
    throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
  }
  linkAtDocumentLevel(child);
  m_documentElement = child;
}

void KestroSourceTreeDocument::appendChildNode(KestroSourceTreeComment *child) {
  linkAtDocumentLevel(child);
}

void KestroSourceTreeDocument::appendChildNode(KestroSourceTreeProcessingInstruction *child) {
  linkAtDocumentLevel(child);
}

// The document has to be compared by address first: its own getOwnerDocument returns null, so the
// second test would not recognise it.
bool KestroSourceTreeDocument::isOwnNode(const KestroNode &node) const {
  if (&node == this) {
    return true;
  }
  return node.getOwnerDocument() == this;
}

bool KestroSourceTreeDocument::getPoolAllTextNodes() { return s_poolAllTextNodes; }

// Changes only the process-wide flag. An existing document goes by the m_poolAllText it was
// constructed with.
void KestroSourceTreeDocument::setPoolAllTextNodes(bool flag) { s_poolAllTextNodes = flag; }

// Calling this again while the strings exist does nothing, even with another manager. The manager
// has to outlive the strings, because terminate returns their memory to it.
void KestroSourceTreeDocument::initialize(MemoryManager &manager) {
  if (s_statics.manager != nullptr) {
    return;
  }
  // Recorded before the strings are made, so that terminate can release whatever part of the set
  // exists.
  s_statics.manager = &manager;
  s_statics.documentName = makeStatic(manager, u"#document");
  s_statics.commentName = makeStatic(manager, u"#comment");
  s_statics.textName = makeStatic(manager, u"#text");
  s_statics.rawTarget = makeStatic(manager, FormatterListener::s_piTarget);
  s_statics.rawData = makeStatic(manager, FormatterListener::s_piData);
  // The comment and text classes only borrow these strings; terminate resets both pointers.
  KestroSourceTreeComment::s_nameString = s_statics.commentName;
  KestroSourceTreeText::s_nameString = s_statics.textName;
}

// To be called once no document needs its node name or the raw text marker any more. Without a
// preceding initialize it does nothing.
void KestroSourceTreeDocument::terminate() {
  if (s_statics.manager == nullptr) {
    return;
  }
  MemoryManager &manager = *s_statics.manager;
  // The borrowed pointers are cleared before the strings are freed, so neither class is left
  // pointing at released memory.
  KestroSourceTreeComment::s_nameString = nullptr;
  KestroSourceTreeText::s_nameString = nullptr;
  freeStatic(manager, s_statics.documentName);
  freeStatic(manager, s_statics.commentName);
  freeStatic(manager, s_statics.textName);
  freeStatic(manager, s_statics.rawTarget);
  freeStatic(manager, s_statics.rawData);
  // Cleared last, which lets a later initialize build the set again, possibly with a different
  // manager.
  s_statics.manager = nullptr;
}

} // namespace kestro
