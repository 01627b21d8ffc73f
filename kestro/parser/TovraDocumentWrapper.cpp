/*
 * Owns the node-model view of one parser document, in one of two modes. Build mode wraps the whole
 * tree at once, with links and document-order indexes; mapping mode wraps a node when mapNode
 * first meets it. In both, createWrapperNode pools the node's strings, constructs the wrapper in
 * the arena for its kind and records it in the node map, so later lookups return the same wrapper.
 * Wrappers refer to pooled strings, so map, arenas and pool are emptied together by
 * destroyWrapper.
 */
#include "kestro/parser/TovraDocumentWrapper.hpp"

#include "kestro/foundation/KestroVector.hpp"
#include "kestro/parser/TovraDOMWalker.hpp"
#include "kestro/parser/TovraDOMWrapperException.hpp"
#include "kestro/parser/TovraLiaisonKestroDOMStringPool.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMNamedNodeMap.hpp"
#include "tovra/dom/DOMNotation.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"

#include <new>
#include <utility>

namespace kestro {

namespace {

// Wrappers per arena block: the common kinds in blocks of 25, the rare ones in small blocks.
constexpr std::size_t s_commonBlockSize = 25;
constexpr std::size_t s_rareBlockSize = 5;

// Sizes of the plain (not thread-safe) string pool.
constexpr std::size_t s_poolBlockSize = 32;
constexpr std::size_t s_poolBucketCount = 101;
constexpr std::size_t s_poolBucketSize = 15;

// Commits the slot only after the constructor has returned, so a constructor that throws never
// leaves a half-made object committed in the arena.
template <class T, class... Args> T *construct(ArenaAllocator<T> &arena, Args &&...args) {
  T *const slot = arena.allocateBlock();
  new (slot) T(std::forward<Args>(args)...);
  arena.commitAllocation(slot);
  return slot;
}

// Chooses the pool for the life of the document. The plain pool takes its sizes from the constants
// above; the liaison pool is used when the document was asked to be threadSafe.
std::unique_ptr<KestroDOMStringPool> makePool(MemoryManager &manager, bool threadSafe) {
  if (threadSafe) {
    return std::unique_ptr<KestroDOMStringPool>(new (&manager)
                                                    TovraLiaisonKestroDOMStringPool(manager));
  }
  return std::unique_ptr<KestroDOMStringPool>(new (&manager) KestroDOMStringPool(
      manager, s_poolBlockSize, s_poolBucketCount, s_poolBucketSize));
}

// Lets the constructor reject a null document inside its initialiser list.
const tovra::DOMDocument *checkedDocument(const tovra::DOMDocument *document) {
  if (document == nullptr) {
    throw TovraDOMWrapperException(KestroDOMException::NOT_FOUND_ERR);
  }
  return document;
}

} // namespace

/// Wraps the tree in one pre-order walk, giving each node the next index and linking it to
/// its parent and previous sibling; a stack holds the open ancestors.
class TovraDocumentWrapper::BuildWalker : public TovraDOMWalker {
public:
  // The node stack takes its memory from the document's manager; firstIndex goes to the first node
  // below the document.
  BuildWalker(TovraDocumentWrapper &document, IndexType firstIndex)
      : m_document(document), m_stack(document.getMemoryManager()), m_nextIndex(firstIndex) {}

protected:
  bool startNode(const tovra::DOMNode *node) override {
    // The document is its own wrapper and already has its index. It only opens the bottom frame,
    // and must not reach link, which needs a parent on the stack.
    if (node == m_document.m_tovraDocument) {
      m_stack.push_back(Frame{&m_document, &m_document.m_navigator, nullptr, nullptr});
      return false;
    }
    // Indexes follow the visit order. For an element a with attribute x and child b, the document
    // is 1, a is 2, x is 3 and b is 4.
    const Created created = m_document.createWrapperNode(node, m_nextIndex++);
    // Must come before the push below, because link takes the top frame as the parent.
    link(created);
    switch (node->getNodeType()) {
    case tovra::DOMNode::ELEMENT_NODE:
      // Runs before the walk goes down, so attributes are numbered after their element and before
      // its children.
      wrapAttributes(static_cast<const tovra::DOMElement &>(*node), created.node);
      break;
    case tovra::DOMNode::DOCUMENT_TYPE_NODE: {
      const auto &doctype = static_cast<const tovra::DOMDocumentType &>(*node);
      // Entities and then notations take the indexes right after the document type, ahead of its
      // following sibling.
      wrapMembers(doctype.getEntities());
      wrapMembers(doctype.getNotations());
      break;
    }
    default:
      break;
    }
    // Pushed for leaves too, because endNode pops once for every node started.
    m_stack.push_back(Frame{created.node, created.navigator, nullptr, nullptr});
    return false;
  }

