// The default parser liaison: parses inputs into source-tree documents.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "tovra/sax/ErrorHandler.hpp"

#include <unordered_map>

namespace tovra {
class ContentHandler;
class DTDHandler;
class LexicalHandler;
class SAX2XMLReader;
} // namespace tovra

namespace kestro {

class KestroSourceTreeDOMSupport;
class KestroSourceTreeDocument;

/// Parses inputs with the parser library's SAX2 reader into KestroSourceTreeDocuments and
/// owns the documents it made until destroyDocument(), reset() or its destruction. The
/// reader is created on first use and reused. Resolvers, error handler and execution
/// context are borrowed. Not synchronised: one thread at a time.
class KestroSourceTreeParserLiaison : public XMLParserLiaison {
public:
  explicit KestroSourceTreeParserLiaison(MemoryManager &manager = KestroMemMgrs::getDefault());
  /// Also binds domSupport to this liaison, so it finds the documents parsed here.
  KestroSourceTreeParserLiaison(KestroSourceTreeDOMSupport &domSupport,
                                MemoryManager &manager = KestroMemMgrs::getDefault());
  ~KestroSourceTreeParserLiaison() override;

  // XMLParserLiaison
  void reset() override;
  ExecutionContext *getExecutionContext() const override;
  MemoryManager &getMemoryManager() override;
  void setExecutionContext(ExecutionContext &context) override;
  void parseXMLStream(const tovra::InputSource &inputSource, tovra::DocumentHandler &handler,
                      const KestroDOMString &identifier) override;
  KestroDocument *parseXMLStream(const tovra::InputSource &inputSource,
                                 const KestroDOMString &identifier) override;
  void destroyDocument(KestroDocument *document) override;
  int getIndent() const override;
  void setIndent(int indent) override;
  bool getUseValidation() const override;
  void setUseValidation(bool flag) override;
  const KestroDOMString &getParserDescription(KestroDOMString &result) const override;
  tovra::EntityResolver *getEntityResolver() const override;
  void setEntityResolver(tovra::EntityResolver *resolver) override;
  tovra::XMLEntityResolver *getXMLEntityResolver() const override;
  void setXMLEntityResolver(tovra::XMLEntityResolver *resolver) override;
  tovra::ErrorHandler *getErrorHandler() const override;
  void setErrorHandler(tovra::ErrorHandler *handler) override;

  /// Parses into caller-supplied handlers (the DTD and lexical handlers may be null).
  virtual void parseXMLStream(const tovra::InputSource &inputSource,
                              tovra::ContentHandler &contentHandler,
                              const KestroDOMString &identifier,
                              tovra::DTDHandler *dtdHandler = nullptr,
                              tovra::LexicalHandler *lexicalHandler = nullptr);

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

  /// The source-tree document behind a document this liaison made, or null.
  KestroSourceTreeDocument *mapDocument(const KestroDocument *document) const;
  /// A new, empty document owned by the liaison (for builders fed by the caller).
  KestroSourceTreeDocument *createKestroSourceTreeDocument();

  bool getPoolAllText() const { return m_poolAllText; }
  void setPoolAllText(bool flag) { m_poolAllText = flag; }

protected:
  /// A new SAX2 reader with namespace processing and prefix reporting on; the caller
  /// owns it.
  virtual tovra::SAX2XMLReader *createReader();

private:
  /// What problems the parser reports go to when the caller set no error handler.
  class DefaultErrorHandler : public tovra::ErrorHandler {
  public:
    explicit DefaultErrorHandler(const KestroSourceTreeParserLiaison &liaison)
        : m_liaison(liaison) {}
    void warning(const tovra::SAXParseException &exc) override;
    void error(const tovra::SAXParseException &exc) override;
    void fatalError(const tovra::SAXParseException &exc) override;
    void resetErrors() override;

  private:
    void report(int prefixCode, const tovra::SAXParseException &exc) const;
    const KestroSourceTreeParserLiaison &m_liaison;
  };

  void configureReader(tovra::SAX2XMLReader &reader);

  using DocumentMap = std::unordered_map<
      const KestroDocument *, KestroSourceTreeDocument *, std::hash<const KestroDocument *>,
      std::equal_to<const KestroDocument *>,
      KestroAllocator<std::pair<const KestroDocument *const, KestroSourceTreeDocument *>>>;

  MemoryManager &m_manager;
  DocumentMap m_documentMap;
  tovra::SAX2XMLReader *m_reader = nullptr;
  DefaultErrorHandler m_defaultErrorHandler;

  int m_indent = -1;
  bool m_useValidation = false;
  bool m_includeIgnorableWhitespace = true;
  bool m_doNamespaces = true;
  bool m_exitOnFirstFatalError = true;
  bool m_poolAllText = true;
  tovra::EntityResolver *m_entityResolver = nullptr;
  tovra::XMLEntityResolver *m_xmlEntityResolver = nullptr;
  tovra::ErrorHandler *m_errorHandler = nullptr;
  KestroDOMString m_externalSchemaLocation;
  KestroDOMString m_externalNoNamespaceSchemaLocation;
  ExecutionContext *m_executionContext = nullptr;
};

} // namespace kestro
