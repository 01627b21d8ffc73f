// Writes a list of nodes through one of the library's serializers, the way copying them
// into a result document with that output method would write them.
#pragma once

#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/FormatterToText.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/serializer/KestroTranscodingServices.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kestro::cli {

enum class OutputMethod { XML, HTML, Text };

struct SerializeOptions {
  OutputMethod method = OutputMethod::XML;
  /// Empty: the method's default (UTF-8).
  std::u16string encoding;
  bool indent = false;
};

/// A SAX1 attribute list over (name, value) pairs that stay alive during one event.
class PairAttributeList : public tovra::AttributeList {
public:
  void clear() { m_items.clear(); }
  void add(const KestroDOMString &name, const KestroDOMString &value) {
    m_items.emplace_back(&name, &value);
  }
  bool hasName(const KestroDOMString &name) const {
    for (const auto &item : m_items)
      if (KestroDOMString::equals(*item.first, name))
        return true;
    return false;
  }

  tovra::XMLSize_t getLength() const override { return m_items.size(); }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].first->c_str() : nullptr;
  }
  const tovra::XMLCh *getType(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? u"CDATA" : nullptr;
  }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].second->c_str() : nullptr;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *name) const override {
    return find(name) != nullptr ? u"CDATA" : nullptr;
  }
  const tovra::XMLCh *getValue(const tovra::XMLCh *name) const override {
    const auto *item = find(name);
    return item != nullptr ? item->second->c_str() : nullptr;
  }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }

private:
  const std::pair<const KestroDOMString *, const KestroDOMString *> *
  find(const tovra::XMLCh *name) const {
    for (const auto &item : m_items)
      if (KestroDOMString::equals(*item.first, name))
        return &item;
    return nullptr;
  }

  std::vector<std::pair<const KestroDOMString *, const KestroDOMString *>> m_items;
};

/// Sends nodes to a result-event listener with copy-of semantics: a document contributes
/// its children, an element its whole subtree together with the namespaces in scope at
/// it, text, comments and processing instructions themselves. Attribute and namespace
/// nodes cannot stand at the top of a result document; they are skipped and counted.
class NodeSetCopier {
public:
  explicit NodeSetCopier(FormatterListener &listener) : m_listener(listener) {}

