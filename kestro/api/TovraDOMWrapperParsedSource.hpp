// A parser-library DOM document the host already has, used as a parsed source.
#pragma once

#include "kestro/api/KestroParsedSource.hpp"

namespace tovra {
class DOMDocument;
}

namespace kestro {

class TovraDOMSupport;
class TovraParserLiaison;

/// Wraps the caller's DOM document through the caller's liaison (thread-safe, with the
/// wrapper nodes built up front, so transforms on several threads may read it). The DOM,
/// the liaison and the DOM support are borrowed; the wrapper document is destroyed
/// through the liaison with this object.
class TovraDOMWrapperParsedSource : public KestroParsedSource {
public:
  TovraDOMWrapperParsedSource(const tovra::DOMDocument *document,
                              TovraParserLiaison &parserLiaison, TovraDOMSupport &domSupport,
                              const KestroDOMString &uri,
                              MemoryManager &manager = KestroMemMgrs::getDefault());
  ~TovraDOMWrapperParsedSource() override;

  KestroDocument *getDocument() const override { return m_document; }
  KestroParsedSourceHelper *createHelper(MemoryManager &manager) const override;
  const KestroDOMString &getURI() const override { return m_uri; }

  TovraParserLiaison &getParserLiaison() const { return m_parserLiaison; }
  TovraDOMSupport &getDOMSupport() const { return m_domSupport; }

private:
  TovraParserLiaison &m_parserLiaison;
  TovraDOMSupport &m_domSupport;
  KestroDocument *m_document;
  KestroDOMString m_uri;
};

} // namespace kestro
