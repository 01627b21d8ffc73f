/*
 * Builds, for one tree, hash indexes from key values to nodes, and answers lookups from them. The
 * constructor turns the declarations into cheap node filters, walks the tree once and hands each
 * candidate node to fileNode(), which runs the patterns and use expressions and adds the resulting
 * strings to the Index of the key's name. During the walk an Index only gathers (value, node)
 * pairs; finish() then groups them, and getNodeSetByKey() depends on that grouping. Lookups return
 * pointers into the Index's own array, so they hold only while the table lives.
 */
#include "kestro/engine/KeyTable.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/stylesheet/ElemKey.hpp"
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <cstdint>

namespace kestro {

namespace {

// Gives each node type its own bit, so a set of types fits one unsigned int and is tested with a
// single AND. This needs type values smaller than the width of that int.
constexpr unsigned int kindBit(KestroNode::NodeType type) { return 1U << type; }

// add() and getNodeSetByKey() must hash the same way, or filed values could not be found again.
// The products wrap modulo 2^64, which is well defined for unsigned arithmetic. An empty value
// skips the loop and still gets a usable hash, so the empty string can be filed and looked up like
// other text.
std::size_t hashOf(const KestroDOMChar *value, std::size_t length) {
  // FNV-1a over the code units, then mixed so that the low bits (which pick a slot)
  // depend on every unit.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<std::uint16_t>(value[i])) * 0x100000001b3ULL;
  }
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9ULL;
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash);
}

bool sameText(const std::u16string &stored, const KestroDOMString &text) {
  return std::u16string_view(stored) == std::u16string_view(text.c_str(), text.length());
}

} // namespace

