#include "kestro/engine/KeyTable.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/stylesheet/ElemKey.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

KeyTable::KeyTable(KestroNode &startNode, const std::vector<const ElemKey *> &keys,
                   XPathExecutionContext &executionContext)
    : m_memoryManager(executionContext.getMemoryManager()), m_empty(m_memoryManager) {
  for (const ElemKey *key : keys) {
    m_declaredNames.insert(StylesheetRoot::expandedKey(key->getNameQName()));
  }
  m_empty.setDocumentOrder();
  // Document order without recursion, so a deep tree cannot exhaust the stack.
  KestroNode *node = &startNode;
  while (node != nullptr) {
    fileNode(*node, keys, executionContext);
    if (const KestroNamedNodeMap *attributes = node->getAttributes()) {
      const KestroNamedNodeMap::size_type count = attributes->getLength();
      for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
        fileNode(*attributes->item(i), keys, executionContext);
      }
    }
    KestroNode *next = node->getFirstChild();
    while (next == nullptr && node != &startNode) {
      next = node->getNextSibling();
      if (next == nullptr) {
        node = node->getParentNode();
      }
    }
    node = next;
  }
  for (auto &name : m_keys) {
    for (auto &value : name.second) {
      value.second->setDocumentOrder();
    }
  }
}

KeyTable::~KeyTable() = default;

void KeyTable::fileNode(KestroNode &node, const std::vector<const ElemKey *> &keys,
                        XPathExecutionContext &executionContext) {
  for (const ElemKey *key : keys) {
    const PrefixResolver &resolver = *key;
    if (key->getMatchPattern()->getMatchScore(&node, resolver, executionContext) ==
        XPath::eMatchScoreNone) {
      continue;
    }
    ValueMap &values = m_keys[StylesheetRoot::expandedKey(key->getNameQName())];
    // The use expression sees the node as the whole context list: position() and
    // last() are 1 there, as for any single node being evaluated on its own.
    MutableNodeRefList self(m_memoryManager);
    self.addNode(&node);
    const XObjectPtr result =
        key->getUseExpression()->execute(&node, resolver, self, executionContext);
    if (result->getType() == XObject::eTypeNodeSet) {
      const NodeRefListBase &nodes = result->nodeset();
      KestroDOMString text(m_memoryManager);
      for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
        text.clear();
        DOMServices::getNodeData(*nodes.item(i), executionContext, text);
        addValue(values, text.c_str(), text.length(), node);
      }
    } else {
      const KestroDOMString &text = result->str(executionContext);
      addValue(values, text.c_str(), text.length(), node);
    }
  }
}

void KeyTable::addValue(ValueMap &values, const KestroDOMChar *value,
                        KestroDOMString::size_type length, KestroNode &node) {
  std::unique_ptr<MutableNodeRefList> &list = values[std::u16string(value, length)];
  if (list == nullptr) {
    list = std::make_unique<MutableNodeRefList>(m_memoryManager);
  }
  // Nodes arrive in document order, so a node given the same value twice is the last
  // one of the list.
  const NodeRefListBase::size_type count = list->getLength();
  if (count == 0 || list->item(count - 1) != &node) {
    list->addNode(&node);
  }
}

const MutableNodeRefList *KeyTable::getNodeSetByKey(const KestroQName &name,
                                                    const KestroDOMString &value) const {
  const std::u16string expanded = StylesheetRoot::expandedKey(name);
  const auto found = m_keys.find(expanded);
  if (found == m_keys.end()) {
    return m_declaredNames.count(expanded) != 0 ? &m_empty : nullptr;
  }
  const auto list = found->second.find(std::u16string(value.c_str(), value.length()));
  return list == found->second.end() ? &m_empty : list->second.get();
}

} // namespace kestro
