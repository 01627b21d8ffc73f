/*
 * Turns a stream of result events into nodes of a DOM tree. Character events only collect in a
 * buffer; the events that add a node or close an element flush it first, which keeps text and
 * nodes in document order. The current element is the insertion point, and a stack remembers the
 * enclosing ones between start and end events. The caller must finish with endDocument, or
 * trailing text stays in the buffer.
 */
#include "kestro/parser/FormatterToTovraDOM.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/parser/TovraWrapperHelper.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tovra/dom/DOMCDATASection.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMProcessingInstruction.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <limits>

namespace kestro {

namespace {

// Refuses lengths of npos or more before the cast, so that a length can neither be cut down by a
// narrower type nor be mistaken for the npos marker.
KestroDOMString::size_type checkedLength(FormatterListener::size_type length) {
  if (length >= KestroDOMString::npos) {
    throw KestroDOMException(KestroDOMException::DOMSTRING_SIZE_ERR);
  }
  return static_cast<KestroDOMString::size_type>(length);
}

// The name must be longer than the prefix with its separator: the bare prefix with nothing after
// it is not a declaration and goes through the ordinary lookup.
bool hasXMLNSPrefix(const KestroDOMChar *name) {
  return KestroDOMString::equals(name, DOMServices::s_XMLNamespaceWithSeparatorLength,
                                 DOMServices::s_XMLNamespaceWithSeparator.c_str(),
                                 DOMServices::s_XMLNamespaceWithSeparatorLength) &&
         KestroDOMString::length(name) > DOMServices::s_XMLNamespaceWithSeparatorLength;
}

const KestroDOMChar *orEmpty(const KestroDOMChar *text) { return text != nullptr ? text : u""; }

} // namespace

FormatterToTovraDOM::FormatterToTovraDOM(tovra::DOMDocument *document,
                                         tovra::DOMDocumentFragment *fragment,
                                         tovra::DOMElement *currentElement, MemoryManager &manager)
    : FormatterListener(OUTPUT_METHOD_DOM), m_document(document), m_fragment(fragment),
      m_currentElement(currentElement), m_elementStack(manager), m_textBuffer(manager),
      m_nameBuffer(manager) {}

FormatterToTovraDOM::FormatterToTovraDOM(tovra::DOMDocument *document,
                                         tovra::DOMElement *currentElement, MemoryManager &manager)
    : FormatterToTovraDOM(document, nullptr, currentElement, manager) {}

FormatterToTovraDOM::~FormatterToTovraDOM() = default;

// The parent is chosen at the moment of the call, so callers must append a new node before they
// change the current element.
void FormatterToTovraDOM::append(tovra::DOMNode *node) {
  TovraWrapperHelper::translate([&] {
    if (m_currentElement != nullptr) {
      m_currentElement->appendChild(node);
    } else if (m_fragment != nullptr) {
      m_fragment->appendChild(node);
    } else {
      m_document->appendChild(node);
    }
  });
}

// Joins everything buffered since the last flush: events "ab" and "cd" become one node "abcd". The
// text lands under whatever parent is current now, not the one current when the characters
// arrived.
void FormatterToTovraDOM::flushText() {
  if (m_textBuffer.empty()) {
    return;
  }
  if (atDocumentLevel() && isXMLWhitespace(m_textBuffer)) {
    m_textBuffer.clear();
    return;
  }
  tovra::DOMText *const text = TovraWrapperHelper::translate(
      [&] { return m_document->createTextNode(m_textBuffer.c_str()); });
  // Cleared before the append, so that text the DOM refuses is not offered again by the next
  // flush.
  m_textBuffer.clear();
  append(text);
}

void FormatterToTovraDOM::setDocumentLocator(const tovra::Locator *const) {}

void FormatterToTovraDOM::startDocument() {}

void FormatterToTovraDOM::endDocument() { flushText(); }

void FormatterToTovraDOM::resetDocument() {}

// An unresolved prefix is not an error: without a resolver, or with a null or empty URI, the
// element is made under its full name with no namespace.
tovra::DOMElement *FormatterToTovraDOM::createElement(const KestroDOMChar *name) {
  const PrefixResolver *const resolver = getPrefixResolver();
  if (resolver != nullptr) {
    const KestroDOMString *const uri =
        DOMServices::getNamespaceForPrefix(name, *resolver, false, m_nameBuffer);
    if (uri != nullptr && !uri->empty()) {
      return TovraWrapperHelper::translate(
          [&] { return m_document->createElementNS(uri->c_str(), name); });
    }
  }
  return TovraWrapperHelper::translate([&] { return m_document->createElement(name); });
}

void FormatterToTovraDOM::addAttributes(tovra::DOMElement &element,
                                        const AttributeListType &attrs) {
  const PrefixResolver *const resolver = getPrefixResolver();
  const tovra::XMLSize_t count = attrs.getLength();
  for (tovra::XMLSize_t i = 0; i < count; ++i) {
    const KestroDOMChar *const name = attrs.getName(i);
    const KestroDOMChar *const value = orEmpty(attrs.getValue(i));
    TovraWrapperHelper::translate([&] {
      // The returns in this block leave only the lambda, so the loop goes on with the next
      // attribute. Without a resolver even namespace declarations are set as plain attributes.
      if (resolver == nullptr) {
        element.setAttribute(name, value);
        return;
      }
      // Namespace declarations belong to the XMLNS namespace whatever the resolver knows.
      if (KestroDOMString::equals(name, DOMServices::s_XMLNamespace.c_str()) ||
          hasXMLNSPrefix(name)) {
        element.setAttributeNS(DOMServices::s_XMLNamespacePrefixURI.c_str(), name, value);
        return;
      }
      const KestroDOMString *const uri =
          DOMServices::getNamespaceForPrefix(name, *resolver, true, m_nameBuffer);
      if (uri != nullptr && !uri->empty()) {
        element.setAttributeNS(uri->c_str(), name, value);
      } else {
        element.setAttribute(name, value);
      }
    });
  }
}

// The order matters. Pending text is flushed while the old parent is current, and the element is
// appended before it becomes current, since otherwise it would be appended to itself. If the DOM
// refuses the element, the stack and the current element are still unchanged.
void FormatterToTovraDOM::startElement(const KestroDOMChar *const name, AttributeListType &attrs) {
  flushText();
  tovra::DOMElement *const element = createElement(name);
  addAttributes(*element, attrs);
  append(element);
  // The saved parent may be null, which stands for the fragment or document level. For a starting
  // at the top and b inside it, the stack holds null, then a; ending b makes a current again.
  m_elementStack.push_back(m_currentElement);
  m_currentElement = element;
}

void FormatterToTovraDOM::endElement(const KestroDOMChar *const) {
  flushText();
  // An end event with no matching start, as when the caller supplied the current element, moves
  // the insertion point out to the fragment or document.
  if (m_elementStack.empty()) {
    m_currentElement = nullptr;
    return;
  }
  m_currentElement = m_elementStack.back();
  m_elementStack.pop_back();
}

// No node is made here, so a run of text split over several events can still be joined.
void FormatterToTovraDOM::characters(const KestroDOMChar *const chars, const size_type length) {
  m_textBuffer.append(chars, checkedLength(length));
}

void FormatterToTovraDOM::charactersRaw(const KestroDOMChar *const chars, const size_type length) {
  flushText();
  cdata(chars, length);
}

void FormatterToTovraDOM::cdata(const KestroDOMChar *const chars, const size_type length) {
  flushText();
  // The copy gives the DOM call the terminated text it needs, as the event's characters come with
  // a length instead.
  const KestroDOMString data(chars, m_textBuffer.getMemoryManager(), checkedLength(length));
  append(
      TovraWrapperHelper::translate([&] { return m_document->createCDATASection(data.c_str()); }));
}

// This white space bypasses the buffer and gets a text node of its own, not joined with
// neighbouring character events. The flush comes first even when the white space is then dropped
// at document level.
void FormatterToTovraDOM::ignorableWhitespace(const KestroDOMChar *const chars,
                                              const size_type length) {
  flushText();
  if (atDocumentLevel()) {
    return;
  }
  const KestroDOMString data(chars, m_textBuffer.getMemoryManager(), checkedLength(length));
  append(TovraWrapperHelper::translate([&] { return m_document->createTextNode(data.c_str()); }));
}

// Null data becomes an empty comment.
void FormatterToTovraDOM::comment(const KestroDOMChar *const data) {
  flushText();
  append(TovraWrapperHelper::translate([&] { return m_document->createComment(orEmpty(data)); }));
}

void FormatterToTovraDOM::processingInstruction(const KestroDOMChar *const target,
                                                const KestroDOMChar *const data) {
  flushText();
  append(TovraWrapperHelper::translate(
      [&] { return m_document->createProcessingInstruction(target, orEmpty(data)); }));
}

void FormatterToTovraDOM::entityReference(const KestroDOMChar *const name) {
  flushText();
  append(TovraWrapperHelper::translate([&] { return m_document->createEntityReference(name); }));
}

} // namespace kestro