  bool endNode(const tovra::DOMNode *) override {
    m_stack.pop_back();
    return false;
  }

private:
  // An open ancestor and the last child linked under it so far, null until the first one.
  // Navigators are kept beside the nodes because the links are set through them.
  struct Frame {
    KestroNode *node;
    TovraWrapperNavigator *navigator;
    KestroNode *lastChild;
    TovraWrapperNavigator *lastChildNavigator;
  };

  // Joins a new wrapper to the tree. For children a then b of p: a becomes first and last child of
  // p; then b becomes the next sibling of a, a the previous sibling of b, and b the last child of
  // p.
  void link(const Created &created) {
    Frame &parent = m_stack.back();
    created.navigator->setParentNode(parent.node);
    if (parent.lastChild != nullptr) {
      parent.lastChildNavigator->setNextSibling(created.node);
      created.navigator->setPreviousSibling(parent.lastChild);
    } else {
      parent.navigator->setFirstChild(created.node);
    }
    parent.navigator->setLastChild(created.node);
    parent.lastChild = created.node;
    parent.lastChildNavigator = created.navigator;
  }

  // Attributes are numbered in the order of the DOM's attribute map and get no sibling links.
  void wrapAttributes(const tovra::DOMElement &element, KestroNode *elementWrapper) {
    if (!element.hasAttributes()) {
      return;
    }
    const tovra::DOMNamedNodeMap *const attributes = element.getAttributes();
    const tovra::XMLSize_t count = attributes->getLength();
    for (tovra::XMLSize_t i = 0; i < count; ++i) {
      const Created created = m_document.createWrapperNode(attributes->item(i), m_nextIndex++);
      // The owner element lives in the parent link; attributes have no W3C parent.
      created.navigator->setParentNode(elementWrapper);
    }
  }

  // Entities and notations are created and indexed but not linked to a parent or sibling. The node
  // map makes them reachable from the document type's named node maps.
  void wrapMembers(const tovra::DOMNamedNodeMap *members) {
    const tovra::XMLSize_t count = members->getLength();
    for (tovra::XMLSize_t i = 0; i < count; ++i) {
      m_document.createWrapperNode(members->item(i), m_nextIndex++);
    }
  }

