// A parser-library DOM document presented through the node model.
#pragma once

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/foundation/ArenaAllocator.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/parser/TovraAttrWrapper.hpp"
#include "kestro/parser/TovraCDATASectionWrapper.hpp"
#include "kestro/parser/TovraCommentWrapper.hpp"
#include "kestro/parser/TovraDocumentTypeWrapper.hpp"
#include "kestro/parser/TovraElementWrapper.hpp"
#include "kestro/parser/TovraEntityReferenceWrapper.hpp"
#include "kestro/parser/TovraEntityWrapper.hpp"
#include "kestro/parser/TovraNodeListWrapper.hpp"
#include "kestro/parser/TovraNotationWrapper.hpp"
#include "kestro/parser/TovraProcessingInstructionWrapper.hpp"
#include "kestro/parser/TovraTextWrapper.hpp"
#include "kestro/parser/TovraWrapperNavigator.hpp"
#include "kestro/parser/TovraWrapperToKestroNodeMap.hpp"

#include <memory>

namespace tovra {
class DOMDocument;
class DOMElement;
class DOMNode;
} // namespace tovra

namespace kestro {

/// Presents a parser-library DOM document as a KestroDocument by giving every DOM node a
/// wrapper object. The DOM document is borrowed: it must outlive the wrapper and must not
/// change while it is wrapped (whoever made the wrapper decides who releases the DOM).
/// Wrappers, their strings and the node map belong to this object and die with it or with
/// destroyWrapper().
///
/// Build mode (build-wrapper or thread-safe set) wraps the whole tree at construction:
/// every wrapper caches its links and carries a document-order index (the document 1, then
/// each node in document order, an element's attributes right after it, a document type's
/// entities and notations right after it). Every wrapper is entered in the node map, so
/// DOM answers such as getElementById can always be mapped back to wrappers. Such a
/// document may be read from several threads; in thread-safe mode its string pool is locked.
///
/// Mapping mode (neither set) makes wrappers on demand as nodes are visited, with index 0;
/// the document is then not indexed, and belongs to one thread.
class TovraDocumentWrapper : public KestroDocument {
public:
  using size_type = KestroDOMString::size_type;

  /// A wrapper in storage from manager; free it with destroy().
  static TovraDocumentWrapper *create(MemoryManager &manager,
                                      const tovra::DOMDocument *tovraDocument, bool threadSafe,
                                      bool buildWrapper, bool buildMaps);
  static void destroy(TovraDocumentWrapper *document);

  TovraDocumentWrapper(MemoryManager &manager, const tovra::DOMDocument *tovraDocument,
                       bool threadSafe, bool buildWrapper, bool buildMaps);
  ~TovraDocumentWrapper() override;

  TovraDocumentWrapper(const TovraDocumentWrapper &) = delete;
  TovraDocumentWrapper &operator=(const TovraDocumentWrapper &) = delete;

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
  bool isIndexed() const noexcept override;
  IndexType getIndex() const override;

  // KestroDocument
  KestroElement *getDocumentElement() const override;
  /// The element the DOM knows by this ID value, mapped to its wrapper; null when none.
  KestroElement *getElementById(const KestroDOMString &id) const override;
  std::uint64_t getDocumentNumber() const override;

  /// The wrapper of a DOM node of this document: null for null; the wrapper already made;
  /// in mapping mode a new one. Null in build mode for a node outside the tree (a node the
  /// document made but never attached). A node of another document raises
  /// TovraDOMWrapperException code 4, a document fragment code 9.
  KestroNode *mapNode(const tovra::DOMNode *tovraNode);
  /// The DOM node behind a node of this document. Code 4 for a node of another document,
  /// code 9 for a document fragment.
  const tovra::DOMNode *mapNode(const KestroNode *kestroNode) const;
  TovraElementWrapper *mapNode(const tovra::DOMElement *tovraElement);

  /// Wraps the whole tree and indexes it (build mode). Destroys any wrappers made before.
  void buildWrapperNodes();
  /// Destroys every wrapper, clears the node map and string pool, and returns to mapping
  /// mode. Every node and pooled string handed out before becomes invalid.
  void destroyWrapper();
  /// destroyWrapper() followed by buildWrapperNodes(), for a DOM that changed.
  void rebuildWrapper();

  bool getMappingMode() const noexcept { return m_mappingMode; }
  bool getThreadSafe() const noexcept { return m_threadSafe; }
  /// Mapping mode always keeps the map; build mode keeps it whatever was asked (see above).
  bool getBuildMaps() const noexcept { return m_mappingMode || m_buildMaps; }
  const tovra::DOMDocument *getTovraDocument() const noexcept { return m_tovraDocument; }
  MemoryManager &getMemoryManager() const noexcept { return m_manager; }

  /// Strings interned in this document; valid until destroyWrapper() or destruction.
  const KestroDOMString &getPooledString(const KestroDOMString &string);
  const KestroDOMString &getPooledString(const KestroDOMChar *units,
                                         size_type length = KestroDOMString::npos);

private:
  struct Created {
    KestroNode *node;
    TovraWrapperNavigator *navigator;
  };
  class BuildWalker;

  Created createWrapperNode(const tovra::DOMNode *tovraNode, IndexType index);
  TovraWrapperStrings poolStrings(const tovra::DOMNode &tovraNode);
  void resetAllocators();
  void enterMappingMode();

  MemoryManager &m_manager;
  const tovra::DOMDocument *const m_tovraDocument;
  TovraElementWrapper *m_documentElement = nullptr;
  TovraWrapperToKestroNodeMap m_nodeMap;

  ArenaAllocator<TovraElementWrapper> m_elementAllocator;
  ArenaAllocator<TovraTextWrapper> m_textAllocator;
  ArenaAllocator<TovraAttrWrapper> m_attributeAllocator;
  ArenaAllocator<TovraCDATASectionWrapper> m_cdataAllocator;
  ArenaAllocator<TovraCommentWrapper> m_commentAllocator;
  ArenaAllocator<TovraProcessingInstructionWrapper> m_piAllocator;
  ArenaAllocator<TovraEntityReferenceWrapper> m_entityReferenceAllocator;
  ArenaAllocator<TovraDocumentTypeWrapper> m_documentTypeAllocator;
  ArenaAllocator<TovraEntityWrapper> m_entityAllocator;
  ArenaAllocator<TovraNotationWrapper> m_notationAllocator;

  TovraNodeListWrapper m_children;
  const bool m_threadSafe;
  bool m_mappingMode;
  bool m_indexed = false;
  const bool m_buildMaps;
  std::unique_ptr<KestroDOMStringPool> m_stringPool;
  TovraWrapperNavigator m_navigator;
  const KestroDOMString m_nodeName;
  const std::uint64_t m_documentNumber;
};

} // namespace kestro
