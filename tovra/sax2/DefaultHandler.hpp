// Do-nothing implementations of every SAX2 handler, to derive from.
#pragma once

#include "tovra/sax/DTDHandler.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/sax2/DeclHandler.hpp"
#include "tovra/sax2/LexicalHandler.hpp"

namespace tovra {

/// Every event ignored, except that fatalError throws the exception it is given
/// (errors and warnings are ignored); resolveEntity returns null.
class DefaultHandler : public EntityResolver,
                       public DTDHandler,
                       public ContentHandler,
                       public ErrorHandler,
                       public LexicalHandler,
                       public DeclHandler {
public:
  // Top-level const on a parameter is not part of the signature, so a derived class may drop it
  // and still override this; `override` makes the compiler reject a real mismatch with the
  // interface.
  void characters(const XMLCh *const, const XMLSize_t) override {}
  void endDocument() override {}
  void endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const) override {}
  void ignorableWhitespace(const XMLCh *const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh *const, const XMLCh *const) override {}
  // The pointer is dropped and no field keeps it, so a derived handler that reports positions must
  // override this and store it.
  void setDocumentLocator(const Locator *const) override {}
  void startDocument() override {}
  void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                    const Attributes &) override {}
  void startPrefixMapping(const XMLCh *const, const XMLCh *const) override {}
  void endPrefixMapping(const XMLCh *const) override {}
  void skippedEntity(const XMLCh *const) override {}

  // Null offers no substitute input, whatever the identifiers.
  InputSource *resolveEntity(const XMLCh *const, const XMLCh *const) override { return nullptr; }

  void warning(const SAXParseException &) override {}
  // Leaves no trace of the error, so a derived class that must notice one overrides this.
  void error(const SAXParseException &) override {}
  // Throws a copy of static type SAXParseException, so anything a subclass adds is lost. An
  // override that returns instead does not keep the parse going: the reader still ends it with a
  // SAXParseException.
  void fatalError(const SAXParseException &exc) override { throw exc; }
  // There is no state here to clear; a derived class that collects errors can empty its record
  // here.
  void resetErrors() override {}

  void notationDecl(const XMLCh *const, const XMLCh *const, const XMLCh *const) override {}
  void unparsedEntityDecl(const XMLCh *const, const XMLCh *const, const XMLCh *const,
                          const XMLCh *const) override {}
  void resetDocType() override {}

  void comment(const XMLCh *const, const XMLSize_t) override {}
  void endCDATA() override {}
  void endDTD() override {}
  void endEntity(const XMLCh *const) override {}
  void startCDATA() override {}
  void startDTD(const XMLCh *const, const XMLCh *const, const XMLCh *const) override {}
  void startEntity(const XMLCh *const) override {}

  void elementDecl(const XMLCh *const, const XMLCh *const) override {}
  // For an attribute declared `b CDATA #IMPLIED`, mode is "#IMPLIED" and value is null; for `b
  // CDATA "x"`, mode is null and value is "x".
  void attributeDecl(const XMLCh *const, const XMLCh *const, const XMLCh *const, const XMLCh *const,
                     const XMLCh *const) override {}
  void internalEntityDecl(const XMLCh *const, const XMLCh *const) override {}
  void externalEntityDecl(const XMLCh *const, const XMLCh *const, const XMLCh *const) override {}
};

} // namespace tovra
