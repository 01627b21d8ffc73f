#include "kestro/dom/KestroSourceTreeContentHandler.hpp"

#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"

#include <cstring>
#include <limits>

namespace kestro {

namespace {

constexpr std::size_t s_stackReserve = 50;
constexpr KestroDOMString::size_type s_textReserve = 101;

KestroDOMString::size_type checkedLength(tovra::XMLSize_t length) {
  if (length >= KestroDOMString::npos) {
    throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
  }
  return static_cast<KestroDOMString::size_type>(length);
}

} // namespace

KestroSourceTreeContentHandler::KestroSourceTreeContentHandler(MemoryManager &manager,
                                                               KestroSourceTreeDocument *document,
                                                               bool accumulateText)
    : m_manager(manager), m_document(document), m_elementStack(manager),
      m_accumulateText(accumulateText) {}

KestroSourceTreeContentHandler::~KestroSourceTreeContentHandler() {
  if (m_text != nullptr) {
    m_manager.deallocate(m_text);
  }
}

inline void KestroSourceTreeContentHandler::appendToTextBuffer(const XMLCh *chars,
                                                        KestroDOMString::size_type length) {
  if (length > m_textCapacity - m_textLength) {
    const std::size_t needed = static_cast<std::size_t>(m_textLength) + length;
    if (needed >= KestroDOMString::npos) {
      throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
    }
    std::size_t capacity = m_textCapacity == 0 ? s_textReserve : m_textCapacity;
    while (capacity < needed) {
      capacity *= 2;
    }
    if (capacity >= KestroDOMString::npos) {
      capacity = KestroDOMString::npos - 1;
    }
    auto *const grown = static_cast<XMLCh *>(m_manager.allocate(capacity * sizeof(XMLCh)));
    if (m_textLength != 0) {
      std::memcpy(grown, m_text, m_textLength * sizeof(XMLCh));
    }
    if (m_text != nullptr) {
      m_manager.deallocate(m_text);
    }
    m_text = grown;
    m_textCapacity = static_cast<KestroDOMString::size_type>(capacity);
  }
  std::memcpy(m_text + m_textLength, chars, length * sizeof(XMLCh));
  m_textLength += length;
}

void KestroSourceTreeContentHandler::startDocument() {
  m_currentElement = nullptr;
  m_elementStack.clear();
  m_elementStack.reserve(s_stackReserve);
  m_textLength = 0;
  m_lastChild = nullptr;
  m_lastChildKind = 0;
  m_inDTD = false;
  m_elementStack.push_back(nullptr);
}

void KestroSourceTreeContentHandler::endDocument() {
  if (!m_elementStack.empty()) {
    m_elementStack.pop_back();
  }
}

inline void KestroSourceTreeContentHandler::linkChild(KestroNode *child, int kind) {
  if (m_lastChild == nullptr) {
    m_currentElement->setFirstChild(child);
  } else {
    switch (m_lastChildKind) {
    case KestroNode::ELEMENT_NODE:
      static_cast<KestroSourceTreeElement *>(m_lastChild)->setNextSibling(child);
      break;
    case KestroNode::TEXT_NODE:
      static_cast<KestroSourceTreeText *>(m_lastChild)->setNextSibling(child);
      break;
    case KestroNode::COMMENT_NODE:
      static_cast<KestroSourceTreeComment *>(m_lastChild)->setNextSibling(child);
      break;
    default:
      static_cast<KestroSourceTreeProcessingInstruction *>(m_lastChild)->setNextSibling(child);
      break;
    }
  }
  m_lastChild = child;
  m_lastChildKind = kind;
}

void KestroSourceTreeContentHandler::startElement(const XMLCh *const uri,
                                                  const XMLCh *const localname,
                                                  const XMLCh *const qname,
                                                  const tovra::Attributes &attrs) {
  m_inDTD = false;
  flushText();
  const bool isDocumentElement = m_currentElement == nullptr;
  KestroSourceTreeElement *element = nullptr;
  if (uri != nullptr && uri[0] != 0) {
    element = m_document->createElementNode(uri, localname, qname, attrs, m_currentElement,
                                            m_lastChild, nullptr, isDocumentElement);
  } else {
    element = m_document->createElementNode(qname, attrs, m_currentElement, m_lastChild, nullptr,
                                            isDocumentElement);
  }
  if (isDocumentElement) {
    m_document->appendChildNode(element);
  } else {
    linkChild(element, KestroNode::ELEMENT_NODE);
  }
  m_elementStack.push_back(element);
  m_lastChild = nullptr;
  m_lastChildKind = 0;
  m_currentElement = element;
}

void KestroSourceTreeContentHandler::endElement(const XMLCh *const, const XMLCh *const,
                                                const XMLCh *const) {
  flushText();
  KestroSourceTreeElement *const ended = m_currentElement;
  if (m_elementStack.size() > 1) {
    m_elementStack.pop_back();
  }
  m_currentElement = m_elementStack.empty() ? nullptr : m_elementStack.back();
  // The element that just ended is the last child of the element now current.
  m_lastChild = ended;
  m_lastChildKind = KestroNode::ELEMENT_NODE;
}

void KestroSourceTreeContentHandler::characters(const XMLCh *const chars, const XMLSize_t length) {
  const KestroDOMString::size_type count = checkedLength(length);
  if (m_currentElement == nullptr) {
    if (!KestroSourceTreeHelper::isXMLWhitespace(chars, count)) {
      throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
    }
    return;
  }
  if (m_accumulateText) {
    appendToTextBuffer(chars, count);
  } else {
    appendTextNode(chars, count, false);
  }
}

void KestroSourceTreeContentHandler::ignorableWhitespace(const XMLCh *const chars,
                                                         const XMLSize_t length) {
  // White space outside the document element is not part of the tree.
  if (m_currentElement == nullptr) {
    return;
  }
  flushText();
  appendTextNode(chars, checkedLength(length), true);
}

inline void KestroSourceTreeContentHandler::appendTextNode(const XMLCh *chars,
                                                    KestroDOMString::size_type length,
                                                    bool whitespace) {
  KestroSourceTreeText *const text =
      whitespace
          ? m_document->createTextIWSNode(chars, length, m_currentElement, m_lastChild, nullptr)
          : m_document->createTextNode(chars, length, m_currentElement, m_lastChild, nullptr);
  linkChild(text, KestroNode::TEXT_NODE);
}

inline void KestroSourceTreeContentHandler::flushText() {
  if (m_textLength == 0) {
    return;
  }
  // Reset before the node is made, so a failure cannot leave the run to be flushed twice.
  const KestroDOMString::size_type length = m_textLength;
  m_textLength = 0;
  appendTextNode(m_text, length, false);
}

void KestroSourceTreeContentHandler::processingInstruction(const XMLCh *const target,
                                                           const XMLCh *const data) {
  flushText();
  KestroSourceTreeProcessingInstruction *const pi = m_document->createProcessingInstructionNode(
      target, data, m_currentElement, m_currentElement == nullptr ? nullptr : m_lastChild, nullptr);
  if (m_currentElement == nullptr) {
    m_document->appendChildNode(pi);
  } else {
    linkChild(pi, KestroNode::PROCESSING_INSTRUCTION_NODE);
  }
}

void KestroSourceTreeContentHandler::comment(const XMLCh *const chars, const XMLSize_t length) {
  if (m_inDTD) {
    return;
  }
  flushText();
  KestroSourceTreeComment *const node =
      m_document->createCommentNode(chars, checkedLength(length), m_currentElement,
                                    m_currentElement == nullptr ? nullptr : m_lastChild, nullptr);
  if (m_currentElement == nullptr) {
    m_document->appendChildNode(node);
  } else {
    linkChild(node, KestroNode::COMMENT_NODE);
  }
}

void KestroSourceTreeContentHandler::unparsedEntityDecl(const XMLCh *const name,
                                                        const XMLCh *const publicId,
                                                        const XMLCh *const systemId,
                                                        const XMLCh *const notationName) {
  m_document->unparsedEntityDeclaration(name, publicId, systemId, notationName);
}

void KestroSourceTreeContentHandler::startDTD(const XMLCh *const, const XMLCh *const,
                                              const XMLCh *const) {
  m_inDTD = true;
}

void KestroSourceTreeContentHandler::endDTD() { m_inDTD = false; }

void KestroSourceTreeContentHandler::setDocumentLocator(const tovra::Locator *const) {}

void KestroSourceTreeContentHandler::startPrefixMapping(const XMLCh *const, const XMLCh *const) {}

void KestroSourceTreeContentHandler::endPrefixMapping(const XMLCh *const) {}

void KestroSourceTreeContentHandler::skippedEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::notationDecl(const XMLCh *const, const XMLCh *const,
                                                  const XMLCh *const) {}

void KestroSourceTreeContentHandler::resetDocType() {}

void KestroSourceTreeContentHandler::startEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::endEntity(const XMLCh *const) {}

void KestroSourceTreeContentHandler::startCDATA() {}

void KestroSourceTreeContentHandler::endCDATA() {}

} // namespace kestro
