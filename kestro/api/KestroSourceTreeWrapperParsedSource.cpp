/*
 * Presents an existing document as a parsed source without parsing it or taking ownership. Only
 * the URI gets a string of its own, built with the given manager. createHelper passes on just the
 * DOM support, since each helper makes its own liaison.
 */
#include "kestro/api/KestroSourceTreeWrapperParsedSource.hpp"

#include "kestro/api/KestroDefaultParsedSourceHelper.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"

namespace kestro {

KestroSourceTreeWrapperParsedSource::KestroSourceTreeWrapperParsedSource(
    KestroSourceTreeDocument *document, KestroSourceTreeParserLiaison &parserLiaison,
    KestroSourceTreeDOMSupport &domSupport, const KestroDOMString &uri, MemoryManager &manager)
    : m_parserLiaison(parserLiaison), m_domSupport(domSupport), m_document(document),
      m_uri(uri, manager) {}

KestroSourceTreeWrapperParsedSource::~KestroSourceTreeWrapperParsedSource() = default;

KestroDocument *KestroSourceTreeWrapperParsedSource::getDocument() const { return m_document; }

KestroParsedSourceHelper *
KestroSourceTreeWrapperParsedSource::createHelper(MemoryManager &manager) const {
  return KestroDefaultParsedSourceHelper::create(m_domSupport, manager);
}

} // namespace kestro
