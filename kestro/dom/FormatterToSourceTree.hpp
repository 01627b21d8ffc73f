// Builds source-tree nodes from result events.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

class KestroNode;
class KestroSourceTreeDocument;
class KestroSourceTreeDocumentFragment;
class KestroSourceTreeElement;

/// The result-event listener that builds a tree: into a document, or, when a fragment is
/// set, into that fragment (top-level nodes become the fragment's children). It always
/// accumulates text, so adjacent character events give one text node. Raw text
/// (charactersRaw) is preceded by the marker processing instruction that only this builder
/// can make (KestroSourceTreeDocument::isRawTextMarker). Document and fragment are
/// borrowed, never owned.
class FormatterToSourceTree : public FormatterListener {
public:
  FormatterToSourceTree(MemoryManager &manager, KestroSourceTreeDocument *document = nullptr);
  FormatterToSourceTree(KestroSourceTreeDocument *document,
                        KestroSourceTreeDocumentFragment *documentFragment, MemoryManager &manager);
  ~FormatterToSourceTree() override;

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

  KestroSourceTreeDocument *getDocument() const { return m_document; }
  void setDocument(KestroSourceTreeDocument *document) { m_document = document; }
  KestroSourceTreeDocumentFragment *getDocumentFragment() const { return m_documentFragment; }
  void setDocumentFragment(KestroSourceTreeDocumentFragment *fragment);
  KestroSourceTreeElement *getCurrentElement() const { return m_currentElement; }
  void setCurrentElement(KestroSourceTreeElement *element);

private:
  void flushText();
  /// Links a new node where the next child goes: under the current element, else into
  /// the fragment, else at the document level.
  void linkNode(KestroNode *node);

  MemoryManager &m_manager;
  KestroSourceTreeDocument *m_document;
  KestroSourceTreeDocumentFragment *m_documentFragment;
  KestroSourceTreeElement *m_currentElement = nullptr;
  KestroVector<KestroSourceTreeElement *> m_elementStack;
  /// Last child of the current element, or of the fragment when no element is open.
  KestroNode *m_lastChild = nullptr;
  KestroDOMString m_textBuffer;
};

} // namespace kestro
