#include "kestro/serializer/NodeSetSerializer.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <utility>

namespace kestro {

namespace {

const KestroDOMChar s_cdataType[] = u"CDATA";

bool isXmlPrefixDeclaration(const KestroNode &attr) {
  return KestroDOMString::equals(attr.getNodeName(), DOMServices::s_XMLNamespacePrefix);
}

} // namespace

/// The attributes of the element being started as a SAX1 list over (name, value) pairs
/// of the source tree, which outlive the event. The names of undeclared prefixes met
/// while gathering inherited declarations are kept here too, so that an outer
/// declaration they hide is not added.
class NodeSetSerializer::Attributes : public tovra::AttributeList {
public:
  explicit Attributes(MemoryManager &manager) : m_items(manager), m_hidden(manager) {}

  void clear() {
    m_items.clear();
    m_hidden.clear();
  }
  void add(const KestroDOMString &name, const KestroDOMString &value) {
    m_items.emplace_back(&name, &value);
  }
  void hide(const KestroDOMString &name) { m_hidden.push_back(&name); }
  /// Whether the name is already given, or hidden by an inner undeclaration.
  bool isTaken(const KestroDOMString &name) const {
    if (find(name.c_str()) != nullptr)
      return true;
    for (const KestroDOMString *hidden : m_hidden)
      if (KestroDOMString::equals(*hidden, name))
        return true;
    return false;
  }

  tovra::XMLSize_t getLength() const override { return m_items.size(); }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].first->c_str() : nullptr;
  }
  const tovra::XMLCh *getType(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? s_cdataType : nullptr;
  }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].second->c_str() : nullptr;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *name) const override {
    return find(name) != nullptr ? s_cdataType : nullptr;
  }
  const tovra::XMLCh *getValue(const tovra::XMLCh *name) const override {
    const Item *item = find(name);
    return item != nullptr ? item->second->c_str() : nullptr;
  }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }

private:
  using Item = std::pair<const KestroDOMString *, const KestroDOMString *>;

  const Item *find(const tovra::XMLCh *name) const {
    for (const Item &item : m_items)
      if (KestroDOMString::equals(*item.first, name))
        return &item;
    return nullptr;
  }

  KestroVector<Item> m_items;
  KestroVector<const KestroDOMString *> m_hidden;
};

NodeSetSerializer::NodeSetSerializer(FormatterListener &listener, MemoryManager &manager)
    : m_listener(listener), m_attributes(std::make_unique<Attributes>(manager)) {}

NodeSetSerializer::~NodeSetSerializer() = default;

void NodeSetSerializer::copy(const KestroNode &node) {
  switch (node.getNodeType()) {
  case KestroNode::DOCUMENT_NODE:
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    for (const KestroNode *child = node.getFirstChild(); child != nullptr;
         child = child->getNextSibling())
      copySubtree(*child, false);
    break;
  case KestroNode::ATTRIBUTE_NODE:
    ++m_skipped;
    break;
  default:
    copySubtree(node, true);
    break;
  }
}

void NodeSetSerializer::copy(const NodeRefListBase &nodes) {
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i)
    if (const KestroNode *node = nodes.item(i))
      copy(*node);
}

// Iterative, so the depth of the document costs no stack.
void NodeSetSerializer::copySubtree(const KestroNode &top, bool withInheritedNamespaces) {
  const KestroNode *node = &top;
  while (node != nullptr) {
    if (start(*node, withInheritedNamespaces && node == &top)) {
      node = node->getFirstChild();
      continue;
    }
    for (;;) {
      end(*node);
      if (node == &top)
        return;
      if (const KestroNode *next = node->getNextSibling()) {
        node = next;
        break;
      }
      node = node->getParentNode();
    }
  }
}

// Sends the start of a node; true when its children are to be walked.
bool NodeSetSerializer::start(const KestroNode &node, bool addInheritedNamespaces) {
  switch (node.getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    startElement(node, addInheritedNamespaces);
    return node.getFirstChild() != nullptr;
  case KestroNode::TEXT_NODE:
  case KestroNode::CDATA_SECTION_NODE: {
    const KestroDOMString &text = node.getNodeValue();
    m_listener.characters(text.c_str(), text.length());
    return false;
  }
  case KestroNode::COMMENT_NODE:
    m_listener.comment(node.getNodeValue().c_str());
    return false;
  case KestroNode::PROCESSING_INSTRUCTION_NODE: {
    const auto &pi = static_cast<const KestroProcessingInstruction &>(node);
    m_listener.processingInstruction(pi.getTarget().c_str(), pi.getData().c_str());
    return false;
  }
  default:
    return node.getFirstChild() != nullptr; // entity references: their content
  }
}

void NodeSetSerializer::end(const KestroNode &node) {
  if (node.getNodeType() == KestroNode::ELEMENT_NODE)
    m_listener.endElement(node.getNodeName().c_str());
}

void NodeSetSerializer::startElement(const KestroNode &element, bool addInheritedNamespaces) {
  m_attributes->clear();
  if (const KestroNamedNodeMap *attrs = element.getAttributes()) {
    for (KestroNamedNodeMap::size_type i = 0; i < attrs->getLength(); ++i) {
      const KestroNode *attr = attrs->item(i);
      if (!isXmlPrefixDeclaration(*attr))
        m_attributes->add(attr->getNodeName(), attr->getNodeValue());
    }
  }
  if (addInheritedNamespaces)
    addNamespacesInScope(element);
  m_listener.startElement(element.getNodeName().c_str(), *m_attributes);
}

// Declarations made on ancestors and still in scope: the innermost one of each name
// counts. An inherited xmlns="" (or undeclared prefix) needs no declaration at the top
// of a copy, but it hides the outer declarations of that name.
void NodeSetSerializer::addNamespacesInScope(const KestroNode &element) {
  for (const KestroNode *ancestor = element.getParentNode();
       ancestor != nullptr && ancestor->getNodeType() == KestroNode::ELEMENT_NODE;
       ancestor = ancestor->getParentNode()) {
    const KestroNamedNodeMap *attrs = ancestor->getAttributes();
    for (KestroNamedNodeMap::size_type i = 0; attrs != nullptr && i < attrs->getLength(); ++i) {
      const KestroNode *attr = attrs->item(i);
      if (!DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(*attr)) ||
          isXmlPrefixDeclaration(*attr) || m_attributes->isTaken(attr->getNodeName()))
        continue;
      if (attr->getNodeValue().empty())
        m_attributes->hide(attr->getNodeName());
      else
        m_attributes->add(attr->getNodeName(), attr->getNodeValue());
    }
  }
}

} // namespace kestro
