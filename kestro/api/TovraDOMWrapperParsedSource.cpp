/*
 * Presents a DOM document the host already has as a parsed source, without parsing anything. The
 * constructor asks the caller's liaison for a wrapper document and the destructor gives it back to
 * the same liaison, which must therefore outlive this object. Helpers for transforms get a fresh
 * liaison instead of the caller's.
 */
#include "kestro/api/TovraDOMWrapperParsedSource.hpp"

#include "kestro/api/TovraDOMParsedSourceHelper.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"

namespace kestro {

TovraDOMWrapperParsedSource::TovraDOMWrapperParsedSource(const tovra::DOMDocument *document,
                                                         TovraParserLiaison &parserLiaison,
                                                         TovraDOMSupport &domSupport,
                                                         const KestroDOMString &uri,
                                                         MemoryManager &manager)
    : m_parserLiaison(parserLiaison), m_domSupport(domSupport),
      m_document(parserLiaison.createDocument(document, true, true, true)), m_uri(uri, manager) {}

TovraDOMWrapperParsedSource::~TovraDOMWrapperParsedSource() {
  m_parserLiaison.destroyDocument(m_document);
}

KestroParsedSourceHelper *TovraDOMWrapperParsedSource::createHelper(MemoryManager &manager) const {
  return TovraDOMParsedSourceHelper::create(manager);
}

} // namespace kestro
