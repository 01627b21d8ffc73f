/*
 * Builds a parsed source by running the parser library's DOM parser inside the constructor, so the
 * parse is over before the object can be used. The constructor first sets validation, entity
 * resolver, error handler and schema locations on its own liaison, then parses, then derives the
 * URI from the same input. Helpers for transforms are separate objects with a liaison of their
 * own.
 */
#include "kestro/api/TovraDOMParsedSource.hpp"

#include "kestro/api/TovraDOMParsedSourceHelper.hpp"

namespace kestro {

TovraDOMParsedSource *TovraDOMParsedSource::create(
    MemoryManager &manager, const tovra::InputSource &input, bool validate,
    tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver,
    tovra::XMLEntityResolver *xmlEntityResolver, const KestroDOMChar *externalSchemaLocation,
    const KestroDOMChar *externalNoNamespaceSchemaLocation) {
  return new (&manager)
      TovraDOMParsedSource(input, validate, errorHandler, entityResolver, xmlEntityResolver,
                           externalSchemaLocation, externalNoNamespaceSchemaLocation, manager);
}

TovraDOMParsedSource::TovraDOMParsedSource(
    const tovra::InputSource &input, bool validate, tovra::ErrorHandler *errorHandler,
    tovra::EntityResolver *entityResolver, tovra::XMLEntityResolver *xmlEntityResolver,
    const KestroDOMChar *externalSchemaLocation,
    const KestroDOMChar *externalNoNamespaceSchemaLocation, MemoryManager &manager)
    : m_parserLiaison(manager), m_uri(manager) {
  m_parserLiaison.setUseValidation(validate);
  // Only one resolver is installed: the plain one wins, and the other is ignored when both are
  // given.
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
  // The settings above must be in place by now, because the only parse runs here.
  m_document = m_parserLiaison.parseXMLStream(input, KestroDOMString(manager));
  makeURI(input, m_uri);
}

TovraDOMParsedSource::~TovraDOMParsedSource() = default;

KestroParsedSourceHelper *TovraDOMParsedSource::createHelper(MemoryManager &manager) const {
  return TovraDOMParsedSourceHelper::create(manager);
}

} // namespace kestro
