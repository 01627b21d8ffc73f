/*
 * Turns a node tree into listener events. startNode switches on the node type and sends the
 * matching call, and endNode adds a closing event for documents and elements, the two kinds that
 * can enclose others here. An element's attributes reach the listener through a small adapter that
 * reads the node's map on demand instead of copying it. The hooks return false for every node,
 * null included.
 */
#include "kestro/serializer/FormatterTreeWalker.hpp"

#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tovra/sax/AttributeList.hpp"

namespace kestro {

namespace {

const KestroDOMChar s_cdataType[] = u"CDATA";

// The element's attribute map seen as a SAX1 list, valid while the element is being
// started. Namespace declarations are attributes of the map and pass as such.
class AttributeMapList : public tovra::AttributeList {
public:
  // Borrows the map and accepts null, which then reads as an empty list.
  explicit AttributeMapList(const KestroNamedNodeMap *attributes) : m_attributes(attributes) {}

  tovra::XMLSize_t getLength() const override {
    // Zero for a null map also keeps the lookup loops from running, so they can dereference at(i)
    // without a check.
    return m_attributes == nullptr ? 0 : m_attributes->getLength();
  }

  const tovra::XMLCh *getName(tovra::XMLSize_t index) const override {
    const KestroNode *const attribute = at(index);
    return attribute == nullptr ? nullptr : attribute->getNodeName().c_str();
  }

  const tovra::XMLCh *getType(tovra::XMLSize_t index) const override {
    // The map's entries carry no declared type here, so each existing attribute reports CDATA and
    // null means there is no such index.
    return at(index) == nullptr ? nullptr : s_cdataType;
  }

  const tovra::XMLCh *getValue(tovra::XMLSize_t index) const override {
    const KestroNode *const attribute = at(index);
    return attribute == nullptr ? nullptr : attribute->getNodeValue().c_str();
  }

  const tovra::XMLCh *getType(const tovra::XMLCh *name) const override {
    return find(name) == nullptr ? nullptr : s_cdataType;
  }

  const tovra::XMLCh *getValue(const tovra::XMLCh *name) const override {
    const KestroNode *const attribute = find(name);
    return attribute == nullptr ? nullptr : attribute->getNodeValue().c_str();
  }

  // Compares a narrow name with the UTF-16 attribute names unit by unit, without building a
  // converted string.
  const tovra::XMLCh *getValue(const char *name) const override {
    if (name == nullptr) {
      return nullptr;
    }
    const tovra::XMLSize_t length = getLength();
    for (tovra::XMLSize_t i = 0; i < length; ++i) {
      const KestroDOMString &attributeName = at(i)->getNodeName();
      KestroDOMString::size_type j = 0;
      for (; name[j] != 0 && j < attributeName.length(); ++j) {
        // The cast stops sign extension: where char is signed, byte 0xE9 would compare as -23 and
        // never equal the unit 0x00E9.
        if (attributeName[j] != static_cast<unsigned char>(name[j])) {
          break;
        }
      }
      // Both names must end together. Searching "id" against "idref" stops at j = 2 with the
      // argument used up, but the length is 5, so the prefix is not taken as a match.
      if (name[j] == 0 && j == attributeName.length()) {
        return at(i)->getNodeValue().c_str();
      }
    }
    return nullptr;
  }

private:
  // The range check precedes the cast to the map's own size type, so an index too large for that
  // type is refused rather than narrowed to a valid one.
  const KestroNode *at(tovra::XMLSize_t index) const {
    if (m_attributes == nullptr || index >= m_attributes->getLength()) {
      return nullptr;
    }
    return m_attributes->item(static_cast<KestroNamedNodeMap::size_type>(index));
  }

  // Linear search that returns the first attribute whose whole name is equal, or null for a null
  // or unknown name.
  const KestroNode *find(const tovra::XMLCh *name) const {
    if (name == nullptr) {
      return nullptr;
    }
    const tovra::XMLSize_t length = getLength();
    for (tovra::XMLSize_t i = 0; i < length; ++i) {
      if (KestroDOMString::equals(at(i)->getNodeName(), name)) {
        return at(i);
      }
    }
    return nullptr;
  }

  const KestroNamedNodeMap *const m_attributes;
};

} // namespace

FormatterTreeWalker::FormatterTreeWalker(FormatterListener &listener, MemoryManager &manager)
    : m_formatterListener(listener), m_memoryManager(manager) {}

FormatterTreeWalker::~FormatterTreeWalker() = default;

bool FormatterTreeWalker::startNode(KestroNode *node) {
  // The cast selects the const overload; without it this call would resolve to itself and recurse
  // forever.
  return startNode(static_cast<const KestroNode *>(node));
}

bool FormatterTreeWalker::endNode(KestroNode *node) {
  return endNode(static_cast<const KestroNode *>(node));
}

bool FormatterTreeWalker::startNode(const KestroNode *node) {
  if (node == nullptr) {
    return false;
  }
  switch (node->getNodeType()) {
  case KestroNode::DOCUMENT_NODE:
    m_formatterListener.startDocument();
    break;
  case KestroNode::ELEMENT_NODE: {
    // Lives on the stack until the end of this case, so a listener must not keep the reference
    // after startElement returns.
    AttributeMapList attributes(node->getAttributes());
    m_formatterListener.startElement(node->getNodeName().c_str(), attributes);
    break;
  }
  case KestroNode::TEXT_NODE: {
    const KestroDOMString &data = node->getNodeValue();
    // The length travels with the text, so the listener need not search for a terminator.
    m_formatterListener.characters(data.c_str(), data.length());
    break;
  }
  case KestroNode::CDATA_SECTION_NODE: {
    const KestroDOMString &data = node->getNodeValue();
    m_formatterListener.cdata(data.c_str(), data.length());
    break;
  }
  case KestroNode::ENTITY_REFERENCE_NODE:
    m_formatterListener.entityReference(node->getNodeName().c_str());
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    // The library's own marker is passed by identity so that the listener can tell it
    // from an instruction that merely has the same text.
    if (KestroSourceTreeDocument::isRawTextMarker(*node)) {
      m_formatterListener.processingInstruction(FormatterListener::s_piTarget,
                                                FormatterListener::s_piData);
    } else {
      m_formatterListener.processingInstruction(node->getNodeName().c_str(),
                                                node->getNodeValue().c_str());
    }
    break;
  case KestroNode::COMMENT_NODE:
    m_formatterListener.comment(node->getNodeValue().c_str());
    break;
  default:
    break;
  }
  return false;
}

// Text, comments and the other leaf kinds were sent whole by startNode, so they fall through to
// the default here.
bool FormatterTreeWalker::endNode(const KestroNode *node) {
  if (node == nullptr) {
    return false;
  }
  switch (node->getNodeType()) {
  case KestroNode::DOCUMENT_NODE:
    m_formatterListener.endDocument();
    break;
  case KestroNode::ELEMENT_NODE:
    m_formatterListener.endElement(node->getNodeName().c_str());
    break;
  default:
    break;
  }
  return false;
}

} // namespace kestro
