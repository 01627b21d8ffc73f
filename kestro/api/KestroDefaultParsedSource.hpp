// A source document parsed into the library's own source tree.
#pragma once

#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

namespace tovra {
class EntityResolver;
class ErrorHandler;
class XMLEntityResolver;
} // namespace tovra

namespace kestro {

/// Parses its input once, at construction, into a source-tree document owned by its own
/// liaison. Parse failures propagate as the parser's exceptions and leave nothing behind.
class KestroDefaultParsedSource : public KestroParsedSource {
public:
  /// The schema locations may be null (none).
  static KestroDefaultParsedSource *
  create(MemoryManager &manager, const tovra::InputSource &input, bool validate,
         tovra::ErrorHandler *errorHandler, tovra::EntityResolver *entityResolver,
         tovra::XMLEntityResolver *xmlEntityResolver, const KestroDOMChar *externalSchemaLocation,
         const KestroDOMChar *externalNoNamespaceSchemaLocation, bool poolAllTextNodes);

  KestroDefaultParsedSource(const tovra::InputSource &input, bool validate,
                            tovra::ErrorHandler *errorHandler,
                            tovra::EntityResolver *entityResolver,
                            tovra::XMLEntityResolver *xmlEntityResolver,
                            const KestroDOMChar *externalSchemaLocation,
                            const KestroDOMChar *externalNoNamespaceSchemaLocation,
                            bool poolAllTextNodes, MemoryManager &manager);
  ~KestroDefaultParsedSource() override;

  KestroDocument *getDocument() const override;
  KestroParsedSourceHelper *createHelper(MemoryManager &manager) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

  const KestroSourceTreeDOMSupport &getDOMSupport() const { return m_domSupport; }

private:
  KestroSourceTreeParserLiaison m_parserLiaison;
  KestroSourceTreeDOMSupport m_domSupport;
  KestroSourceTreeDocument *m_document = nullptr;
  KestroDOMString m_uri;
};

} // namespace kestro
