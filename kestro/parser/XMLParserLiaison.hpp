// The abstract parser liaison: turns input sources into documents it owns.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace tovra {
class DocumentHandler;
class EntityResolver;
class ErrorHandler;
class InputSource;
class XMLEntityResolver;
} // namespace tovra

namespace kestro {

class ExecutionContext;
class KestroDocument;

/// Parses documents through the parser library and owns every document it returns until
/// destroyDocument(), reset() or its own destruction. Resolvers, error handler and
/// execution context are borrowed.
class XMLParserLiaison {
public:
  virtual ~XMLParserLiaison();

  /// Destroys every document the liaison made.
  virtual void reset() = 0;
  virtual ExecutionContext *getExecutionContext() const = 0;
  virtual MemoryManager &getMemoryManager() = 0;
  virtual void setExecutionContext(ExecutionContext &context) = 0;
  /// Sends SAX1 events to a caller's handler; builds nothing.
  virtual void parseXMLStream(const tovra::InputSource &inputSource,
                              tovra::DocumentHandler &handler,
                              const KestroDOMString &identifier) = 0;
  /// A new document, owned by the liaison. Parse errors end in an exception and leave
  /// nothing behind.
  virtual KestroDocument *parseXMLStream(const tovra::InputSource &inputSource,
                                         const KestroDOMString &identifier) = 0;
  virtual void destroyDocument(KestroDocument *document) = 0;
  virtual int getIndent() const = 0;
  virtual void setIndent(int indent) = 0;
  virtual bool getUseValidation() const = 0;
  virtual void setUseValidation(bool flag) = 0;
  /// Sets result to the liaison's name and returns it.
  virtual const KestroDOMString &getParserDescription(KestroDOMString &result) const = 0;
  virtual tovra::EntityResolver *getEntityResolver() const = 0;
  virtual void setEntityResolver(tovra::EntityResolver *resolver) = 0;
  virtual tovra::XMLEntityResolver *getXMLEntityResolver() const = 0;
  virtual void setXMLEntityResolver(tovra::XMLEntityResolver *resolver) = 0;
  virtual tovra::ErrorHandler *getErrorHandler() const = 0;
  virtual void setErrorHandler(tovra::ErrorHandler *handler) = 0;

protected:
  XMLParserLiaison() = default;
  XMLParserLiaison(const XMLParserLiaison &) = delete;
  XMLParserLiaison &operator=(const XMLParserLiaison &) = delete;
};

} // namespace kestro
