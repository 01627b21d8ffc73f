// A parsed source whose document the host builds by sending parse events.
#pragma once

#include "kestro/api/KestroParsedSource.hpp"

namespace tovra {
class ContentHandler;
class DTDHandler;
class LexicalHandler;
} // namespace tovra

namespace kestro {

/// The host sends SAX2 events (startDocument ... endDocument) to the three handlers; the
/// document they build is then transformed like any parsed source. The handlers belong
/// to the builder.
class KestroDocumentBuilder : public KestroParsedSource {
public:
  ~KestroDocumentBuilder() override;

  virtual tovra::ContentHandler *getContentHandler() = 0;
  virtual tovra::DTDHandler *getDTDHandler() = 0;
  virtual tovra::LexicalHandler *getLexicalHandler() = 0;

protected:
  KestroDocumentBuilder() = default;
};

} // namespace kestro
