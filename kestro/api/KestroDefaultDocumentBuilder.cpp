/*
 * Builds a source-tree document from SAX events instead of parsed text. The constructor has its
 * liaison create an empty document and gives it to the content handler, and events sent to that
 * handler then fill it. The liaison owns the document, so the pointer from getDocument must not
 * outlive the builder.
 */
#include "kestro/api/KestroDefaultDocumentBuilder.hpp"

#include "kestro/api/KestroDefaultParsedSourceHelper.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"

namespace kestro {

KestroDefaultDocumentBuilder *KestroDefaultDocumentBuilder::create(MemoryManager &manager,
                                                                   const KestroDOMString &uri) {
  return new (&manager) KestroDefaultDocumentBuilder(manager, uri);
}

KestroDefaultDocumentBuilder::KestroDefaultDocumentBuilder(MemoryManager &manager,
                                                           const KestroDOMString &uri)
    : m_parserLiaison(m_domSupport, manager), m_contentHandler(manager, nullptr, true),
      m_uri(uri, manager) {
  // Set here so that the handler has a target before a caller can send events.
  m_contentHandler.setDocument(m_parserLiaison.createKestroSourceTreeDocument());
}

KestroDefaultDocumentBuilder::~KestroDefaultDocumentBuilder() = default;

KestroDocument *KestroDefaultDocumentBuilder::getDocument() const {
  return m_contentHandler.getDocument();
}

KestroParsedSourceHelper *KestroDefaultDocumentBuilder::createHelper(MemoryManager &manager) const {
  return KestroDefaultParsedSourceHelper::create(m_domSupport, manager);
}

} // namespace kestro
