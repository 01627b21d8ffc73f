// Builds a source-tree document from SAX2 parser events.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "tovra/sax/DTDHandler.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/sax2/LexicalHandler.hpp"

namespace kestro {

class KestroNode;
class KestroSourceTreeDocument;
class KestroSourceTreeElement;

/// The SAX2 content, DTD and lexical handler that fills a KestroSourceTreeDocument in
/// document order. Adjacent character events (CDATA sections included) become one text
/// node when accumulating; white-space-only runs become ignorable-white-space nodes. The
/// document is borrowed: whoever made it owns it. Reusable after startDocument.
class KestroSourceTreeContentHandler : public tovra::ContentHandler,
                                       public tovra::DTDHandler,
                                       public tovra::LexicalHandler {
public:
  using XMLCh = tovra::XMLCh;
  using XMLSize_t = tovra::XMLSize_t;

  KestroSourceTreeContentHandler(MemoryManager &manager,
                                 KestroSourceTreeDocument *document = nullptr,
                                 bool accumulateText = true);
  ~KestroSourceTreeContentHandler() override;

  KestroSourceTreeContentHandler(const KestroSourceTreeContentHandler &) = delete;
  KestroSourceTreeContentHandler &operator=(const KestroSourceTreeContentHandler &) = delete;

  // ContentHandler
  void characters(const XMLCh *const chars, const XMLSize_t length) override;
  void endDocument() override;
  void endElement(const XMLCh *const uri, const XMLCh *const localname,
                  const XMLCh *const qname) override;
  void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) override;
  void processingInstruction(const XMLCh *const target, const XMLCh *const data) override;
  void setDocumentLocator(const tovra::Locator *const locator) override;
  void startDocument() override;
  void startElement(const XMLCh *const uri, const XMLCh *const localname, const XMLCh *const qname,
                    const tovra::Attributes &attrs) override;
  void startPrefixMapping(const XMLCh *const prefix, const XMLCh *const uri) override;
  void endPrefixMapping(const XMLCh *const prefix) override;
  void skippedEntity(const XMLCh *const name) override;

  // DTDHandler
  void notationDecl(const XMLCh *const name, const XMLCh *const publicId,
                    const XMLCh *const systemId) override;
  void unparsedEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                          const XMLCh *const systemId, const XMLCh *const notationName) override;
  void resetDocType() override;

  // LexicalHandler
  void comment(const XMLCh *const chars, const XMLSize_t length) override;
  void endCDATA() override;
  void endDTD() override;
  void endEntity(const XMLCh *const name) override;
  void startCDATA() override;
  void startDTD(const XMLCh *const name, const XMLCh *const publicId,
                const XMLCh *const systemId) override;
  void startEntity(const XMLCh *const name) override;

  KestroSourceTreeDocument *getDocument() const { return m_document; }
  void setDocument(KestroSourceTreeDocument *document) { m_document = document; }

private:
  void flushText();
  /// Links a node created under the current element with the last child as its previous
  /// sibling; only the forward link is missing.
  void linkChild(KestroNode *child, int kind);
  void appendTextNode(const XMLCh *chars, KestroDOMString::size_type length, bool whitespace);
  void appendToTextBuffer(const XMLCh *chars, KestroDOMString::size_type length);

  MemoryManager &m_manager;
  KestroSourceTreeDocument *m_document;
  KestroSourceTreeElement *m_currentElement = nullptr;
  KestroVector<KestroSourceTreeElement *> m_elementStack;
  KestroNode *m_lastChild = nullptr;
  /// The node kind of m_lastChild, known because this handler made it.
  int m_lastChildKind = 0;
  /// Accumulated character data: a plain growable array, as appending is the hot path.
  XMLCh *m_text = nullptr;
  KestroDOMString::size_type m_textLength = 0;
  KestroDOMString::size_type m_textCapacity = 0;
  const bool m_accumulateText;
  bool m_inDTD = false;
};

} // namespace kestro
