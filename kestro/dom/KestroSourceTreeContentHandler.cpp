#include "kestro/dom/KestroSourceTreeContentHandler.hpp"

#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"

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
    : m_manager(manager), m_document(document), m_elementStack(manager), m_textBuffer(manager),
      m_accumulateText(accumulateText) {}

KestroSourceTreeContentHandler::~KestroSourceTreeContentHandler() = default;

void KestroSourceTreeContentHandler::startDocument() {
  m_currentElement = nullptr;
  m_elementStack.clear();
  m_elementStack.reserve(s_stackReserve);
  m_textBuffer.clear();
  if (m_accumulateText) {
    m_textBuffer.reserve(s_textReserve);
  }
  m_lastChild = nullptr;
  m_inDTD = false;
  m_elementStack.push_back(nullptr);
}

void KestroSourceTreeContentHandler::endDocument() {
  if (!m_elementStack.empty()) {
    m_elementStack.pop_back();
  }
}

void KestroSourceTreeContentHandler::linkChild(KestroNode *child) {
  if (m_lastChild != nullptr) {
    KestroSourceTreeHelper::appendSibling(m_lastChild, child);
  } else {
    m_currentElement->appendChildNode(child);
  }
  m_lastChild = child;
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
    linkChild(element);
  }
  m_elementStack.push_back(element);
  m_lastChild = nullptr;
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
    m_textBuffer.append(chars, count);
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

void KestroSourceTreeContentHandler::appendTextNode(const XMLCh *chars,
                                                    KestroDOMString::size_type length,
                                                    bool whitespace) {
  KestroSourceTreeText *const text =
      whitespace
          ? m_document->createTextIWSNode(chars, length, m_currentElement, m_lastChild, nullptr)
          : m_document->createTextNode(chars, length, m_currentElement, m_lastChild, nullptr);
  linkChild(text);
}

void KestroSourceTreeContentHandler::flushText() {
  if (m_textBuffer.empty()) {
    return;
  }
  appendTextNode(m_textBuffer.c_str(), m_textBuffer.length(), false);
  m_textBuffer.clear();
}

void KestroSourceTreeContentHandler::processingInstruction(const XMLCh *const target,
                                                           const XMLCh *const data) {
  flushText();
  KestroSourceTreeProcessingInstruction *const pi = m_document->createProcessingInstructionNode(
      target, data, m_currentElement, m_currentElement == nullptr ? nullptr : m_lastChild, nullptr);
  if (m_currentElement == nullptr) {
    m_document->appendChildNode(pi);
  } else {
    linkChild(pi);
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
    linkChild(node);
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
