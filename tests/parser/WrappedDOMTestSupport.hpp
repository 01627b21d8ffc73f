// Shared helpers of the wrapped-DOM tests: parsing from memory, dumping wrapped trees.
#pragma once

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroDocumentType.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroText.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/util/MemoryManager.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <cstddef>
#include <new>
#include <set>
#include <string>

namespace kestro::testing {

inline KestroDocument *parseText(TovraParserLiaison &liaison, const std::string &text,
                                 const char *id = "memory.xml") {
  tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(text.data()),
                                  text.size(), id);
  return liaison.parseXMLStream(source, KestroDOMString());
}

inline const char *kindName(KestroNode::NodeType type) {
  switch (type) {
  case KestroNode::ELEMENT_NODE:
    return "elem";
  case KestroNode::ATTRIBUTE_NODE:
    return "attr";
  case KestroNode::TEXT_NODE:
    return "text";
  case KestroNode::CDATA_SECTION_NODE:
    return "cdata";
  case KestroNode::ENTITY_REFERENCE_NODE:
    return "eref";
  case KestroNode::ENTITY_NODE:
    return "entity";
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    return "pi";
  case KestroNode::COMMENT_NODE:
    return "comment";
  case KestroNode::DOCUMENT_NODE:
    return "doc";
  case KestroNode::DOCUMENT_TYPE_NODE:
    return "doctype";
  case KestroNode::DOCUMENT_FRAGMENT_NODE:
    return "frag";
  case KestroNode::NOTATION_NODE:
    return "notation";
  default:
    return "?";
  }
}

inline std::string visible(const std::string &s) {
  std::string out;
  for (char c : s) {
    out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
  }
  return out;
}

/// One line per node, in document order as the wrapper numbers it: the node, then an
/// element's attributes or a document type's entities and notations, then the children.
/// Each line: kind, name, {namespace}, p=prefix, l=local name, "value", "ws" for text that
/// isWhitespace, #index (left out with indexes off). Links that do not agree (a child whose
/// parent is not the node it was reached from, siblings that do not point back, an
/// attribute whose owner is not its element) add LINK!; indexes that do not grow in dump
/// order add ORDER!. So a wrong tree cannot match an expected dump.
class WrappedTreeDumper {
public:
  explicit WrappedTreeDumper(bool withIndexes = true) : m_withIndexes(withIndexes) {}

  std::string dump(const KestroNode &root) {
    m_out.clear();
    m_lastIndex = 0;
    node(root, nullptr, 0);
    return m_out;
  }

private:
  void line(const KestroNode &n, int depth, bool linkOk) {
    m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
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
    const auto type = n.getNodeType();
    if ((type == KestroNode::TEXT_NODE || type == KestroNode::CDATA_SECTION_NODE) &&
        static_cast<const KestroText &>(n).isWhitespace()) {
      m_out += " ws";
    }
    if (m_withIndexes) {
      m_out += " #" + std::to_string(n.getIndex());
      if (n.isIndexed() && n.getIndex() <= m_lastIndex) {
        m_out += " ORDER!";
      }
      m_lastIndex = n.getIndex();
    }
    if (!linkOk) {
      m_out += " LINK!";
    }
    m_out += '\n';
  }

  void members(const KestroNamedNodeMap *map, const KestroNode *owner, int depth) {
    if (map == nullptr) {
      return;
    }
    for (KestroNamedNodeMap::size_type i = 0; i < map->getLength(); ++i) {
      const KestroNode *member = map->item(i);
      bool ok = member != nullptr;
      if (ok && member->getNodeType() == KestroNode::ATTRIBUTE_NODE) {
        const auto *attr = static_cast<const KestroAttr *>(member);
        ok = attr->getOwnerElement() == owner && attr->getParentNode() == nullptr &&
             attr->getNextSibling() == nullptr && attr->getPreviousSibling() == nullptr &&
             map->getNamedItem(attr->getNodeName()) == attr;
      }
      if (member != nullptr) {
        line(*member, depth, ok);
      }
    }
  }

  void node(const KestroNode &n, const KestroNode *expectedParent, int depth) {
    const bool parentOk = n.getNodeType() == KestroNode::DOCUMENT_NODE
                              ? n.getParentNode() == nullptr
                              : n.getParentNode() == expectedParent;
    line(n, depth, parentOk);
    if (n.getNodeType() == KestroNode::ELEMENT_NODE) {
      members(n.getAttributes(), &n, depth + 1);
    }
    if (n.getNodeType() == KestroNode::DOCUMENT_TYPE_NODE) {
      const auto &doctype = static_cast<const KestroDocumentType &>(n);
      members(doctype.getEntities(), nullptr, depth + 1);
      members(doctype.getNotations(), nullptr, depth + 1);
    }
    const KestroNode *previous = nullptr;
    for (const KestroNode *child = n.getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
      if (child->getPreviousSibling() != previous) {
        m_out += "LINK! previous sibling\n";
      }
      node(*child, &n, n.getNodeType() == KestroNode::DOCUMENT_NODE ? depth : depth + 1);
      previous = child;
    }
    if (n.getLastChild() != previous) {
      m_out += "LINK! last child\n";
    }
  }

  bool m_withIndexes;
  KestroNode::IndexType m_lastIndex = 0;
  std::string m_out;
};

/// Counts live blocks; after failAfter(n), fails every allocation past the next n.
/// Without failAfter it never fails.
class FailingManager : public tovra::MemoryManager {
public:
  tovra::MemoryManager *getExceptionMemoryManager() override { return this; }
  void *allocate(tovra::XMLSize_t size) override {
    if (m_remaining == 0) {
      throw tovra::OutOfMemoryException();
    }
    --m_remaining;
    void *const p = ::operator new(size);
    m_live.insert(p);
    return p;
  }
  void deallocate(void *p) override {
    if (p != nullptr) {
      m_live.erase(p);
      ::operator delete(p);
    }
  }
  void failAfter(long count) { m_remaining = count; }
  std::size_t live() const { return m_live.size(); }

private:
  long m_remaining = -1;
  std::set<void *> m_live;
};

} // namespace kestro::testing
