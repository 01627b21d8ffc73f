// Builds a parser-library DOM from result events.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"

namespace tovra {
class DOMDocument;
class DOMDocumentFragment;
class DOMElement;
class DOMNode;
} // namespace tovra

namespace kestro {

/// The result-event listener that writes into a caller's DOM: new nodes go under the
/// current element, else into the fragment, else into the document. Adjacent character
/// events make one text node. With a prefix resolver, names whose prefix resolves to a
/// namespace are made with the namespace-aware DOM operations. Raw text becomes a CDATA
/// section, since a DOM has no unescaped text. White space outside the document element is
/// dropped (it is not part of a document); other text there is refused with code 3. DOM
/// failures are thrown as TovraDOMException. Document, fragment and element are borrowed.
class FormatterToTovraDOM : public FormatterListener {
public:
  FormatterToTovraDOM(tovra::DOMDocument *document, tovra::DOMDocumentFragment *fragment,
                      tovra::DOMElement *currentElement,
                      MemoryManager &manager = KestroMemMgrs::getDefault());
  FormatterToTovraDOM(tovra::DOMDocument *document, tovra::DOMElement *currentElement,
                      MemoryManager &manager = KestroMemMgrs::getDefault());
  ~FormatterToTovraDOM() override;

  // DocumentHandler
  void characters(const KestroDOMChar *const chars, const size_type length) override;
  void endDocument() override;
  void endElement(const KestroDOMChar *const name) override;
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override;
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override;
  void resetDocument() override;
  void setDocumentLocator(const tovra::Locator *const locator) override;
  void startDocument() override;
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override;

  // FormatterListener
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override;
  void comment(const KestroDOMChar *const data) override;
  void cdata(const KestroDOMChar *const chars, const size_type length) override;
  void entityReference(const KestroDOMChar *const name) override;

  tovra::DOMDocument *getDocument() const { return m_document; }
  void setDocument(tovra::DOMDocument *document) { m_document = document; }
  tovra::DOMDocumentFragment *getDocumentFragment() const { return m_fragment; }
  void setDocumentFragment(tovra::DOMDocumentFragment *fragment) { m_fragment = fragment; }
  tovra::DOMElement *getCurrentElement() const { return m_currentElement; }
  void setCurrentElement(tovra::DOMElement *element) { m_currentElement = element; }

private:
  void flushText();
  void append(tovra::DOMNode *node);
  bool atDocumentLevel() const { return m_currentElement == nullptr && m_fragment == nullptr; }
  tovra::DOMElement *createElement(const KestroDOMChar *name);
  void addAttributes(tovra::DOMElement &element, const AttributeListType &attrs);

  tovra::DOMDocument *m_document;
  tovra::DOMDocumentFragment *m_fragment;
  tovra::DOMElement *m_currentElement;
  KestroVector<tovra::DOMElement *> m_elementStack;
  KestroDOMString m_textBuffer;
  KestroDOMString m_nameBuffer;
};

} // namespace kestro