  TovraDocumentWrapper &m_document;
  KestroVector<Frame> m_stack;
  IndexType m_nextIndex;
};

// Pairs with destroy: storage comes from the manager, so a document made here must not be released
// with delete. If construction throws, the storage goes back to the manager and the exception
// continues.
TovraDocumentWrapper *TovraDocumentWrapper::create(MemoryManager &manager,
                                                   const tovra::DOMDocument *tovraDocument,
                                                   bool threadSafe, bool buildWrapper,
                                                   bool buildMaps) {
  void *const storage = manager.allocate(sizeof(TovraDocumentWrapper));
  try {
    return new (storage)
        TovraDocumentWrapper(manager, tovraDocument, threadSafe, buildWrapper, buildMaps);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void TovraDocumentWrapper::destroy(TovraDocumentWrapper *document) {
  if (document == nullptr) {
    return;
  }
  // Fetched before the destructor runs, because the document cannot be asked for its manager
  // afterwards.
  MemoryManager &manager = document->getMemoryManager();
  document->~TovraDocumentWrapper();
  manager.deallocate(document);
}

// C++ initialises members in the order the class declares them, so m_tovraDocument must be
// declared ahead of m_children and m_nodeName, whose initialisers dereference the pointer that
// checkedDocument tests. Mapping mode needs both flags false: asking for threadSafe builds the
// full tree even when buildWrapper is false, since lookups in mapping mode create wrappers and so
// change the document. The document type arena has blocks of one because a document has at most
// one document type.
TovraDocumentWrapper::TovraDocumentWrapper(MemoryManager &manager,
                                           const tovra::DOMDocument *tovraDocument, bool threadSafe,
                                           bool buildWrapper, bool buildMaps)
    : m_manager(manager), m_tovraDocument(checkedDocument(tovraDocument)), m_nodeMap(manager),
      m_elementAllocator(manager, s_commonBlockSize), m_textAllocator(manager, s_commonBlockSize),
      m_attributeAllocator(manager, s_commonBlockSize), m_cdataAllocator(manager, s_rareBlockSize),
      m_commentAllocator(manager, s_rareBlockSize), m_piAllocator(manager, s_rareBlockSize),
      m_entityReferenceAllocator(manager, s_rareBlockSize), m_documentTypeAllocator(manager, 1),
      m_entityAllocator(manager, s_rareBlockSize), m_notationAllocator(manager, s_rareBlockSize),
      m_children(tovraDocument->getChildNodes(), this), m_threadSafe(threadSafe),
      m_mappingMode(!threadSafe && !buildWrapper), m_buildMaps(buildMaps),
      m_stringPool(makePool(manager, threadSafe)), m_navigator(this),
      m_nodeName(tovraDocument->getNodeName(), manager),
      m_documentNumber(allocateDocumentNumber()) {
  if (m_mappingMode) {
    enterMappingMode();
  } else {
    buildWrapperNodes();
  }
}

TovraDocumentWrapper::~TovraDocumentWrapper() = default;

// --- KestroNode ---------------------------------------------------------------------------

const KestroDOMString &TovraDocumentWrapper::getNodeName() const { return m_nodeName; }

const KestroDOMString &TovraDocumentWrapper::getNodeValue() const {
  // The DOM gives a document no value; this model returns a reference, so the empty string takes
  // the place of null.
  return KestroDOMStringPool::getEmptyString();
}

KestroNode::NodeType TovraDocumentWrapper::getNodeType() const { return DOCUMENT_NODE; }

KestroNode *TovraDocumentWrapper::getParentNode() const { return nullptr; }

const KestroNodeList *TovraDocumentWrapper::getChildNodes() const { return &m_children; }

KestroNode *TovraDocumentWrapper::getFirstChild() const {
  // Goes through the navigator, which also receives the parser node, so that a child can be found
  // by either mode's route.
  return m_navigator.getFirstChild(m_tovraDocument);
}

KestroNode *TovraDocumentWrapper::getLastChild() const {
  return m_navigator.getLastChild(m_tovraDocument);
}

KestroNode *TovraDocumentWrapper::getPreviousSibling() const { return nullptr; }

KestroNode *TovraDocumentWrapper::getNextSibling() const { return nullptr; }

const KestroNamedNodeMap *TovraDocumentWrapper::getAttributes() const { return nullptr; }

// As in the DOM, a document has no owner, which is why mapNode compares with this before it looks
// at owners.
KestroDocument *TovraDocumentWrapper::getOwnerDocument() const { return nullptr; }

const KestroDOMString &TovraDocumentWrapper::getNamespaceURI() const {
  return KestroDOMStringPool::getEmptyString();
}

const KestroDOMString &TovraDocumentWrapper::getPrefix() const {
  return KestroDOMStringPool::getEmptyString();
}

const KestroDOMString &TovraDocumentWrapper::getLocalName() const {
  return KestroDOMStringPool::getEmptyString();
}

// True only after a complete build; in mapping mode the indexes say nothing about document order.
bool TovraDocumentWrapper::isIndexed() const noexcept { return m_indexed; }

KestroNode::IndexType TovraDocumentWrapper::getIndex() const { return m_navigator.getIndex(); }

// --- KestroDocument -----------------------------------------------------------------------

KestroElement *TovraDocumentWrapper::getDocumentElement() const {
  // Set by buildWrapperNodes. It stays null in mapping mode, or when the document has no root
  // element.
  if (m_documentElement != nullptr) {
    return m_documentElement;
  }
  // Mapping may create a wrapper, hence the const_cast: this const call can change the node map,
  // an arena and the pool.
  return const_cast<TovraDocumentWrapper *>(this)->mapNode(m_tovraDocument->getDocumentElement());
}

KestroElement *TovraDocumentWrapper::getElementById(const KestroDOMString &id) const {
  const tovra::DOMElement *const element = m_tovraDocument->getElementById(id.c_str());
  // An unknown id gives a null element, which mapNode returns as null.
  return const_cast<TovraDocumentWrapper *>(this)->mapNode(element);
}

// Allocated once in the constructor, so it stays the same across rebuildWrapper.
std::uint64_t TovraDocumentWrapper::getDocumentNumber() const { return m_documentNumber; }

// --- mapping ------------------------------------------------------------------------------

KestroNode *TovraDocumentWrapper::mapNode(const tovra::DOMNode *tovraNode) {
  // The checks run in this order: null, the document itself, a foreign node, a known node. The
  // document has to be recognised before the owner test, because its own owner document is null.
  if (tovraNode == nullptr) {
    return nullptr;
  }
  if (tovraNode == m_tovraDocument) {
    return this;
  }
  if (tovraNode->getOwnerDocument() != m_tovraDocument) {
    throw TovraDOMWrapperException(KestroDOMException::WRONG_DOCUMENT_ERR);
  }
  if (KestroNode *const found = m_nodeMap.getNode(tovraNode)) {
    return found;
  }
  // After a full build, an unknown node is answered with null and not wrapped, since a late
  // wrapper would have no links and no index.
  if (!m_mappingMode) {
    return nullptr;
  }
  // Index 0 stands for no position: nodes are wrapped in the order they are asked for, while built
  // nodes are numbered from 2.
  return createWrapperNode(tovraNode, 0).node;
}

TovraElementWrapper *TovraDocumentWrapper::mapNode(const tovra::DOMElement *tovraElement) {
  KestroNode *const node = mapNode(static_cast<const tovra::DOMNode *>(tovraElement));
  // An element node is always wrapped as a TovraElementWrapper by createWrapperNode, so the
  // downcast is valid.
  return node == nullptr ? nullptr : static_cast<TovraElementWrapper *>(node);
}

const tovra::DOMNode *TovraDocumentWrapper::mapNode(const KestroNode *kestroNode) const {
  if (kestroNode == nullptr) {
    return nullptr;
  }
  if (kestroNode == this) {
    return m_tovraDocument;
  }
  const NodeType type = kestroNode->getNodeType();
  // Tested before the owner, so a fragment is reported as unsupported whichever document it
  // belongs to.
  if (type == DOCUMENT_FRAGMENT_NODE) {
    throw TovraDOMWrapperException(KestroDOMException::NOT_SUPPORTED_ERR);
  }
  // Any document node that gets here is another document, since this one was answered above.
  if (type == DOCUMENT_NODE || kestroNode->getOwnerDocument() != this) {
    throw TovraDOMWrapperException(KestroDOMException::WRONG_DOCUMENT_ERR);
  }
  // Every node that claims this document as its owner is one of the wrappers made here.
  switch (type) {
  // Each case must name the class that createWrapperNode constructs for that kind. The static_cast
  // makes no check, so a mismatch would be undefined behaviour.
  case ELEMENT_NODE:
    return static_cast<const TovraElementWrapper *>(kestroNode)->getTovraNode();
  case ATTRIBUTE_NODE:
    return static_cast<const TovraAttrWrapper *>(kestroNode)->getTovraNode();
  case TEXT_NODE:
    return static_cast<const TovraTextWrapper *>(kestroNode)->getTovraNode();
  case CDATA_SECTION_NODE:
    return static_cast<const TovraCDATASectionWrapper *>(kestroNode)->getTovraNode();
  case ENTITY_REFERENCE_NODE:
    return static_cast<const TovraEntityReferenceWrapper *>(kestroNode)->getTovraNode();
  case ENTITY_NODE:
    return static_cast<const TovraEntityWrapper *>(kestroNode)->getTovraNode();
  case PROCESSING_INSTRUCTION_NODE:
    return static_cast<const TovraProcessingInstructionWrapper *>(kestroNode)->getTovraNode();
  case COMMENT_NODE:
    return static_cast<const TovraCommentWrapper *>(kestroNode)->getTovraNode();
  case DOCUMENT_TYPE_NODE:
    return static_cast<const TovraDocumentTypeWrapper *>(kestroNode)->getTovraNode();
  case NOTATION_NODE:
    return static_cast<const TovraNotationWrapper *>(kestroNode)->getTovraNode();
  default:
    throw TovraDOMWrapperException(KestroDOMException::NOT_SUPPORTED_ERR);
  }
}

// Fills every field, so wrapper constructors may dereference them. The struct is a temporary at
// most call sites; the strings it points to stay in the pool until destroyWrapper.
TovraWrapperStrings TovraDocumentWrapper::poolStrings(const tovra::DOMNode &tovraNode) {
  TovraWrapperStrings strings;
  strings.nodeName = &getPooledString(tovraNode.getNodeName());
  strings.nodeValue = &getPooledString(tovraNode.getNodeValue());
  strings.namespaceURI = &getPooledString(tovraNode.getNamespaceURI());
  strings.prefix = &getPooledString(tovraNode.getPrefix());
  strings.localName = &getPooledString(tovraNode.getLocalName());
  return strings;
}

TovraDocumentWrapper::Created
TovraDocumentWrapper::createWrapperNode(const tovra::DOMNode *tovraNode, IndexType index) {
  // Serves only as a constructor argument and ends with this call. Created therefore points at the
  // wrapper's own navigator, which is the one BuildWalker links.
  const TovraWrapperNavigator navigator(this, index);
  // The node's own strings are pooled before the arena hands out the wrapper's slot.
  const auto wrap = [&navigator](auto &arena, const auto *node, const TovraWrapperStrings &strings,
                                 const auto &...details) {
    auto *const wrapper = construct(arena, node, navigator, strings, details...);
    return Created{wrapper, &wrapper->getNavigator()};
  };
  Created created{nullptr, nullptr};
  switch (tovraNode->getNodeType()) {
  case tovra::DOMNode::ELEMENT_NODE:
    created = wrap(m_elementAllocator, static_cast<const tovra::DOMElement *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::ATTRIBUTE_NODE:
    created = wrap(m_attributeAllocator, static_cast<const tovra::DOMAttr *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::TEXT_NODE:
    created = wrap(m_textAllocator, static_cast<const tovra::DOMText *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::CDATA_SECTION_NODE:
    created = wrap(m_cdataAllocator, static_cast<const tovra::DOMCDATASection *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::COMMENT_NODE:
    created = wrap(m_commentAllocator, static_cast<const tovra::DOMComment *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::PROCESSING_INSTRUCTION_NODE:
    created = wrap(m_piAllocator, static_cast<const tovra::DOMProcessingInstruction *>(tovraNode),
                   poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::ENTITY_REFERENCE_NODE:
    created =
        wrap(m_entityReferenceAllocator, static_cast<const tovra::DOMEntityReference *>(tovraNode),
             poolStrings(*tovraNode));
    break;
  case tovra::DOMNode::DOCUMENT_TYPE_NODE: {
    const auto *const doctype = static_cast<const tovra::DOMDocumentType *>(tovraNode);
    const TovraWrapperStrings strings = poolStrings(*tovraNode);
    // These must stay references to pooled strings. The document type wrapper keeps references to
    // what it is given, so local copies would dangle once this call returns.
    const KestroDOMString &publicId = getPooledString(doctype->getPublicId());
    const KestroDOMString &systemId = getPooledString(doctype->getSystemId());
    const KestroDOMString &internalSubset = getPooledString(doctype->getInternalSubset());
    created = wrap(m_documentTypeAllocator, doctype, strings, publicId, systemId, internalSubset);
    break;
  }
  case tovra::DOMNode::ENTITY_NODE: {
    const auto *const entity = static_cast<const tovra::DOMEntity *>(tovraNode);
    const TovraWrapperStrings strings = poolStrings(*tovraNode);
    const KestroDOMString &publicId = getPooledString(entity->getPublicId());
    const KestroDOMString &systemId = getPooledString(entity->getSystemId());
    const KestroDOMString &notationName = getPooledString(entity->getNotationName());
    created = wrap(m_entityAllocator, entity, strings, publicId, systemId, notationName);
    break;
  }
  case tovra::DOMNode::NOTATION_NODE: {
    const auto *const notation = static_cast<const tovra::DOMNotation *>(tovraNode);
    const TovraWrapperStrings strings = poolStrings(*tovraNode);
    const KestroDOMString &publicId = getPooledString(notation->getPublicId());
    const KestroDOMString &systemId = getPooledString(notation->getSystemId());
    created = wrap(m_notationAllocator, notation, strings, publicId, systemId);
    break;
  }
  // Mapping mode can reach this with a fragment of its own document, which the owner test in
  // mapNode lets through.
  case tovra::DOMNode::DOCUMENT_FRAGMENT_NODE:
    throw TovraDOMWrapperException(KestroDOMException::NOT_SUPPORTED_ERR);
  default:
    throw TovraDOMWrapperException(KestroDOMException::WRONG_DOCUMENT_ERR);
  }
  // Recorded last, so a failure while pooling or constructing leaves no entry behind. From here on
  // mapNode finds this wrapper and does not create a second one.
  m_nodeMap.addAssociation(tovraNode, created.node);
  return created;
}

// --- building -----------------------------------------------------------------------------

void TovraDocumentWrapper::buildWrapperNodes() {
  // Starts from an empty state, so no wrapper, index or link of an earlier build is mixed with the
  // new ones.
  destroyWrapper();
  try {
    // Must follow destroyWrapper, which replaces the navigator and would lose the index. The
    // document takes 1 and the walk continues from 2.
    m_navigator.setIndex(1);
    BuildWalker walker(*this, 2);
    walker.traverseSubtree(m_tovraDocument);
  } catch (...) {
    // Discards the partly built tree and leaves the object in mapping mode before the exception
    // goes on.
    destroyWrapper();
    throw;
  }
  // Looks for the root among the document's children, since comments, processing instructions and
  // a document type may come before it. The first element is taken.
  m_documentElement = nullptr;
  for (KestroNode *child = m_navigator.getCachedFirstChild(); child != nullptr;
       child = child->getNextSibling()) {
    if (child->getNodeType() == ELEMENT_NODE) {
      m_documentElement = static_cast<TovraElementWrapper *>(child);
      break;
    }
  }
  // destroyWrapper switched mapping mode on, so it is switched off here, and the document reports
  // itself as indexed only once the tree is complete.
  m_mappingMode = false;
  m_indexed = true;
}

// Has to cover each wrapper arena. One left out would keep wrappers whose strings destroyWrapper
// is about to clear from the pool.
void TovraDocumentWrapper::resetAllocators() {
  m_elementAllocator.reset();
  m_textAllocator.reset();
  m_attributeAllocator.reset();
  m_cdataAllocator.reset();
  m_commentAllocator.reset();
  m_piAllocator.reset();
  m_entityReferenceAllocator.reset();
  m_documentTypeAllocator.reset();
  m_entityAllocator.reset();
  m_notationAllocator.reset();
}

void TovraDocumentWrapper::enterMappingMode() {
  m_mappingMode = true;
  m_indexed = false;
  // Registers the document itself, which destroyWrapper needs because it has just emptied the map.
  m_nodeMap.addAssociation(m_tovraDocument, this);
}

// Returns the object to an empty mapping mode. Wrappers and pooled strings handed out earlier must
// not be used afterwards.
void TovraDocumentWrapper::destroyWrapper() {
  m_documentElement = nullptr;
  m_nodeMap.clear();
  resetAllocators();
  // Comes after the arenas are reset, because the wrappers refer to strings in this pool.
  m_stringPool->clear();
  // A fresh navigator drops the links to the first and last child, whose wrappers are gone,
  // together with the old index.
  m_navigator = TovraWrapperNavigator(this);
  enterMappingMode();
}

// Wraps the parser DOM again as it stands now, picking up changes made since the last build. A
// document that was in mapping mode comes out fully built and indexed.
void TovraDocumentWrapper::rebuildWrapper() {
  destroyWrapper();
  buildWrapperNodes();
}

// --- strings ------------------------------------------------------------------------------

const KestroDOMString &TovraDocumentWrapper::getPooledString(const KestroDOMString &string) {
  // The returned reference belongs to the pool and must not be kept across destroyWrapper or
  // rebuildWrapper.
  return m_stringPool->get(string);
}

const KestroDOMString &TovraDocumentWrapper::getPooledString(const KestroDOMChar *units,
                                                             size_type length) {
  // The length is passed along with the pointer, so a caller can pool part of a longer buffer.
  return m_stringPool->get(units, length);
}

} // namespace kestro
