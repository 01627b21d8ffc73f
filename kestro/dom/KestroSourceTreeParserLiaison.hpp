// The default parser liaison: parses inputs into source-tree documents.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"

#include <memory>
#include <unordered_map>

namespace tovra {
class ContentHandler;
class DOMDocument;
class DTDHandler;
class LexicalHandler;
class SAX2XMLReader;
} // namespace tovra

namespace kestro {

class KestroSourceTreeDOMSupport;
class KestroSourceTreeDocument;

/// Parses inputs with the parser library's SAX2 reader into KestroSourceTreeDocuments and
/// owns the documents it made until destroyDocument(), reset() or its destruction. The
/// reader is created on first use and reused. The parser settings, the SAX1 parse, the
/// default error handling and documents that are not source trees are those of an inner
/// TovraParserLiaison the liaison owns. Resolvers, error handler and execution context are
/// borrowed. Not synchronised: one thread at a time.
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

  virtual void destroyDocument(tovra::DOMDocument *tovraDocument);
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
  /// See TovraParserLiaison::setLoadExternalEntities.
  bool getLoadExternalEntities() const;
  void setLoadExternalEntities(bool flag);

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
  void configureReader(tovra::SAX2XMLReader &reader);

  using DocumentMap = std::unordered_map<
      const KestroDocument *, KestroSourceTreeDocument *, std::hash<const KestroDocument *>,
      std::equal_to<const KestroDocument *>,
      KestroAllocator<std::pair<const KestroDocument *const, KestroSourceTreeDocument *>>>;

  MemoryManager &m_manager;
  TovraParserLiaison m_tovraParserLiaison;
  DocumentMap m_documentMap;
  std::unique_ptr<tovra::SAX2XMLReader> m_reader;
  bool m_poolAllText = true;
};

} // namespace kestro
