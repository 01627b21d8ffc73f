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

namespace {

constexpr unsigned int kindBit(KestroNode::NodeType type) { return 1U << type; }

} // namespace

bool KeyTable::Declaration::mayMatch(const KestroNode &node) const {
  if (anyNode) {
    return true;
  }
  const KestroNode::NodeType type = node.getNodeType();
  if ((kinds & kindBit(type)) != 0) {
    return true;
  }
  if (names.empty() || (type != KestroNode::ELEMENT_NODE && type != KestroNode::ATTRIBUTE_NODE)) {
    return false;
  }
  const bool attribute = type == KestroNode::ATTRIBUTE_NODE;
  const KestroDOMString &local =
      node.getLocalName().empty() ? node.getNodeName() : node.getLocalName();
  const std::u16string_view name(local.c_str(), local.length());
  for (const auto &candidate : names) {
    if (candidate.first == attribute && candidate.second == name) {
      return true;
    }
  }
  return false;
}

KeyTable::KeyTable(KestroNode &startNode, const std::vector<const ElemKey *> &keys,
                   XPathExecutionContext &executionContext)
    : m_memoryManager(executionContext.getMemoryManager()), m_empty(m_memoryManager),
      m_self(m_memoryManager), m_text(m_memoryManager) {
  // The kinds of node each pattern can match, read from what its alternatives name the
  // way templates are filed; a pattern of any other shape is tried on every node.
  std::vector<Declaration> declarations;
  for (const ElemKey *key : keys) {
    const std::u16string expanded = StylesheetRoot::expandedKey(key->getNameQName());
    m_declaredNames.insert(expanded);
    Declaration declaration;
    declaration.key = key;
    declaration.values = &m_keys[expanded];
    XPath::TargetDataVectorType targets;
    key->getMatchPattern()->getTargetData(targets);
    for (const XPath::TargetData &target : targets) {
      const KestroDOMChar *name = target.getString();
      const XPath::eTargetType type = target.getTargetType();
      const bool attribute = type == XPath::targetAttribute;
      const auto is = [name](const KestroDOMChar *pseudo) {
        return std::u16string_view(name) == std::u16string_view(pseudo);
      };
      if (name == nullptr || type == XPath::targetAny || is(XPath::PSEUDONAME_NODE)) {
        declaration.anyNode = true;
      } else if (is(XPath::PSEUDONAME_ROOT)) {
        declaration.kinds |=
            kindBit(KestroNode::DOCUMENT_NODE) | kindBit(KestroNode::DOCUMENT_FRAGMENT_NODE);
      } else if (is(XPath::PSEUDONAME_TEXT)) {
        if (!attribute) {
          declaration.kinds |=
              kindBit(KestroNode::TEXT_NODE) | kindBit(KestroNode::CDATA_SECTION_NODE);
        }
      } else if (is(XPath::PSEUDONAME_COMMENT)) {
        if (!attribute) {
          declaration.kinds |= kindBit(KestroNode::COMMENT_NODE);
        }
      } else if (is(XPath::PSEUDONAME_PI)) {
        if (!attribute) {
          declaration.kinds |= kindBit(KestroNode::PROCESSING_INSTRUCTION_NODE);
        }
      } else if (is(XPath::PSEUDONAME_ANY)) {
        if (attribute) {
          declaration.kinds |= kindBit(KestroNode::ATTRIBUTE_NODE);
        } else if (type == XPath::targetElement) {
          declaration.kinds |= kindBit(KestroNode::ELEMENT_NODE);
        } else {
          declaration.anyNode = true;
        }
      } else if (attribute || type == XPath::targetElement) {
        declaration.names.emplace_back(attribute, std::u16string_view(name));
      } else {
        declaration.anyNode = true;
      }
    }
    declarations.push_back(std::move(declaration));
  }
  // The kinds of node some declaration may take: the others are passed by at once.
  unsigned int kinds = 0;
  for (const Declaration &declaration : declarations) {
    kinds |= declaration.anyNode ? ~0U : declaration.kinds;
    for (const auto &name : declaration.names) {
      kinds |= kindBit(name.first ? KestroNode::ATTRIBUTE_NODE : KestroNode::ELEMENT_NODE);
    }
  }
  const auto file = [&](KestroNode &candidate) {
    if ((kinds & kindBit(candidate.getNodeType())) != 0) {
      fileNode(candidate, declarations, executionContext);
    }
  };
  m_empty.setDocumentOrder();
  // Document order without recursion, so a deep tree cannot exhaust the stack.
  KestroNode *node = &startNode;
  while (node != nullptr) {
    file(*node);
    if ((kinds & kindBit(KestroNode::ATTRIBUTE_NODE)) != 0) {
      if (const KestroNamedNodeMap *attributes = node->getAttributes()) {
        const KestroNamedNodeMap::size_type count = attributes->getLength();
        for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
          file(*attributes->item(i));
        }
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

void KeyTable::fileNode(KestroNode &node, const std::vector<Declaration> &declarations,
                        XPathExecutionContext &executionContext) {
  for (const Declaration &declaration : declarations) {
    if (!declaration.mayMatch(node)) {
      continue;
    }
    const ElemKey *key = declaration.key;
    const PrefixResolver &resolver = *key;
    if (key->getMatchPattern()->getMatchScore(&node, resolver, executionContext) ==
        XPath::eMatchScoreNone) {
      continue;
    }
    ValueMap &values = *declaration.values;
    // The use expression sees the node as the whole context list: position() and
    // last() are 1 there, as for any single node being evaluated on its own.
    m_self.clear();
    m_self.addNode(&node);
    const XObjectPtr result =
        key->getUseExpression()->execute(&node, resolver, m_self, executionContext);
    if (result->getType() == XObject::eTypeNodeSet) {
      const NodeRefListBase &nodes = result->nodeset();
      for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
        m_text.clear();
        DOMServices::getNodeData(*nodes.item(i), executionContext, m_text);
        addValue(values, m_text.c_str(), m_text.length(), node);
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
