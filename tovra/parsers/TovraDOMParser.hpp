// The DOM parser of the parser layer.
#pragma once

#include "tovra/dom/impl/DOMManagerAllocator.hpp"
#include "tovra/dom/impl/DOMTreeBuilder.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMemory.hpp"

#include <memory>
#include <string>

namespace tovra {

class DOMDocument;
class EntityResolver;
class ErrorHandler;
class InputSource;
class SAX2XMLReaderImpl;
class XMLEntityResolver;
class XMLGrammarPool;
class XMLValidator;

/// Parses XML into a DOMDocument. The parser owns the document of its last
/// successful parse: getDocument() lends it, the next parse or the parser's
/// destruction releases it. adoptDocument() hands it to the caller, who then
/// releases it with DOMDocument::release(). A parse that fails throws (a
/// SAXParseException for errors in the document) and leaves no document.
///
/// Defaults: no validation, namespaces off, ignorable white space kept,
/// stop at the first fatal error, entity references expanded, comments kept.
/// Handlers and resolvers are borrowed.
class TovraDOMParser : public XMemory {
public:
  enum ValSchemes { Val_Never, Val_Always, Val_Auto };

  /// `valToAdopt` is adopted and deleted with the parser; validation itself is
  /// done by the layer's back end. `gramPool` is borrowed.
  explicit TovraDOMParser(XMLValidator *const valToAdopt = nullptr,
                          MemoryManager *const manager = XMLPlatformUtils::fgMemoryManager,
                          XMLGrammarPool *const gramPool = nullptr);
  ~TovraDOMParser();
  TovraDOMParser(const TovraDOMParser &) = delete;
  TovraDOMParser &operator=(const TovraDOMParser &) = delete;

  void parse(const InputSource &source);
  /// A local path or a file URL; relative paths are taken against the current directory.
  void parse(const XMLCh *const systemId);
  void parse(const char *const systemId);

  /// The document of the last successful parse, owned by the parser (null
  /// when there is none or it was adopted).
  DOMDocument *getDocument() const { return fDocument; }
  /// The same document, now owned by the caller; the parser forgets it.
  DOMDocument *adoptDocument();
  /// Releases the parser's document, if it has one.
  void resetDocument();

  ValSchemes getValidationScheme() const { return fValidation; }
  void setValidationScheme(const ValSchemes scheme) { fValidation = scheme; }
  bool getDoNamespaces() const { return fOptions.namespaces; }
  void setDoNamespaces(const bool on) { fOptions.namespaces = on; }
  /// With validation on, also validate against XML Schema (default false).
  bool getDoSchema() const { return fDoSchema; }
  void setDoSchema(const bool on) { fDoSchema = on; }
  bool getIncludeIgnorableWhitespace() const { return fOptions.includeIgnorableWhitespace; }
  void setIncludeIgnorableWhitespace(const bool on) { fOptions.includeIgnorableWhitespace = on; }
  bool getExitOnFirstFatalError() const { return fExitOnFirstFatalError; }
  void setExitOnFirstFatalError(const bool on) { fExitOnFirstFatalError = on; }
  /// When on, a general entity's expansion is kept under a read-only entity
  /// reference node. This needs the reader to report general entity
  /// boundaries; where it does not, the expansion arrives as plain content.
  bool getCreateEntityReferenceNodes() const { return fOptions.createEntityReferenceNodes; }
  void setCreateEntityReferenceNodes(const bool on) { fOptions.createEntityReferenceNodes = on; }
  bool getCreateCommentNodes() const { return fOptions.createCommentNodes; }
  void setCreateCommentNodes(const bool on) { fOptions.createCommentNodes = on; }
  bool getLoadExternalDTD() const { return fLoadExternalDTD; }
  void setLoadExternalDTD(const bool on) { fLoadExternalDTD = on; }
  /// Whether anything outside the document may be read (default true); see
  /// XMLUni::fgTovraLoadExternalEntities.
  bool getLoadExternalEntities() const { return fLoadExternalEntities; }
  void setLoadExternalEntities(const bool on) { fLoadExternalEntities = on; }

  /// Schema locations used when schema validation is on; null or empty clears.
  const XMLCh *getExternalSchemaLocation() const;
  void setExternalSchemaLocation(const XMLCh *const locations);
  const XMLCh *getExternalNoNamespaceSchemaLocation() const;
  void setExternalNoNamespaceSchemaLocation(const XMLCh *const location);

  ErrorHandler *getErrorHandler() const { return fErrorHandler; }
  void setErrorHandler(ErrorHandler *const handler) { fErrorHandler = handler; }
  EntityResolver *getEntityResolver() const { return fEntityResolver; }
  void setEntityResolver(EntityResolver *const resolver) { fEntityResolver = resolver; }
  XMLEntityResolver *getXMLEntityResolver() const { return fXMLEntityResolver; }
  void setXMLEntityResolver(XMLEntityResolver *const resolver) { fXMLEntityResolver = resolver; }

  /// Errors and fatal errors reported during the last parse.
  XMLSize_t getErrorCount() const;
  MemoryManager *getMemoryManager() const { return fMemoryManager; }

private:
  using Text = std::basic_string<XMLCh, std::char_traits<XMLCh>, impl::DOMManagerAllocator<XMLCh>>;
  struct ReaderDeleter {
    void operator()(SAX2XMLReaderImpl *reader) const;
  };
  struct ValidatorDeleter {
    void operator()(XMLValidator *validator) const;
  };

  void configure();
  template <class Parse> void run(const XMLCh *documentURI, Parse &&parse);

  MemoryManager *fMemoryManager;
  std::unique_ptr<XMLValidator, ValidatorDeleter> fValidator;
  impl::DOMTreeBuilder fBuilder;
  // After the builder, so that the reader, which holds it as its handlers, goes first.
  std::unique_ptr<SAX2XMLReaderImpl, ReaderDeleter> fReader;
  impl::DOMTreeBuilder::Options fOptions;
  DOMDocument *fDocument = nullptr;
  ValSchemes fValidation = Val_Never;
  bool fDoSchema = false;
  bool fExitOnFirstFatalError = true;
  bool fLoadExternalDTD = true;
  bool fLoadExternalEntities = true;
  Text fSchemaLocation;
  Text fNoNamespaceSchemaLocation;
  ErrorHandler *fErrorHandler = nullptr;
  EntityResolver *fEntityResolver = nullptr;
  XMLEntityResolver *fXMLEntityResolver = nullptr;
};

} // namespace tovra
