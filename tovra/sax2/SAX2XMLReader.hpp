// The SAX2 reader interface.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

class ContentHandler;
class DTDHandler;
class DeclHandler;
class EntityResolver;
class ErrorHandler;
class InputSource;
class LexicalHandler;
class XMLEntityResolver;

/// Parses a document and reports it to the handlers set on it, synchronously and in
/// document order. Handlers are borrowed. A parse ends with a SAXParseException after
/// any fatal error (including namespace errors), whatever the error handler did; an
/// exception thrown by a handler leaves parse unchanged.
class SAX2XMLReader : public XMemory {
public:
  virtual ~SAX2XMLReader() = default;

  virtual ContentHandler *getContentHandler() const = 0;
  virtual DTDHandler *getDTDHandler() const = 0;
  virtual EntityResolver *getEntityResolver() const = 0;
  virtual XMLEntityResolver *getXMLEntityResolver() const = 0;
  virtual ErrorHandler *getErrorHandler() const = 0;
  virtual LexicalHandler *getLexicalHandler() const = 0;
  virtual DeclHandler *getDeclarationHandler() const = 0;

  virtual void setContentHandler(ContentHandler *const handler) = 0;
  virtual void setDTDHandler(DTDHandler *const handler) = 0;
  virtual void setEntityResolver(EntityResolver *const resolver) = 0;
  virtual void setXMLEntityResolver(XMLEntityResolver *const resolver) = 0;
  virtual void setErrorHandler(ErrorHandler *const handler) = 0;
  virtual void setLexicalHandler(LexicalHandler *const handler) = 0;
  virtual void setDeclarationHandler(DeclHandler *const handler) = 0;

  /// Features: XMLUni::fgSAX2CoreNameSpaces (default true),
  /// fgSAX2CoreNameSpacePrefixes (false), fgSAX2CoreValidation (false),
  /// fgTovraDynamic (false), fgTovraSchema (true), fgTovraLoadExternalDTD (true),
  /// fgTovraLoadExternalEntities (true), fgTovraContinueAfterFatalError (false). Unknown names throw
  /// SAXNotRecognizedException; changes during a parse throw SAXNotSupportedException.
  virtual void setFeature(const XMLCh *const name, const bool value) = 0;
  virtual bool getFeature(const XMLCh *const name) const = 0;
  /// Properties: the two external schema locations (`const XMLCh*`, copied; null
  /// clears).
  virtual void setProperty(const XMLCh *const name, void *value) = 0;
  virtual void *getProperty(const XMLCh *const name) const = 0;

  virtual void parse(const InputSource &source) = 0;
  /// A system id: an absolute URL or a local path (relative to the current directory).
  virtual void parse(const XMLCh *const systemId) = 0;
  virtual void parse(const char *const systemId) = 0;

  /// Errors and fatal errors reported by the last parse.
  virtual XMLSize_t getErrorCount() const = 0;
  /// Kept as a setting only: the parse always ends at the first fatal error.
  virtual bool getExitOnFirstFatalError() const = 0;
  virtual void setExitOnFirstFatalError(const bool newState) = 0;

protected:
  SAX2XMLReader() = default;
  SAX2XMLReader(const SAX2XMLReader &) = delete;
  SAX2XMLReader &operator=(const SAX2XMLReader &) = delete;
};

} // namespace tovra
