// A source-tree document the host already has, used as a parsed source.
#pragma once

#include "kestro/api/KestroParsedSource.hpp"

namespace kestro {

class KestroSourceTreeDOMSupport;
class KestroSourceTreeDocument;
class KestroSourceTreeParserLiaison;

/// Wraps the caller's document, liaison and DOM support, all borrowed: they must outlive
/// the wrapper and every transform over it.
class KestroSourceTreeWrapperParsedSource : public KestroParsedSource {
public:
  KestroSourceTreeWrapperParsedSource(KestroSourceTreeDocument *document,
                                      KestroSourceTreeParserLiaison &parserLiaison,
                                      KestroSourceTreeDOMSupport &domSupport,
                                      const KestroDOMString &uri,
                                      MemoryManager &manager = KestroMemMgrs::getDefault());
  ~KestroSourceTreeWrapperParsedSource() override;

  KestroDocument *getDocument() const override;
  KestroParsedSourceHelper *createHelper(MemoryManager &manager) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

  KestroSourceTreeParserLiaison &getParserLiaison() const { return m_parserLiaison; }
  KestroSourceTreeDOMSupport &getDOMSupport() const { return m_domSupport; }

private:
  KestroSourceTreeParserLiaison &m_parserLiaison;
  KestroSourceTreeDOMSupport &m_domSupport;
  KestroSourceTreeDocument *m_document;
  KestroDOMString m_uri;
};

} // namespace kestro
