// A minimal node model for tests: nodes carry no order indexes, so every order
// question about them is answered by walking the tree.
#pragma once

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroComment.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNodeListDummy.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/dom/KestroText.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestro::testing {

class Tree;

// The parent, sibling and child links are raw pointers to nodes that the Tree owns, so no node may
// be used once its Tree is gone.
template <class Interface> class TestNode : public Interface {
public:
  TestNode(Tree &tree, KestroNode::NodeType type, std::u16string name, std::u16string value)
      : m_tree(tree), m_type(type), m_name(name.c_str()), m_value(value.c_str()),
        m_localName(localPart(name).c_str()) {}

  const KestroDOMString &getNodeName() const override { return m_name; }
  const KestroDOMString &getNodeValue() const override { return m_value; }
  KestroNode::NodeType getNodeType() const override { return m_type; }
  KestroNode *getParentNode() const override { return m_parent; }
  // Does not expose m_children; a walk over the children has to use getFirstChild and
  // getNextSibling.
  const KestroNodeList *getChildNodes() const override { return &m_noList; }
  KestroNode *getFirstChild() const override {
    return m_children.empty() ? nullptr : m_children.front();
  }
  KestroNode *getLastChild() const override {
    return m_children.empty() ? nullptr : m_children.back();
  }
  KestroNode *getPreviousSibling() const override { return m_previous; }
  KestroNode *getNextSibling() const override { return m_next; }
  const KestroNamedNodeMap *getAttributes() const override;
  KestroDocument *getOwnerDocument() const override;
  const KestroDOMString &getNamespaceURI() const override { return m_namespace; }
  const KestroDOMString &getPrefix() const override { return m_empty; }
  const KestroDOMString &getLocalName() const override { return m_localName; }
  // With false here, the constant 0 from getIndex carries no order and must not be compared.
  bool isIndexed() const override { return false; }
  KestroNode::IndexType getIndex() const override { return 0; }

  KestroNode *m_parent = nullptr;
  KestroNode *m_previous = nullptr;
  KestroNode *m_next = nullptr;
  std::vector<KestroNode *> m_children;
  // Tree never fills this in, not even for a prefixed name; a test that needs a namespace assigns
  // it after making the node.
  KestroDOMString m_namespace;

protected:
  // Cuts after the first colon: "p:item" gives "item", while a name without one, such as "#text",
  // comes back whole.
  static std::u16string localPart(const std::u16string &name) {
    auto colon = name.find(u':');
    return colon == std::u16string::npos ? name : name.substr(colon + 1);
  }

  Tree &m_tree;
  KestroNode::NodeType m_type;
  KestroDOMString m_name, m_value, m_localName, m_empty;
  KestroNodeListDummy m_noList;
};

class TestAttr;

// Attributes are reached by position only, in the order they were added; both lookups by name
// answer null even for an attribute that is present.
class AttrMap : public KestroNamedNodeMap {
public:
  std::vector<KestroNode *> items;
  KestroNode *item(size_type i) const override { return i < items.size() ? items[i] : nullptr; }
  KestroNode *getNamedItem(const KestroDOMString &) const override { return nullptr; }
  size_type getLength() const override { return static_cast<size_type>(items.size()); }
  KestroNode *getNamedItemNS(const KestroDOMString &, const KestroDOMString &) const override {
    return nullptr;
  }
};

class TestElement : public TestNode<KestroElement> {
public:
  using TestNode::TestNode;
  const KestroDOMString &getTagName() const override { return m_name; }
  AttrMap m_attributes;
};

// The way up from an attribute is getOwnerElement: Tree::attr sets m_owner and leaves m_parent
// null.
class TestAttr : public TestNode<KestroAttr> {
public:
  using TestNode::TestNode;
  const KestroDOMString &getName() const override { return m_name; }
  const KestroDOMString &getValue() const override { return m_value; }
  KestroElement *getOwnerElement() const override { return m_owner; }
  bool getSpecified() const override { return true; }
  TestElement *m_owner = nullptr;
};

class TestText : public TestNode<KestroText> {
public:
  using TestNode::TestNode;
  const KestroDOMString &getData() const override { return m_value; }
  // Constant, whatever the data holds.
  bool isWhitespace() const override { return false; }
};

class TestComment : public TestNode<KestroComment> {
public:
  using TestNode::TestNode;
  const KestroDOMString &getData() const override { return m_value; }
};

class TestPI : public TestNode<KestroProcessingInstruction> {
public:
  using TestNode::TestNode;
  const KestroDOMString &getTarget() const override { return m_name; }
  const KestroDOMString &getData() const override { return m_value; }
};

class TestFragment : public TestNode<KestroDocumentFragment> {
public:
  using TestNode::TestNode;
};

class TestDocument : public TestNode<KestroDocument> {
public:
  using TestNode::TestNode;
  KestroElement *getDocumentElement() const override {
    for (KestroNode *n : m_children)
      if (n->getNodeType() == KestroNode::ELEMENT_NODE)
        return static_cast<KestroElement *>(n);
    return nullptr;
  }
  KestroElement *getElementById(const KestroDOMString &) const override { return nullptr; }
  std::uint64_t getDocumentNumber() const override { return 1; }
};

/// Owns the nodes of one test document and builds it.
class Tree {
public:
  Tree() { document = make<TestDocument>(KestroNode::DOCUMENT_NODE, u"#document", u""); }

  // Hands ownership to m_nodes but does not link the node into the tree; add or attr does that.
  // The raw pointer is taken before the move empties `node`, and it stays valid as m_nodes grows,
  // since only the owning pointers are relocated.
  template <class T, class... Args> T *make(Args &&...args) {
    auto node = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T *raw = node.get();
    m_nodes.push_back(std::move(node));
    return raw;
  }

  // Appends `child` as the last child. After adding a and then b, a's next is b, b's previous is
  // a, and b's next stays null until another child follows. The child is not detached from an
  // earlier parent, so add each node once.
  template <class Parent, class Child> Child *add(Parent *parent, Child *child) {
    child->m_parent = parent;
    if (!parent->m_children.empty()) {
      child->m_previous = parent->m_children.back();
      m_setNext[parent->m_children.back()](child);
    }
    parent->m_children.push_back(child);
    // m_children holds plain KestroNode pointers, which have no m_next to assign. This closure
    // keeps the child's concrete type, so that the next add can set the link on it.
    m_setNext[child] = [child](KestroNode *next) { child->m_next = next; };
    return child;
  }

  // add needs the concrete parent type to reach m_children, so the node type picks the cast.
  // Whatever is neither a document nor a fragment is taken for an element, so no other kind may be
  // passed as parent.
  TestElement *element(KestroNode *parent, std::u16string name) {
    auto *e = make<TestElement>(KestroNode::ELEMENT_NODE, name, u"");
    if (parent->getNodeType() == KestroNode::DOCUMENT_NODE)
      return add(static_cast<TestDocument *>(parent), e);
    if (parent->getNodeType() == KestroNode::DOCUMENT_FRAGMENT_NODE)
      return add(static_cast<TestFragment *>(parent), e);
    return add(static_cast<TestElement *>(parent), e);
  }
  // `type` lets the same class stand for another kind of text node, such as a CDATA section; the
  // node name is "#text" either way.
  TestText *text(TestNode<KestroElement> *parent, std::u16string data,
                 KestroNode::NodeType type = KestroNode::TEXT_NODE) {
    return add(parent, make<TestText>(type, u"#text", data));
  }
  // The attribute goes into the owner's map and not among its children, so it has no siblings. A
  // repeated name adds a second entry instead of replacing the first.
  TestAttr *attr(TestElement *owner, std::u16string name, std::u16string value) {
    auto *a = make<TestAttr>(KestroNode::ATTRIBUTE_NODE, name, value);
    a->m_owner = owner;
    owner->m_attributes.items.push_back(a);
    return a;
  }

  TestDocument *document;

private:
  std::vector<std::unique_ptr<KestroNode>> m_nodes;
  std::map<const KestroNode *, std::function<void(KestroNode *)>> m_setNext;
};

// Defined down here because TestElement must be complete. The body is compiled for each interface,
// and most of those node classes are unrelated to TestElement, so the cast goes through their
// common base KestroNode; the type check above it makes sure that the object is an element.
template <class I> const KestroNamedNodeMap *TestNode<I>::getAttributes() const {
  if (m_type != KestroNode::ELEMENT_NODE)
    return nullptr;
  return &static_cast<const TestElement *>(static_cast<const KestroNode *>(this))->m_attributes;
}

// Nodes that were made but not yet added also answer with the Tree's document; only the document
// itself has no owner.
template <class I> KestroDocument *TestNode<I>::getOwnerDocument() const {
  return m_type == KestroNode::DOCUMENT_NODE ? nullptr : m_tree.document;
}

} // namespace kestro::testing