  void copy(const KestroNode &node) {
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

  /// Attribute and namespace nodes left out so far.
  unsigned skipped() const { return m_skipped; }

private:
  static bool isXmlPrefixDeclaration(const KestroNode &attr) {
    return KestroDOMString::equals(attr.getNodeName(), DOMServices::s_XMLNamespacePrefix);
  }

  /// Iterative, so the depth of the document costs no stack.
  void copySubtree(const KestroNode &top, bool withInheritedNamespaces) {
    const KestroNode *node = &top;
    while (node != nullptr) {
      const bool hasChildren = start(*node, withInheritedNamespaces && node == &top);
      if (hasChildren) {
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

  /// Sends the start of a node; true when its children are to be walked.
  bool start(const KestroNode &node, bool addInheritedNamespaces) {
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

  void end(const KestroNode &node) {
    if (node.getNodeType() == KestroNode::ELEMENT_NODE)
      m_listener.endElement(node.getNodeName().c_str());
  }

  void startElement(const KestroNode &element, bool addInheritedNamespaces) {
    m_attributes.clear();
    if (const KestroNamedNodeMap *attrs = element.getAttributes()) {
      for (KestroNamedNodeMap::size_type i = 0; i < attrs->getLength(); ++i) {
        const KestroNode *attr = attrs->item(i);
        if (!isXmlPrefixDeclaration(*attr))
          m_attributes.add(attr->getNodeName(), attr->getNodeValue());
      }
    }
    if (addInheritedNamespaces)
      addNamespacesInScope(element);
    m_listener.startElement(element.getNodeName().c_str(), m_attributes);
  }

  /// Declarations made on ancestors and still in scope: the innermost one of each name
  /// counts. An inherited xmlns="" needs no declaration at the top of a result.
  void addNamespacesInScope(const KestroNode &element) {
    for (const KestroNode *ancestor = element.getParentNode();
         ancestor != nullptr && ancestor->getNodeType() == KestroNode::ELEMENT_NODE;
         ancestor = ancestor->getParentNode()) {
      const KestroNamedNodeMap *attrs = ancestor->getAttributes();
      for (KestroNamedNodeMap::size_type i = 0; attrs != nullptr && i < attrs->getLength(); ++i) {
        const KestroNode *attr = attrs->item(i);
        if (!DOMServices::isNamespaceDeclaration(static_cast<const KestroAttr &>(*attr)) ||
            isXmlPrefixDeclaration(*attr) || m_attributes.hasName(attr->getNodeName()))
          continue;
        if (isShadowed(attr->getNodeName()))
          continue;
        if (attr->getNodeValue().empty()) {
          m_shadowed.push_back(&attr->getNodeName()); // undeclared here: nothing to add
          continue;
        }
        m_attributes.add(attr->getNodeName(), attr->getNodeValue());
      }
    }
    m_shadowed.clear();
  }

  bool isShadowed(const KestroDOMString &name) const {
    for (const KestroDOMString *shadowed : m_shadowed)
      if (KestroDOMString::equals(*shadowed, name))
        return true;
    return false;
  }

  FormatterListener &m_listener;
  PairAttributeList m_attributes;
  std::vector<const KestroDOMString *> m_shadowed;
  unsigned m_skipped = 0;
};

/// Runs `produce(listener, copier)` between the start and the end of one result document
/// written with the chosen method to `out`. Throws the library's exceptions (an
/// unsupported encoding, a character an encoding cannot write where no reference is
/// allowed, a failed write). Returns the number of attribute and namespace nodes skipped.
template <class Produce>
unsigned serializeResult(const SerializeOptions &options, std::ostream &out, MemoryManager &manager,
                         Produce &&produce) {
  KestroStdOutputStream stream(out, manager);
  KestroOutputStreamPrintWriter writer(stream);
  const KestroDOMString encoding(options.encoding.empty() ? u"UTF-8" : options.encoding.c_str(),
                                 manager);
  const KestroDOMString none(manager);

  // An encoding the output cannot use is an error here, not a quiet fallback to UTF-8.
  // (The serializers set the stream's encoding themselves; setting it twice would write
  // a byte order mark twice.)
  if (!KestroTranscodingServices::encodingIsUTF16(encoding)) {
    KestroTranscodingServices::eCode code = KestroTranscodingServices::OK;
    KestroOutputTranscoder *probe =
        KestroTranscodingServices::makeNewTranscoder(manager, encoding, code, 1024);
    KestroTranscodingServices::destroyTranscoder(probe);
    if (code != KestroTranscodingServices::OK || probe == nullptr)
      throw KestroOutputStream::UnsupportedEncodingException(encoding, manager);
  }

  std::unique_ptr<FormatterListener> listener;
  switch (options.method) {
  case OutputMethod::XML:
    listener.reset(KestroXMLSerializerFactory::create(
        manager, writer, KestroDOMString(u"1.0", manager), options.indent, 0, encoding, none, none,
        none, true, none));
    break;
  case OutputMethod::HTML:
    listener.reset(FormatterToHTML::create(manager, writer, encoding, none, none, none,
                                           options.indent, 0, true, false));
    break;
  case OutputMethod::Text:
    listener.reset(FormatterToText::create(manager, writer, encoding));
    break;
  }

  NodeSetCopier copier(*listener);
  listener->startDocument();
  produce(*listener, copier);
  listener->endDocument();
  writer.flush();
  return copier.skipped();
}

/// Serializes `nodes`, in the order given, as one result document.
inline unsigned serializeNodes(const NodeRefListBase &nodes, const SerializeOptions &options,
                               std::ostream &out, MemoryManager &manager) {
  return serializeResult(options, out, manager,
                         [&nodes](FormatterListener &, NodeSetCopier &copier) {
                           for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i)
                             copier.copy(*nodes.item(i));
                         });
}

/// Serializes a value that is not a node-set: its string form becomes the result's text.
inline void serializeText(const KestroDOMString &text, const SerializeOptions &options,
                          std::ostream &out, MemoryManager &manager) {
  serializeResult(options, out, manager, [&text](FormatterListener &listener, NodeSetCopier &) {
    if (!text.empty())
      listener.characters(text.c_str(), text.length());
  });
}

} // namespace kestro::cli
