// The SAX2 reader of the parser layer.
#pragma once

#include "tovra/sax2/SAX2XMLReader.hpp"

#include <memory>

namespace tovra {

class XMLGrammarPool;
namespace detail {
// Declared but not defined here, which keeps the internal driver header away from users of this
// class. Constructor and destructor must therefore stay out of line.
class XmlParseDriver;
}

/// A reusable SAX2 reader (one parse at a time). All allocation of the reader itself
/// goes through `manager` (the default manager when null).
class SAX2XMLReaderImpl : public SAX2XMLReader {
public:
  explicit SAX2XMLReaderImpl(MemoryManager *const manager = nullptr,
                             XMLGrammarPool *const gramPool = nullptr);
  ~SAX2XMLReaderImpl() override;

  ContentHandler *getContentHandler() const override;
  DTDHandler *getDTDHandler() const override;
  EntityResolver *getEntityResolver() const override;
  XMLEntityResolver *getXMLEntityResolver() const override;
  ErrorHandler *getErrorHandler() const override;
  LexicalHandler *getLexicalHandler() const override;
  DeclHandler *getDeclarationHandler() const override;

  void setContentHandler(ContentHandler *const handler) override;
  void setDTDHandler(DTDHandler *const handler) override;
  void setEntityResolver(EntityResolver *const resolver) override;
  void setXMLEntityResolver(XMLEntityResolver *const resolver) override;
  void setErrorHandler(ErrorHandler *const handler) override;
  void setLexicalHandler(LexicalHandler *const handler) override;
  void setDeclarationHandler(DeclHandler *const handler) override;

  // Throws SAXNotSupportedException during a parse and SAXNotRecognizedException for an unknown
  // name; in both cases no setting changes.
  void setFeature(const XMLCh *const name, const bool value) override;
  bool getFeature(const XMLCh *const name) const override;
  void setProperty(const XMLCh *const name, void *value) override;
  // The result is borrowed from the reader and null when the location is empty.
  void *getProperty(const XMLCh *const name) const override;

  void parse(const InputSource &source) override;
  void parse(const XMLCh *const systemId) override;
  void parse(const char *const systemId) override;

  XMLSize_t getErrorCount() const override;
  bool getExitOnFirstFatalError() const override;
  void setExitOnFirstFatalError(const bool newState) override;

  MemoryManager *getMemoryManager() const { return fMemoryManager; }

private:
  // Declared before fDriver because members are initialised in this order and the driver is
  // constructed with this pointer. It already has the default filled in for null.
  MemoryManager *fMemoryManager;
  std::unique_ptr<detail::XmlParseDriver> fDriver;
  // Kept apart from the driver's validation value, which cannot record a dynamic request while it
  // is Never.
  bool fDynamic = false;
};

} // namespace tovra
