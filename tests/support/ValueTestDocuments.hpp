// Parsed source documents for tests of values and node lists.
#pragma once

#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "tovra/framework/MemBufInputSource.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kestro::testing {

/// Parses documents from memory into indexed source trees, kept until destruction.
class ValueTestDocuments {
public:
  ValueTestDocuments() : m_init(KestroMemMgrs::getDefault()) {}

  KestroDocument *parse(const std::string &xml) {
    tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(xml.data()),
                                    xml.size(), "mem");
    return m_liaison.parseXMLStream(source, KestroDOMString(u"mem"));
  }

private:
  KestroSourceTreeInit m_init;
  KestroSourceTreeParserLiaison m_liaison;
};

/// The child of `node` at `index` (from 0), or null.
inline KestroNode *child(KestroNode *node, int index) {
  KestroNode *c = node->getFirstChild();
  while (index-- > 0 && c != nullptr)
    c = c->getNextSibling();
  return c;
}

/// Every node under and including `root` in document order, attributes right after
/// their element; namespace declarations (xmlns attributes) are left out.
inline std::vector<KestroNode *> nodesInOrder(KestroNode *root) {
  std::vector<KestroNode *> out;
  std::vector<KestroNode *> stack{root};
  while (!stack.empty()) {
    KestroNode *node = stack.back();
    stack.pop_back();
    out.push_back(node);
    if (const KestroNamedNodeMap *attributes = node->getAttributes()) {
      for (KestroNamedNodeMap::size_type i = 0; i < attributes->getLength(); ++i) {
        KestroNode *attribute = attributes->item(i);
        const KestroDOMString &name = attribute->getNodeName();
        const bool isDeclaration =
            name == KestroDOMString(u"xmlns") ||
            (name.length() > 6 && KestroDOMString::equals(name.c_str(), 6, u"xmlns:", 6));
        if (!isDeclaration) {
          out.push_back(attribute);
        }
      }
    }
    std::vector<KestroNode *> children;
    for (KestroNode *child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      children.push_back(child);
    }
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return out;
}

/// The first element called `name` under `root`, or null.
inline KestroNode *findElement(KestroNode *root, const std::u16string &name) {
  for (KestroNode *node : nodesInOrder(root)) {
    if (node->getNodeType() == KestroNode::ELEMENT_NODE &&
        node->getNodeName() == KestroDOMString(name.c_str())) {
      return node;
    }
  }
  return nullptr;
}

} // namespace kestro::testing
