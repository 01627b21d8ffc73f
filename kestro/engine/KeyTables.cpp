/*
 * Answers key() lookups from tables built on demand. A lookup first brings the declaration list
 * into line with the context's stylesheet root, then finds the tree the given node belongs to,
 * asks that tree's KeyTable, and adds the nodes found to the caller's list. Tables of document
 * roots stay in m_tables, while a table for another root lasts for a single call.
 */
#include "kestro/engine/KeyTables.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/KeyTable.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/stylesheet/ElemKey.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"

#include <unordered_set>

namespace kestro {

namespace {

// Appends a module's own keys before those of its imports, depth first. A module already in the
// seen set is skipped, so one that is imported twice gives its keys once and an import cycle ends.
void collectFrom(const Stylesheet &module, std::unordered_set<const Stylesheet *> &seen,
                 std::vector<const ElemKey *> &declarations) {
  if (!seen.insert(&module).second) {
    return;
  }
  for (const ElemKey *key : module.getKeys()) {
    declarations.push_back(key);
  }
  for (const Stylesheet *imported : module.getImports()) {
    collectFrom(*imported, seen, declarations);
  }
}

} // namespace

KeyTables::KeyTables() = default;

KeyTables::~KeyTables() = default;

void KeyTables::clear() {
  m_tables.clear();
  m_declarationsOf = nullptr;
  m_declarations.clear();
}

KestroNode *KeyTables::getKeyRoot(KestroNode &node) {
  KestroNode *document = node.getNodeType() == KestroNode::DOCUMENT_NODE
                             ? &node
                             : static_cast<KestroNode *>(node.getOwnerDocument());
  // A childless document cannot contain the node, so the climb below looks for the root instead.
  // If the node is that document itself, it has no parent and comes back as its own root.
  if (document != nullptr && document->getFirstChild() != nullptr) {
    return document;
  }
  // Fragment content hangs under fragment nodes of a childless document.
  KestroNode *top = &node;
  for (KestroNode *parent = DOMServices::getParentOfNode(node); parent != nullptr;
       parent = DOMServices::getParentOfNode(*parent)) {
    top = parent;
    if (parent->getNodeType() == KestroNode::DOCUMENT_FRAGMENT_NODE) {
      return parent;
    }
  }
  return top;
}

void KeyTables::collectDeclarations(const StylesheetRoot &root,
                                    std::vector<const ElemKey *> &declarations) {
  std::unordered_set<const Stylesheet *> seen;
  collectFrom(root, seen, declarations);
}

void KeyTables::getNodeSetByKey(KestroNode &node, const KestroQName &name,
                                const KestroDOMString &value,
                                StylesheetExecutionContext &executionContext,
                                const tovra::Locator *locator, MutableNodeRefList &result) {
  const StylesheetRoot *root = executionContext.getStylesheetRoot();
  // The tables are built from the declarations of one stylesheet root, so a change of root drops
  // both. A null root leaves the list empty, and a lookup then ends in the error below without
  // building a table.
  if (root != m_declarationsOf) {
    m_tables.clear();
    m_declarations.clear();
    if (root != nullptr) {
      collectDeclarations(*root, m_declarations);
    }
    m_declarationsOf = root;
  }
  KeyTable::Nodes found;
  bool declared = false;
  // Declared outside the block so that a fragment's table lives until the nodes found have been
  // added to the result.
  std::unique_ptr<KeyTable> transient;
  if (!m_declarations.empty()) {
    KestroNode *const keyRoot = getKeyRoot(node);
    const bool isDocument = keyRoot->getNodeType() == KestroNode::DOCUMENT_NODE;
    const KeyTable *table = nullptr;
    if (isDocument) {
      // The reference stays valid if the build inserts other entries, because unordered_map does
      // not move its elements. A failed build erases the slot, so no entry without a table stays
      // behind.
      std::unique_ptr<KeyTable> &slot = m_tables[keyRoot];
      if (slot == nullptr) {
        try {
          slot = std::make_unique<KeyTable>(*keyRoot, m_declarations, executionContext);
        } catch (...) {
          m_tables.erase(keyRoot);
          throw;
        }
      }
      table = slot.get();
    } else {
      transient = std::make_unique<KeyTable>(*keyRoot, m_declarations, executionContext);
      table = transient.get();
    }
    declared = table->getNodeSetByKey(name, value, found);
  }
  if (!declared) {
    KestroDOMString text(executionContext.getMemoryManager());
    name.format(text);
    executionContext.error(KestroMessages::KeyNotFound_1Param, nullptr, &text, nullptr, locator);
    return;
  }
  if (found.count == 0) {
    return;
  }
  // The nodes are added in the order the table gives them, and the list is then set as being in
  // document order, so the table must supply them that way.
  if (result.getLength() == 0) {
    result.reserve(static_cast<MutableNodeRefList::size_type>(found.count));
    for (std::size_t i = 0; i < found.count; ++i) {
      result.addNode(found.first[i]);
    }
    result.setDocumentOrder();
    return;
  }
  XPathExecutionContext::GetCachedNodeList more(executionContext);
  more.get().reserve(static_cast<MutableNodeRefList::size_type>(found.count));
  for (std::size_t i = 0; i < found.count; ++i) {
    more.get().addNode(found.first[i]);
  }
  more.get().setDocumentOrder();
  result.addNodesInDocOrder(more.get(), executionContext);
}

} // namespace kestro
