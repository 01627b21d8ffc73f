// Builds a source-tree document from SAX2 parser events.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "tovra/sax/DTDHandler.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/sax2/LexicalHandler.hpp"
#include "tovra/sax2/ParseEndListener.hpp"

#include <cstddef>
#include <memory>

namespace kestro {

class KestroNode;
class KestroSourceTreeDocument;
class KestroSourceTreeElement;

/// The SAX2 content, DTD and lexical handler that fills a KestroSourceTreeDocument in
/// document order. Adjacent character events (CDATA sections included) become one text
/// node when accumulating; white-space-only runs become ignorable-white-space nodes. The
/// document is borrowed: whoever made it owns it. Reusable after startDocument.
///
/// A large document read by a parser (events after setDocumentLocator) is built on a
/// second thread: past a number of start tags, the events are copied into blocks that
/// the builder thread turns into nodes while the parser reads on. The tree is the same
/// node for node; a failure of the builder reaches the parser at a later event or at
/// endDocument, which returns only once the tree is complete. Small documents, events
/// fed by hand and hosts with a memory manager of their own are built on the calling
/// thread as the events arrive. While the builder thread runs the document is its own:
/// read it once the parse has returned, not from a callback during the parse.
class KestroSourceTreeContentHandler : public tovra::ContentHandler,
                                       public tovra::DTDHandler,
                                       public tovra::LexicalHandler,
                                       public tovra::ParseEndListener {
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

  /// A parse that ended without endDocument leaves no builder thread behind: the caller
  /// may destroy the document as soon as the reader has thrown.
  void parseEnded() noexcept override;

  KestroSourceTreeDocument *getDocument() const { return m_document; }
  void setDocument(KestroSourceTreeDocument *document) { m_document = document; }

  /// Start tags built on the calling thread before a parser's events go to the builder
  /// thread; 0 hands over from the first event, the largest value never does.
  static constexpr std::size_t s_defaultPipelineThreshold = 16384;
  void setPipelineThreshold(std::size_t startTags) { m_pipelineThreshold = startTags; }
  /// Whether the last parse handed its events to the builder thread.
  bool builtOnSecondThread() const { return m_builtOnSecondThread; }

private:
  class Pipeline;

  /// Whether the handler is outside every element, as the events arriving tell it.
  bool outsideDocumentElement() const;
  void startPipeline();
  /// Stops the builder thread without waiting for the rest of its events.
  void abandonPipeline() noexcept;

  // The building itself: on the calling thread, or on the builder thread from the
  // recorded events.
  void buildStartElement(const XMLCh *uri, const XMLCh *localname, const XMLCh *qname,
                         const tovra::Attributes &attrs);
  void buildEndElement();
  void buildCharacters(const XMLCh *chars, KestroDOMString::size_type length);
  void buildIgnorableWhitespace(const XMLCh *chars, KestroDOMString::size_type length);
  void buildProcessingInstruction(const XMLCh *target, const XMLCh *data);
  void buildComment(const XMLCh *chars, KestroDOMString::size_type length);
  void buildEndDocument();

  void flushText();
  /// Links a node created under the current element with the last child as its previous
  /// sibling; only the forward link is missing.
  void linkChild(KestroNode *child, int kind);
  void appendTextNode(const XMLCh *chars, KestroDOMString::size_type length, bool whitespace);
  void appendToTextBuffer(const XMLCh *chars, KestroDOMString::size_type length);

  MemoryManager &m_manager;
  KestroSourceTreeDocument *m_document;
  // The building state, written for every node, is kept a cache line away from the rest:
  // the parser reads the handler's virtual table for every event, and would otherwise keep
  // taking the line from the builder thread. Padding rather than alignment, as a handler
  // may live in storage from a memory manager that aligns less.
  [[maybe_unused]] char m_apartFromTables[64];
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

  // What the calling thread keeps for itself while the builder thread runs, a cache line
  // away from the building state: were it beside it, every event would pull the line back
  // and forth between the two threads.
  [[maybe_unused]] char m_apartFromBuilding[64];
  bool m_inDTD = false;
  /// Set by setDocumentLocator: a parser, not a host, sends the events.
  bool m_parserDriven = false;
  bool m_builtOnSecondThread = false;
  std::size_t m_pipelineThreshold = s_defaultPipelineThreshold;
  std::size_t m_startTags = 0;
  /// Open elements as counted from the events, for the checks made before recording.
  std::size_t m_depth = 0;
  std::unique_ptr<Pipeline> m_pipeline;
};

} // namespace kestro