// A cheap first test that may say yes too often: names are compared by local part alone, so an
// element of another namespace passes here and is turned down by getMatchScore() in fileNode().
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
  // A node that has no local name is compared by its node name instead.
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
    : m_self(executionContext.getMemoryManager()), m_text(executionContext.getMemoryManager()) {
  // The kinds of node each pattern can match, read from what its alternatives name the
  // way templates are filed; a pattern of any other shape is tried on every node.
  std::vector<Declaration> declarations;
  // Declarations that share a name (namespace and local part) share one Index, so their nodes come
  // out of a single lookup. The raw Index pointers stay good while m_indexes grows, because the
  // vector moves only the owning pointers.
  for (const ElemKey *key : keys) {
    const KestroQName &name = key->getNameQName();
    Index *index = nullptr;
    for (const auto &existing : m_indexes) {
      if (sameText(existing->uri, name.getNamespace()) &&
          sameText(existing->local, name.getLocalPart())) {
        index = existing.get();
        break;
      }
    }
    if (index == nullptr) {
      m_indexes.push_back(std::make_unique<Index>());
      index = m_indexes.back().get();
      index->uri.assign(name.getNamespace().c_str(), name.getNamespace().length());
      index->local.assign(name.getLocalPart().c_str(), name.getLocalPart().length());
    }
    Declaration declaration;
    declaration.key = key;
    declaration.index = index;
    XPath::TargetDataVectorType targets;
    key->getMatchPattern()->getTargetData(targets);
    for (const XPath::TargetData &target : targets) {
      const KestroDOMChar *name = target.getString();
      const XPath::eTargetType type = target.getTargetType();
      const bool attribute = type == XPath::targetAttribute;
      const auto is = [name](const KestroDOMChar *pseudo) {
        return std::u16string_view(name) == std::u16string_view(pseudo);
      };
      // The null test has to come first, since the later tests build a string view from the name,
      // which needs a real pointer.
      if (name == nullptr || type == XPath::targetAny || is(XPath::PSEUDONAME_NODE)) {
        declaration.anyNode = true;
      } else if (is(XPath::PSEUDONAME_ROOT)) {
        // The root of the tree can be a document or a fragment, so the root pattern takes both
        // kinds.
        declaration.kinds |=
            kindBit(KestroNode::DOCUMENT_NODE) | kindBit(KestroNode::DOCUMENT_FRAGMENT_NODE);
      } else if (is(XPath::PSEUDONAME_TEXT)) {
        // A text test on the attribute axis can select nothing, so it adds no bit; the comment and
        // processing-instruction cases below work alike.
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
    // One declaration that takes any node sets all bits, which turns this filter off for the whole
    // walk.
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
  // Document order without recursion, so a deep tree cannot exhaust the stack.
  KestroNode *node = &startNode;
  while (node != nullptr) {
    file(*node);
    // When no declaration can take an attribute, the attribute maps are not even asked for.
    if ((kinds & kindBit(KestroNode::ATTRIBUTE_NODE)) != 0) {
      if (const KestroNamedNodeMap *attributes = node->getAttributes()) {
        const KestroNamedNodeMap::size_type count = attributes->getLength();
        for (KestroNamedNodeMap::size_type i = 0; i < count; ++i) {
          file(*attributes->item(i));
        }
      }
    }
    // Goes to the first child, else to the next sibling, else climbs until an ancestor has one.
    // Climbing stops at startNode, so its own siblings are never visited; there next stays null
    // and the outer loop ends.
    KestroNode *next = node->getFirstChild();
    while (next == nullptr && node != &startNode) {
      next = node->getNextSibling();
      if (next == nullptr) {
        node = node->getParentNode();
      }
    }
    node = next;
  }
  for (const auto &index : m_indexes) {
    index->finish();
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
    Index &index = *declaration.index;
    // The use expression sees the node as the whole context list: position() and
    // last() are 1 there, as for any single node being evaluated on its own.
    m_self.clear();
    m_self.addNode(&node);
    const XObjectPtr result =
        key->getUseExpression()->execute(&node, resolver, m_self, executionContext);
    // A node-set files the node once per member, under that member's string value, and an empty
    // set files nothing. Any other result becomes one string, so the number 3 is filed under "3".
    if (result->getType() == XObject::eTypeNodeSet) {
      const NodeRefListBase &nodes = result->nodeset();
      for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
        const KestroNode &valueNode = *nodes.item(i);
        if (const KestroDOMString *stored = storedStringValue(valueNode, executionContext)) {
          index.add(stored->c_str(), stored->length(), node);
          continue;
        }
        // The buffer is shared by all values, so the previous text must go before the next is
        // gathered.
        m_text.clear();
        DOMServices::getNodeData(valueNode, executionContext, m_text);
        index.add(m_text.c_str(), m_text.length(), node);
      }
    } else {
      const KestroDOMString &text = result->str(executionContext);
      index.add(text.c_str(), text.length(), node);
    }
  }
}

const KestroDOMString *KeyTable::storedStringValue(const KestroNode &node,
                                                   XPathExecutionContext &executionContext) {
  const auto isText = [](KestroNode::NodeType type) {
    return type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE;
  };
  const KestroNode::NodeType type = node.getNodeType();
  if (type == KestroNode::ATTRIBUTE_NODE) {
    return &node.getNodeValue();
  }
  const KestroNode *text = &node;
  // An element qualifies only with exactly one child: with none, or with two or more, the result
  // is null and the caller gathers the value.
  if (type == KestroNode::ELEMENT_NODE) {
    text = node.getFirstChild();
    if (text == nullptr || text->getNextSibling() != nullptr) {
      return nullptr;
    }
  }
  // Text the stylesheet strips counts for nothing: gathering the value says so.
  if (!isText(text->getNodeType()) ||
      (executionContext.hasPreserveOrStripSpaceConditions() &&
       executionContext.shouldStripSourceNode(static_cast<const KestroText &>(*text)))) {
    return nullptr;
  }
  return &text->getNodeValue();
}

void KeyTable::Index::add(const KestroDOMChar *value, std::size_t length, KestroNode &node) {
  const std::size_t hash = hashOf(value, length);
  std::ptrdiff_t found = find(value, length, hash);
  if (found < 0) {
    // Keeps the slots at most half full, so a probe always meets an empty slot and ends. With 16
    // slots, the ninth value gives 18 > 16 and the table doubles to 32 first.
    if ((values.size() + 1) * 2 > slots.size()) {
      grow();
    }
    // The start offset is taken before the text is appended. Offsets, unlike pointers, survive a
    // reallocation of the buffer.
    values.push_back(Value{hash, text.size(), length});
    text.append(value, length);
    place(values.size() - 1);
    found = static_cast<std::ptrdiff_t>(values.size() - 1);
  }
  // Nodes arrive in document order, so a node given the same value twice is the last
  // one filed under it.
  Value &entry = values[static_cast<std::size_t>(found)];
  if (entry.last != &node) {
    entry.last = &node;
    ++entry.nodeCount;
    filed.emplace_back(static_cast<std::size_t>(found), &node);
  }
}

namespace {

// The index plus one keeps a used slot from being 0, the empty mark. For example, hash
// 0xABCD123400000005 with index 0 gives 0xABCD123400000001. Indexes must therefore fit in the low
// 32 bits.
std::uint64_t slotFor(std::size_t hash, std::size_t index) {
  return (static_cast<std::uint64_t>(hash) & 0xFFFFFFFF00000000ULL) | (index + 1);
}

} // namespace

std::ptrdiff_t KeyTable::Index::find(const KestroDOMChar *value, std::size_t length,
                                     std::size_t hash) const {
  if (slots.empty()) {
    return -1;
  }
  // The mask works as a modulo because the slot count is a power of two: it starts at 16 and only
  // doubles.
  const std::size_t mask = slots.size() - 1;
  const std::uint64_t high = static_cast<std::uint64_t>(hash) & 0xFFFFFFFF00000000ULL;
  const std::u16string_view wanted(value, length);
  for (std::size_t slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
    if ((slots[slot] & 0xFFFFFFFF00000000ULL) != high) {
      continue;
    }
    const std::size_t index = static_cast<std::size_t>(slots[slot] & 0xFFFFFFFFULL) - 1;
    const Value &entry = values[index];
    // The slot showed only the upper half of the hash; the full hash, then the text itself, settle
    // equality, so colliding values stay apart.
    if (entry.hash == hash &&
        std::u16string_view(text).substr(entry.textStart, entry.textLength) == wanted) {
      return static_cast<std::ptrdiff_t>(index);
    }
  }
  return -1;
}

// Checks neither for duplicates nor for room: the caller must know that the value is absent and a
// slot is free.
void KeyTable::Index::place(std::size_t index) {
  const std::size_t mask = slots.size() - 1;
  std::size_t slot = values[index].hash & mask;
  while (slots[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  slots[slot] = slotFor(values[index].hash, index);
}

void KeyTable::Index::grow() {
  // A new size changes the mask and with it the home slots, so the table is emptied and refilled
  // from the stored hashes, without rehashing text.
  slots.assign(slots.empty() ? 16 : slots.size() * 2, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    place(i);
  }
}

// A counting sort, to be run once after the last add(). Pairs (0,A), (1,B), (0,C) give counts 2
// and 1, hence starts 0 and 2, and nodes A, C, B. nodeCount is zeroed to serve as the write
// position and ends at its former count. A second run would find no pairs and empty the lists.
void KeyTable::Index::finish() {
  std::size_t start = 0;
  for (Value &entry : values) {
    entry.nodeStart = start;
    start += entry.nodeCount;
    entry.nodeCount = 0;
  }
  nodes.resize(filed.size());
  for (const auto &pair : filed) {
    Value &entry = values[pair.first];
    nodes[entry.nodeStart + entry.nodeCount++] = pair.second;
  }
  filed.clear();
  filed.shrink_to_fit();
}

bool KeyTable::getNodeSetByKey(const KestroQName &name, const KestroDOMString &value,
                               Nodes &found) const {
  found = Nodes();
  for (const auto &index : m_indexes) {
    if (!sameText(index->local, name.getLocalPart()) ||
        !sameText(index->uri, name.getNamespace())) {
      continue;
    }
    const std::ptrdiff_t at =
        index->find(value.c_str(), value.length(), hashOf(value.c_str(), value.length()));
    if (at >= 0) {
      const Index::Value &entry = index->values[static_cast<std::size_t>(at)];
      found.first = index->nodes.data() + entry.nodeStart;
      found.count = entry.nodeCount;
    }
    // Names are unique among the indexes, so the search ends here even if the value is absent;
    // true with a count of 0 then tells a missing value from an undeclared key.
    return true;
  }
  return false;
}

} // namespace kestro
