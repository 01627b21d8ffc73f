// The SAX1 parser of the parser layer.
#pragma once

#include "tovra/util/XMemory.hpp"

#include <memory>

namespace tovra {

class DocumentHandler;
class DTDHandler;
class EntityResolver;
class ErrorHandler;
class InputSource;
class XMLEntityResolver;
class XMLGrammarPool;
class XMLValidator;
namespace detail {
class XmlParseDriver;
class Sax1Adapter;
} // namespace detail

/// A reusable SAX1 parser. Elements and attributes are reported by qualified name;
/// namespace declarations are ordinary attributes. With namespaces off, prefixes are
/// not checked. Val_Auto validates documents that have a DOCTYPE (or, with schema
/// processing on, external schema locations). The parse always ends at the first
/// fatal error; the exit-on-first-fatal-error setting is kept but changes nothing. Handlers are
/// borrowed; a validator passed in is adopted (validation is done by the back end itself).
class SAXParser : public XMemory {
public:
  enum ValSchemes { Val_Never, Val_Always, Val_Auto };

  explicit SAXParser(XMLValidator *const valToAdopt = nullptr,
                     MemoryManager *const manager = nullptr,
                     XMLGrammarPool *const gramPool = nullptr);
  ~SAXParser();
  SAXParser(const SAXParser &) = delete;
  SAXParser &operator=(const SAXParser &) = delete;

  DocumentHandler *getDocumentHandler() const { return fDocHandler; }
  EntityResolver *getEntityResolver() const;
  XMLEntityResolver *getXMLEntityResolver() const;
  ErrorHandler *getErrorHandler() const;
  DTDHandler *getDTDHandler() const;
  bool getDoNamespaces() const;
  ValSchemes getValidationScheme() const { return fValScheme; }
  bool getDoSchema() const;
  bool getExitOnFirstFatalError() const;
  const XMLCh *getExternalSchemaLocation() const;
  const XMLCh *getExternalNoNamespaceSchemaLocation() const;
  XMLSize_t getErrorCount() const;
  /// Whether anything outside the document may be read (default true); see
  /// XMLUni::fgTovraLoadExternalEntities.
  bool getLoadExternalEntities() const;

  void setDocumentHandler(DocumentHandler *const handler) { fDocHandler = handler; }
  void setEntityResolver(EntityResolver *const resolver);
  void setXMLEntityResolver(XMLEntityResolver *const resolver);
  void setErrorHandler(ErrorHandler *const handler);
  void setDTDHandler(DTDHandler *const handler);
  void setDoNamespaces(const bool newState);
  void setValidationScheme(const ValSchemes newScheme);
  void setDoSchema(const bool newState);
  void setExitOnFirstFatalError(const bool newState);
  void setExternalSchemaLocation(const XMLCh *const schemaLocation);
  void setExternalNoNamespaceSchemaLocation(const XMLCh *const noNamespaceSchemaLocation);
  void setLoadExternalEntities(const bool newState);

  void parse(const InputSource &source);
  void parse(const XMLCh *const systemId);
  void parse(const char *const systemId);

private:
  void applyValidation();

  MemoryManager *fMemoryManager;
  std::unique_ptr<XMLValidator> fValidator;
  DocumentHandler *fDocHandler = nullptr;
  ValSchemes fValScheme = Val_Never;
  std::unique_ptr<detail::XmlParseDriver> fDriver;
  std::unique_ptr<detail::Sax1Adapter> fAdapter;
};

} // namespace tovra
