// A source document parsed into the parser library's own DOM.
#pragma once

#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"

namespace tovra {
class EntityResolver;
class ErrorHandler;
class XMLEntityResolver;
} // namespace tovra

namespace kestro {

/// Parses its input once, at construction, with the parser library's DOM parser; the
/// document is that DOM wrapped as library nodes, owned by the source's own liaison.
class TovraDOMParsedSource : public KestroParsedSource {
public:
  static TovraDOMParsedSource *
  create(MemoryManager &manager, const tovra::InputSource &input, bool validate,
         tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver,
         tovra::XMLEntityResolver *xmlEntityResolver, const KestroDOMChar *externalSchemaLocation,
         const KestroDOMChar *externalNoNamespaceSchemaLocation);

  TovraDOMParsedSource(const tovra::InputSource &input, bool validate,
                       tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver,
                       tovra::XMLEntityResolver *xmlEntityResolver,
                       const KestroDOMChar *externalSchemaLocation,
                       const KestroDOMChar *externalNoNamespaceSchemaLocation,
                       MemoryManager &manager);
  ~TovraDOMParsedSource() override;

  KestroDocument *getDocument() const override { return m_document; }
  KestroParsedSourceHelper *createHelper(MemoryManager &manager) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

private:
  TovraParserLiaison m_parserLiaison;
  KestroDocument *m_document = nullptr;
  KestroDOMString m_uri;
};

} // namespace kestro
