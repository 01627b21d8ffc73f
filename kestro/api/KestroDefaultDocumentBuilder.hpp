// The document builder that fills a source-tree document.
#pragma once

#include "kestro/api/KestroDocumentBuilder.hpp"
#include "kestro/dom/KestroSourceTreeContentHandler.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

namespace kestro {

/// Builds into a new source-tree document owned by its own liaison, accumulating
/// adjacent text into one node as parsing does.
class KestroDefaultDocumentBuilder : public KestroDocumentBuilder {
public:
  static KestroDefaultDocumentBuilder *create(MemoryManager &manager, const KestroDOMString &uri);

  KestroDefaultDocumentBuilder(MemoryManager &manager, const KestroDOMString &uri);
  ~KestroDefaultDocumentBuilder() override;

  KestroDocument *getDocument() const override;
  KestroParsedSourceHelper *createHelper(MemoryManager &manager) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

  tovra::ContentHandler *getContentHandler() override { return &m_contentHandler; }
  tovra::DTDHandler *getDTDHandler() override { return &m_contentHandler; }
  tovra::LexicalHandler *getLexicalHandler() override { return &m_contentHandler; }

private:
  KestroSourceTreeDOMSupport m_domSupport;
  KestroSourceTreeParserLiaison m_parserLiaison;
  KestroSourceTreeContentHandler m_contentHandler;
  KestroDOMString m_uri;
};

} // namespace kestro
