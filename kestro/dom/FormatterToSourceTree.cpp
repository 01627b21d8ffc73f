/*
 * Turns a stream of result events into linked tree nodes. Character events only fill a buffer; an
 * event that adds a node or closes an element first calls flushText(), which makes the buffered
 * text one node, so text keeps its place among its siblings. New nodes go through linkNode(),
 * which picks the parent from the open element, the fragment or the document. The element stack
 * restores the outer element at each end event, and m_lastChild, the sibling the next node
 * follows, must be kept in step with the current parent.
 */
#include "kestro/dom/FormatterToSourceTree.hpp"

#include "kestro/dom/KestroSourceTreeComment.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"

namespace kestro {

namespace {

constexpr std::size_t s_stackReserve = 50;
constexpr KestroDOMString::size_type s_textReserve = 101;

// Narrows a listener length to the string's own size type. A length equal to npos is refused too,
// because strings reserve that value as a marker.
KestroDOMString::size_type checkedLength(FormatterListener::size_type length) {
  if (length >= KestroDOMString::npos) {
    throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
  }
  return static_cast<KestroDOMString::size_type>(length);
}

} // namespace

FormatterToSourceTree::FormatterToSourceTree(MemoryManager &manager,
                                             KestroSourceTreeDocument *document)
    : FormatterToSourceTree(document, nullptr, manager) {}

FormatterToSourceTree::FormatterToSourceTree(KestroSourceTreeDocument *document,
                                             KestroSourceTreeDocumentFragment *documentFragment,
                                             MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_DOM), m_manager(manager), m_document(document),
      m_documentFragment(documentFragment), m_elementStack(manager), m_textBuffer(manager) {
  // The fragment may already hold children, so building goes on after its last one.
  if (m_documentFragment != nullptr) {
    m_lastChild = KestroSourceTreeHelper::getLastSibling(m_documentFragment->getFirstChild());
  }
}

FormatterToSourceTree::~FormatterToSourceTree() = default;

void FormatterToSourceTree::setDocumentFragment(KestroSourceTreeDocumentFragment *fragment) {
  m_documentFragment = fragment;
  // While an element is open, m_lastChild belongs to that element's children and must not be moved
  // to the fragment.
  if (m_currentElement == nullptr) {
    m_lastChild = fragment == nullptr
                      ? nullptr
                      : KestroSourceTreeHelper::getLastSibling(fragment->getFirstChild());
  }
}

void FormatterToSourceTree::setCurrentElement(KestroSourceTreeElement *element) {
  m_currentElement = element;
  if (element != nullptr) {
    m_lastChild = element->getLastChild();
  } else if (m_documentFragment != nullptr) {
    m_lastChild = KestroSourceTreeHelper::getLastSibling(m_documentFragment->getFirstChild());
  } else {
    m_lastChild = nullptr;
  }
}

// Resets all building state, so open elements or buffered text left by an abandoned run cannot
// leak into the next one. Existing children of the fragment are kept and appended to.
void FormatterToSourceTree::startDocument() {
  m_currentElement = nullptr;
  m_elementStack.clear();
  m_elementStack.reserve(s_stackReserve);
  m_textBuffer.clear();
  m_textBuffer.reserve(s_textReserve);
  m_lastChild = m_documentFragment == nullptr
                    ? nullptr
                    : KestroSourceTreeHelper::getLastSibling(m_documentFragment->getFirstChild());
}

void FormatterToSourceTree::endDocument() {
  // Only a fragment can have top-level text still waiting here: without one, characters() buffers
  // nothing outside an element, and endElement() has already flushed the text inside.
  if (m_documentFragment != nullptr) {
    flushText();
  }
  if (!m_elementStack.empty()) {
    m_elementStack.pop_back();
  }
}

void FormatterToSourceTree::linkNode(KestroNode *node) {
  if (m_currentElement != nullptr) {
    // With no earlier child there is no sibling to hang the node on, so the first one goes through
    // the parent's appendChildNode().
    if (m_lastChild != nullptr) {
      KestroSourceTreeHelper::appendSibling(m_lastChild, node);
    } else {
      m_currentElement->appendChildNode(node);
    }
    m_lastChild = node;
    return;
  }
  if (m_documentFragment != nullptr) {
    if (m_lastChild != nullptr) {
      // This path bypasses the fragment's appendChildNode(), so ownership is checked here, before
      // any link changes, and the parent is set by hand afterwards.
      if (!m_document->isOwnNode(*node)) {
        throw KestroDOMException(KestroDOMException::WRONG_DOCUMENT_ERR);
      }
      KestroSourceTreeHelper::appendSibling(m_lastChild, node);
      KestroSourceTreeHelper::setParent(node, m_documentFragment);
    } else {
      m_documentFragment->appendChildNode(node);
    }
    m_lastChild = node;
    return;
  }
  // The type is tested before the cast, which selects the matching appendChildNode() overload.
  // Other kinds, such as text, cannot stand at document level and throw.
  switch (node->getNodeType()) {
  case KestroNode::ELEMENT_NODE:
    m_document->appendChildNode(static_cast<KestroSourceTreeElement *>(node));
    break;
  case KestroNode::COMMENT_NODE:
    m_document->appendChildNode(static_cast<KestroSourceTreeComment *>(node));
    break;
  case KestroNode::PROCESSING_INSTRUCTION_NODE:
    m_document->appendChildNode(static_cast<KestroSourceTreeProcessingInstruction *>(node));
    break;
  default:
    throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
  }
}

void FormatterToSourceTree::startElement(const KestroDOMChar *const name,
                                         AttributeListType &attrs) {
  // Pending text belongs to the parent and must come before the new element; flushing also updates
  // m_lastChild, which is passed below as the previous sibling.
  flushText();
  const PrefixResolver *const resolver = getPrefixResolver();
  KestroSourceTreeElement *const element =
      resolver != nullptr ? m_document->createElementNode(name, attrs, *resolver, m_currentElement,
                                                          m_lastChild, nullptr, false)
                          : m_document->createElementNode(name, attrs, m_currentElement,
                                                          m_lastChild, nullptr, false);
  // Linking must come before m_currentElement changes, or the element would be linked under
  // itself.
  linkNode(element);
  m_elementStack.push_back(element);
  m_currentElement = element;
  m_lastChild = nullptr;
}

void FormatterToSourceTree::endElement(const KestroDOMChar *const) {
  // Flushed while the ending element is still current, so its trailing text becomes its last
  // child. For start a, "x", "y", end a, the element a gets one text node "xy".
  flushText();
  KestroSourceTreeElement *const ended = m_currentElement;
  if (!m_elementStack.empty()) {
    m_elementStack.pop_back();
  }
  m_currentElement = m_elementStack.empty() ? nullptr : m_elementStack.back();
  // Back in the outer parent, the element just closed is the last child, so the next node follows
  // it.
  m_lastChild = ended;
}

void FormatterToSourceTree::characters(const KestroDOMChar *const chars, const size_type length) {
  const KestroDOMString::size_type count = checkedLength(length);
  // Outside any element or fragment, whitespace is dropped and other text throws, so the buffer
  // never receives text that has no parent.
  if (m_documentFragment == nullptr && m_currentElement == nullptr) {
    if (!KestroSourceTreeHelper::isXMLWhitespace(chars, count)) {
      throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
    }
    return;
  }
  m_textBuffer.append(chars, count);
}

void FormatterToSourceTree::charactersRaw(const KestroDOMChar *const chars,
                                          const size_type length) {
  // Earlier text is flushed first so that the marker stands directly before the raw text. Inside
  // an element, "a", raw "b", then "c" give text a, marker, text b and, at the next flush, text c.
  flushText();
  linkNode(m_document->createRawTextMarkerNode(m_currentElement, m_lastChild, nullptr));
  characters(chars, length);
  // The marker covers exactly this text: ordinary text that follows must not be merged
  // into the raw node, or it would lose its escaping.
  flushText();
}

void FormatterToSourceTree::cdata(const KestroDOMChar *const chars, const size_type length) {
  // The tree has no CDATA nodes; the text is kept as text rather than dropped.
  characters(chars, length);
}

void FormatterToSourceTree::ignorableWhitespace(const KestroDOMChar *const chars,
                                                const size_type length) {
  if (m_currentElement == nullptr && m_documentFragment == nullptr) {
    return;
  }
  // The whitespace gets a node of its own, so buffered text must be placed before it and is not
  // merged with it.
  flushText();
  linkNode(m_document->createTextIWSNode(chars, checkedLength(length), m_currentElement,
                                         m_lastChild, nullptr));
}

void FormatterToSourceTree::processingInstruction(const KestroDOMChar *const target,
                                                  const KestroDOMChar *const data) {
  flushText();
  // A marker replayed from another library-built tree stays a marker here, so raw text
  // survives copying from tree to tree.
  if (isRawTextMarker(target, data)) {
    linkNode(m_document->createRawTextMarkerNode(m_currentElement, m_lastChild, nullptr));
    return;
  }
  linkNode(m_document->createProcessingInstructionNode(
      target, data, m_currentElement,
      m_currentElement == nullptr && m_documentFragment == nullptr ? nullptr : m_lastChild,
      nullptr));
}

void FormatterToSourceTree::comment(const KestroDOMChar *const data) {
  flushText();
  // Null data gives an empty comment, so the length is never taken of a null pointer.
  const KestroDOMChar *const text = data == nullptr ? u"" : data;
  linkNode(m_document->createCommentNode(
      text, KestroDOMString::length(text), m_currentElement,
      m_currentElement == nullptr && m_documentFragment == nullptr ? nullptr : m_lastChild,
      nullptr));
}

void FormatterToSourceTree::flushText() {
  // An empty buffer makes no node, so callers may flush at any time without creating empty text
  // nodes.
  if (m_textBuffer.empty()) {
    return;
  }
  if (m_currentElement == nullptr && m_documentFragment == nullptr) {
    throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
  }
  KestroSourceTreeText *const text = m_document->createTextNode(
      m_textBuffer.c_str(), m_textBuffer.length(), m_currentElement, m_lastChild, nullptr);
  // Cleared before linking, so if linkNode() throws, the same text is not turned into a second
  // node by a later flush.
  m_textBuffer.clear();
  linkNode(text);
}

// Entity references add nothing to the tree and do not split the text around them.
void FormatterToSourceTree::entityReference(const KestroDOMChar *const) {}

void FormatterToSourceTree::resetDocument() {}

void FormatterToSourceTree::setDocumentLocator(const tovra::Locator *const) {}

} // namespace kestro
