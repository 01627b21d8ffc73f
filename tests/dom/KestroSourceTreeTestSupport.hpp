// Shared helpers of the source-tree tests: parsing from memory and dumping trees.
#pragma once

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroText.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/framework/MemBufInputSource.hpp"

#include <string>

namespace kestro::testing {

inline const char *kindName(KestroNode::NodeType type) {
  switch (type) {
  case KestroNode::ELEMENT_NODE:
    return "elem";
  case KestroNode::ATTRIBUTE_NODE:
    return "attr";
  case KestroNode::TEXT_NODE:
    return "text";
  case KestroNode::COMMENT_NODE:
    return "comment";
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return "pi";
  case KestroNode::DOCUMENT_NODE:
    return "doc";
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    return "frag";
  default:
    return "other";
  }
}

inline std::string visible(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

/// One line per node in document order (attributes right after their element): kind,
/// name, {namespace}, p=prefix, l=local name (when it differs from the name), "value",
/// "ws" for ignorable white space, #index. Broken links show up as LINK! and indexes that
/// do not follow document order as ORDER!, so a wrong tree cannot match an expected dump.
class TreeDumper {
public:
  explicit TreeDumper(bool checkOrder = true) : m_checkOrder(checkOrder) {}

  std::string dump(const KestroNode &root) {
    m_out.clear();
    m_haveExpected = false;
    // The root's children are not indented: dumps of documents stay flat at the top.
    node(root, -1);
    return m_out;
  }

private:
  void line(const KestroNode &n, int depth) {
    m_out.append(depth > 0 ? static_cast<std::size_t>(depth) * 2 : 0, ' ');
    m_out += kindName(n.getNodeType());
    m_out += ' ';
    m_out += narrow(n.getNodeName());
    if (!n.getNamespaceURI().empty()) {
      m_out += " {" + narrow(n.getNamespaceURI()) + "}";
    }
    if (!n.getPrefix().empty()) {
      m_out += " p=" + narrow(n.getPrefix());
    }
    if (!n.getLocalName().empty() && n.getLocalName() != n.getNodeName()) {
      m_out += " l=" + narrow(n.getLocalName());
    }
    if (!n.getNodeValue().empty()) {
      m_out += " \"" + visible(narrow(n.getNodeValue())) + "\"";
    }
    if (n.getNodeType() == KestroNode::TEXT_NODE &&
        static_cast<const KestroText &>(n).isWhitespace()) {
      m_out += " ws";
    }
    if (n.isIndexed()) {
      m_out += " #" + std::to_string(n.getIndex());
      if (!m_haveExpected) {
        // An unindexed root (a fragment) is followed by whatever index its first node has.
        m_expected = n.getIndex();
        m_haveExpected = true;
      }
      if (m_checkOrder && n.getIndex() != m_expected) {
        m_out += " ORDER!";
      }
      m_expected = n.getIndex() + 1;
    }
    m_out += '\n';
  }

  void node(const KestroNode &n, int depth) {
    line(n, depth);
    if (const KestroNamedNodeMap *attrs = n.getAttributes()) {
      for (KestroNamedNodeMap::size_type i = 0; i < attrs->getLength(); ++i) {
        const KestroNode *attr = attrs->item(i);
        if (attr->getNodeType() != KestroNode::ATTRIBUTE_NODE ||
            static_cast<const KestroAttr *>(attr)->getOwnerElement() != &n ||
            attr->getParentNode() != nullptr) {
          m_out += "LINK!\n";
        }
        line(*attr, depth + 1);
      }
    }
    const KestroNode *previous = nullptr;
    for (const KestroNode *child = n.getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      if (child->getParentNode() != &n || child->getPreviousSibling() != previous) {
        m_out += "LINK!\n";
      }
      node(*child, depth + 1);
      previous = child;
    }
    if (n.getLastChild() != previous) {
      m_out += "LINK!\n";
    }
  }

  bool m_checkOrder;
  std::string m_out;
  KestroNode::IndexType m_expected = 0;
  bool m_haveExpected = false;
};

/// An input source over a string literal (kept alive by the caller).
inline tovra::MemBufInputSource memorySource(const std::string &text, const char *id = "mem") {
  return tovra::MemBufInputSource(reinterpret_cast<const tovra::XMLByte *>(text.data()),
                                  text.size(), id);
}

/// The bytes must outlive the source: a temporary would be gone before the parse reads it.
tovra::MemBufInputSource memorySource(std::string &&text, const char *id = "mem") = delete;

} // namespace kestro::testing
