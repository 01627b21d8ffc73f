/*
 * Parses one input into a source tree while the object is being constructed, and keeps the
 * document and its URI for later transforms. The constructor sets the liaison options before the
 * single parse call, since that call is where they take effect. createHelper then lends the DOM
 * support of this parse to a new helper, so a transform can still ask about the source while it
 * loads its own documents through another liaison.
 */
#include "kestro/api/KestroDefaultParsedSource.hpp"

#include "kestro/api/KestroDefaultParsedSourceHelper.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"

namespace kestro {

KestroDefaultParsedSource *KestroDefaultParsedSource::create(
    MemoryManager &manager, const tovra::InputSource &input, bool validate,
    tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver,
    tovra::XMLEntityResolver *xmlEntityResolver, const KestroDOMChar *externalSchemaLocation,
    const KestroDOMChar *externalNoNamespaceSchemaLocation, bool poolAllTextNodes) {
  return new (&manager) KestroDefaultParsedSource(
      input, validate, errorHandler, entityResolver, xmlEntityResolver, externalSchemaLocation,
      externalNoNamespaceSchemaLocation, poolAllTextNodes, manager);
}

KestroDefaultParsedSource::KestroDefaultParsedSource(
    const tovra::InputSource &input, bool validate, tovra::ErrorHandler *errorHandler,
    tovra::EntityResolver *entityResolver, tovra::XMLEntityResolver *xmlEntityResolver,
    const KestroDOMChar *externalSchemaLocation,
    const KestroDOMChar *externalNoNamespaceSchemaLocation, bool poolAllTextNodes,
    MemoryManager &manager)
    : m_parserLiaison(manager), m_uri(manager) {
  // Joins the DOM support to the liaison that does the parsing; createHelper later passes this
  // same DOM support on to each helper.
  m_domSupport.setParserLiaison(&m_parserLiaison);
  m_parserLiaison.setUseValidation(validate);
  // Just one resolver is handed over: a non-null entityResolver wins, otherwise xmlEntityResolver
  // is used, even when it is null.
  if (entityResolver != nullptr) {
    m_parserLiaison.setEntityResolver(entityResolver);
  } else {
    m_parserLiaison.setXMLEntityResolver(xmlEntityResolver);
  }
  m_parserLiaison.setErrorHandler(errorHandler);
  if (externalSchemaLocation != nullptr) {
    m_parserLiaison.setExternalSchemaLocation(externalSchemaLocation);
  }
  if (externalNoNamespaceSchemaLocation != nullptr) {
    m_parserLiaison.setExternalNoNamespaceSchemaLocation(externalNoNamespaceSchemaLocation);
  }
  m_parserLiaison.setPoolAllText(poolAllTextNodes);

  KestroDocument *const parsed = m_parserLiaison.parseXMLStream(input, KestroDOMString(manager));
  // mapDocument gives the generic pointer from the parse as the source-tree type that m_document
  // holds.
  m_document = m_parserLiaison.mapDocument(parsed);
  makeURI(input, m_uri);
}

KestroDefaultParsedSource::~KestroDefaultParsedSource() = default;

KestroDocument *KestroDefaultParsedSource::getDocument() const { return m_document; }

KestroParsedSourceHelper *KestroDefaultParsedSource::createHelper(MemoryManager &manager) const {
  return KestroDefaultParsedSourceHelper::create(m_domSupport, manager);
}

} // namespace kestro
