/*
 * Turns a walk over a parser DOM into listener events. The base walker calls startNode on the way
 * down and endNode on the way up; documents and elements send a pair of events, while the leaf
 * kinds send one event from startNode. Neither method ever asks the walk to stop.
 */
#include "kestro/parser/TovraDOMFormatterWalker.hpp"

#include "kestro/parser/TovraNamedNodeMapAttributeList.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tovra/dom/DOMCharacterData.hpp"
#include "tovra/dom/DOMNode.hpp"

namespace kestro {

namespace {

const tovra::XMLCh s_emptyText[] = u"";

// Replaces null text with an empty string, so the listener gets a readable pointer for a node
// without data.
const tovra::XMLCh *orEmpty(const tovra::XMLCh *text) {
  return text != nullptr ? text : s_emptyText;
}

} // namespace

TovraDOMFormatterWalker::~TovraDOMFormatterWalker() = default;

bool TovraDOMFormatterWalker::visitChildren(const tovra::DOMNode &node) const {
  // The base walker asks this before it descends, so false here suppresses the events of the whole
  // expansion.
  return node.getNodeType() != tovra::DOMNode::ENTITY_REFERENCE_NODE;
}

bool TovraDOMFormatterWalker::startNode(const tovra::DOMNode *node) {
  switch (node->getNodeType()) {
  case tovra::DOMNode::DOCUMENT_NODE:
    m_formatterListener.startDocument();
    break;
  case tovra::DOMNode::ELEMENT_NODE: {
    // The list is a local that lasts only for the startElement call. An element without attributes
    // passes a null map instead of asking the DOM for one.
    TovraNamedNodeMapAttributeList attributes(node->hasAttributes() ? node->getAttributes()
                                                                    : nullptr);
    m_formatterListener.startElement(node->getNodeName(), attributes);
    break;
  }
  case tovra::DOMNode::TEXT_NODE: {
    // The cast to DOMCharacterData gives the length directly, so the text is passed with its count
    // and needs no scan for a terminator.
    const auto *const text = static_cast<const tovra::DOMCharacterData *>(node);
    m_formatterListener.characters(orEmpty(text->getData()), text->getLength());
    break;
  }
  case tovra::DOMNode::CDATA_SECTION_NODE: {
    const auto *const text = static_cast<const tovra::DOMCharacterData *>(node);
    m_formatterListener.cdata(orEmpty(text->getData()), text->getLength());
    break;
  }
  case tovra::DOMNode::ENTITY_REFERENCE_NODE:
    m_formatterListener.entityReference(node->getNodeName());
    break;
  case tovra::DOMNode::PROCESSING_INSTRUCTION_NODE:
    // In the DOM, the node name of a processing instruction is its target and the node value is
    // its data.
    m_formatterListener.processingInstruction(node->getNodeName(), orEmpty(node->getNodeValue()));
    break;
  case tovra::DOMNode::COMMENT_NODE:
    m_formatterListener.comment(orEmpty(node->getNodeValue()));
    break;
  // Other kinds, such as a document type, send no event themselves, but the walk still enters
  // their children.
  default:
    break;
  }
  return false;
}

bool TovraDOMFormatterWalker::endNode(const tovra::DOMNode *node) {
  switch (node->getNodeType()) {
  case tovra::DOMNode::DOCUMENT_NODE:
    m_formatterListener.endDocument();
    break;
  case tovra::DOMNode::ELEMENT_NODE:
    m_formatterListener.endElement(node->getNodeName());
    break;
  // Kinds other than document and element were fully reported by startNode and have nothing to
  // close.
  default:
    break;
  }
  return false;
}

} // namespace kestro
