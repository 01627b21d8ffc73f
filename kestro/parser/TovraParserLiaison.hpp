// The parser liaison that keeps parsed documents as wrapped parser-library DOMs.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "tovra/sax/ErrorHandler.hpp"

#include <memory>
#include <unordered_map>

namespace tovra {
class DOMDocument;
class TovraDOMParser;
} // namespace tovra

namespace kestro {

class TovraDocumentWrapper;

/// Lets the parser library build its W3C DOM and presents that DOM through the node model
/// (TovraDocumentWrapper). Documents it parsed belong to it, DOM and wrapper alike, until
/// destroyDocument(), reset() or its destruction; a host DOM wrapped with createDocument
/// stays the host's (only the wrapper is the liaison's). The DOM parser is made on first
/// use and reused. Resolvers, the error handler and the execution context are borrowed.
/// It is also the default error handler of its parses. Not synchronised.
class TovraParserLiaison : public XMLParserLiaison, public tovra::ErrorHandler {
public:
  explicit TovraParserLiaison(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~TovraParserLiaison() override;

  // XMLParserLiaison
  /// Releases every DOM the liaison owns, destroys every wrapper and forgets the execution
  /// context.
  void reset() override;
  ExecutionContext *getExecutionContext() const override;
  MemoryManager &getMemoryManager() override;
  void setExecutionContext(ExecutionContext &context) override;
  /// SAX1 events to handler, from a parser made for this call (no validation, no namespace
  /// processing).
  void parseXMLStream(const tovra::InputSource &inputSource, tovra::DocumentHandler &handler,
                      const KestroDOMString &identifier) override;
  /// A new wrapped document built with the liaison's current settings. A parse that fails
  /// throws and leaves nothing behind.
  KestroDocument *parseXMLStream(const tovra::InputSource &inputSource,
                                 const KestroDOMString &identifier) override;
  /// Destroys a wrapper this liaison made, and its DOM when the liaison owns it; a document
  /// the liaison does not know is left alone.
  void destroyDocument(KestroDocument *document) override;
  int getIndent() const override;
  void setIndent(int indent) override;
  bool getUseValidation() const override;
  void setUseValidation(bool flag) override;
  /// "Tovra".
  const KestroDOMString &getParserDescription(KestroDOMString &result) const override;
  tovra::EntityResolver *getEntityResolver() const override;
  void setEntityResolver(tovra::EntityResolver *resolver) override;
  tovra::XMLEntityResolver *getXMLEntityResolver() const override;
  void setXMLEntityResolver(tovra::XMLEntityResolver *resolver) override;
  /// The liaison itself unless the caller set another handler.
  tovra::ErrorHandler *getErrorHandler() const override;
  /// Null restores the liaison itself.
  void setErrorHandler(tovra::ErrorHandler *handler) override;

  /// Destroys every wrapper over this DOM document (and the DOM, when the liaison owns it).
  virtual void destroyDocument(tovra::DOMDocument *tovraDocument);
  /// A new, empty DOM document, wrapped in mapping mode and owned by the caller, who
  /// releases it (after destroyDocument) with DOMDocument::release().
  virtual tovra::DOMDocument *createDOMFactory();
  virtual bool getIncludeIgnorableWhitespace() const;
  virtual void setIncludeIgnorableWhitespace(bool include);
  virtual bool getDoNamespaces() const;
  virtual void setDoNamespaces(bool newState);
  virtual bool getExitOnFirstFatalError() const;
  virtual void setExitOnFirstFatalError(bool newState);
  virtual const KestroDOMString &getExternalSchemaLocation() const;
  virtual void setExternalSchemaLocation(const KestroDOMChar *location);
  virtual const KestroDOMString &getExternalNoNamespaceSchemaLocation() const;
  virtual void setExternalNoNamespaceSchemaLocation(const KestroDOMChar *location);

  /// Whether parses may read anything outside the document: external DTD subsets,
  /// external entities, schemas (default true). When off, a reference to an external
  /// entity ends the parse with a fatal error and resolvers are not asked.
  bool getLoadExternalEntities() const { return m_loadExternalEntities; }
  void setLoadExternalEntities(bool flag) { m_loadExternalEntities = flag; }

  /// Wraps a caller's DOM document with the current settings; the DOM stays the caller's
  /// and must outlive the wrapper.
  KestroDocument *createDocument(const tovra::DOMDocument *tovraDocument);
  KestroDocument *createDocument(const tovra::DOMDocument *tovraDocument, bool threadSafe,
                                 bool buildWrapper, bool buildMaps);
  /// The wrapper behind a document of this liaison, or null.
  TovraDocumentWrapper *mapDocumentToWrapper(const KestroDocument *document) const;
  /// The DOM document behind a document of this liaison, or null.
  const tovra::DOMDocument *mapToTovraDocument(const KestroDocument *document) const;

  bool getBuildWrapperNodes() const { return m_buildWrapper; }
  void setBuildWrapperNodes(bool flag) { m_buildWrapper = flag; }
  /// Kept for hosts that set it; it changes nothing.
  bool getBuildBridgeNodes() const { return m_buildBridge; }
  void setBuildBridgeNodes(bool flag) { m_buildBridge = flag; }
  bool getThreadSafe() const { return m_threadSafe; }
  void setThreadSafe(bool flag) { m_threadSafe = flag; }
  bool getBuildMaps() const { return m_buildMaps; }
  void setBuildMaps(bool flag) { m_buildMaps = flag; }

  // ErrorHandler: report, then stop on fatal errors, and on errors when validating.
  void warning(const tovra::SAXParseException &exception) override;
  void error(const tovra::SAXParseException &exception) override;
  void fatalError(const tovra::SAXParseException &exception) override;
  void resetErrors() override;

private:
  struct DocumentEntry {
    /// Set when the liaison parsed the DOM and must release it.
    tovra::DOMDocument *ownedDocument;
    TovraDocumentWrapper *wrapper;
  };
  using DocumentMap =
      std::unordered_map<const KestroDocument *, DocumentEntry, std::hash<const KestroDocument *>,
                         std::equal_to<const KestroDocument *>,
                         KestroAllocator<std::pair<const KestroDocument *const, DocumentEntry>>>;
  struct ParserDeleter {
    void operator()(tovra::TovraDOMParser *parser) const;
  };

  tovra::TovraDOMParser &ensureDOMParser();
  KestroDocument *addDocument(const tovra::DOMDocument *tovraDocument,
                              tovra::DOMDocument *ownedDocument, bool threadSafe, bool buildWrapper,
                              bool buildMaps);
  static void destroyEntry(const DocumentEntry &entry);
  /// The report text: the prefix message, then the parser's message and location.
  void formatReport(int prefixCode, const tovra::SAXParseException &exception,
                    KestroDOMString &text) const;
  void report(int prefixCode, bool isError, const tovra::SAXParseException &exception) const;

  MemoryManager &m_manager;
  DocumentMap m_documentMap;
  std::unique_ptr<tovra::TovraDOMParser, ParserDeleter> m_domParser;

  int m_indent = -1;
  bool m_useValidation = false;
  bool m_includeIgnorableWhitespace = true;
  bool m_doNamespaces = true;
  bool m_exitOnFirstFatalError = true;
  bool m_buildWrapper = true;
  bool m_buildBridge = true;
  bool m_threadSafe = false;
  bool m_buildMaps = false;
  bool m_loadExternalEntities = true;
  tovra::EntityResolver *m_entityResolver = nullptr;
  tovra::XMLEntityResolver *m_xmlEntityResolver = nullptr;
  tovra::ErrorHandler *m_errorHandler;
  KestroDOMString m_externalSchemaLocation;
  KestroDOMString m_externalNoNamespaceSchemaLocation;
  ExecutionContext *m_executionContext = nullptr;
};

} // namespace kestro
