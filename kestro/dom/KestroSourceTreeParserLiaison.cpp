#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

#include "kestro/dom/KestroSourceTreeContentHandler.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/parsers/SAXParser.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/XMLUni.hpp"

#include <cstdio>
#include <memory>

namespace kestro {

namespace {

// Default pool sizes of parsed documents: names 32/101/15, values 32/997/15.
constexpr KestroDOMString::size_type s_namesBlockSize = 32;
constexpr KestroDOMString::size_type s_namesBucketCount = 101;
constexpr KestroDOMString::size_type s_namesBucketSize = 15;
constexpr KestroDOMString::size_type s_valuesBlockSize = 32;
constexpr KestroDOMString::size_type s_valuesBucketCount = 997;
constexpr KestroDOMString::size_type s_valuesBucketSize = 15;

/// Detaches the caller's handlers from the kept reader however the parse ends, so the
/// reader never holds pointers to handlers that are gone.
class ReaderHandlersGuard {
public:
  explicit ReaderHandlersGuard(tovra::SAX2XMLReader &reader) : m_reader(reader) {}
  ~ReaderHandlersGuard() {
    m_reader.setContentHandler(nullptr);
    m_reader.setDTDHandler(nullptr);
    m_reader.setLexicalHandler(nullptr);
    m_reader.setErrorHandler(nullptr);
    m_reader.setEntityResolver(nullptr);
    m_reader.setXMLEntityResolver(nullptr);
  }
  ReaderHandlersGuard(const ReaderHandlersGuard &) = delete;
  ReaderHandlersGuard &operator=(const ReaderHandlersGuard &) = delete;

private:
  tovra::SAX2XMLReader &m_reader;
};

void assignOrClear(KestroDOMString &target, const KestroDOMChar *value) {
  if (value == nullptr) {
    target.clear();
  } else {
    target.assign(value);
  }
}

} // namespace

KestroSourceTreeParserLiaison::KestroSourceTreeParserLiaison(MemoryManager &manager)
    : m_manager(manager),
      m_documentMap(
          0, std::hash<const KestroDocument *>(), std::equal_to<const KestroDocument *>(),
          KestroAllocator<std::pair<const KestroDocument *const, KestroSourceTreeDocument *>>(
              manager)),
      m_defaultErrorHandler(*this), m_externalSchemaLocation(manager),
      m_externalNoNamespaceSchemaLocation(manager) {}

KestroSourceTreeParserLiaison::KestroSourceTreeParserLiaison(KestroSourceTreeDOMSupport &domSupport,
                                                             MemoryManager &manager)
    : KestroSourceTreeParserLiaison(manager) {
  domSupport.setParserLiaison(this);
}

KestroSourceTreeParserLiaison::~KestroSourceTreeParserLiaison() {
  reset();
  delete m_reader;
}

void KestroSourceTreeParserLiaison::reset() {
  for (auto &entry : m_documentMap) {
    KestroSourceTreeDocument::destroy(entry.second);
  }
  m_documentMap.clear();
}

ExecutionContext *KestroSourceTreeParserLiaison::getExecutionContext() const {
  return m_executionContext;
}

MemoryManager &KestroSourceTreeParserLiaison::getMemoryManager() { return m_manager; }

void KestroSourceTreeParserLiaison::setExecutionContext(ExecutionContext &context) {
  m_executionContext = &context;
}

KestroSourceTreeDocument *KestroSourceTreeParserLiaison::createKestroSourceTreeDocument() {
  KestroSourceTreeDocument *const document = KestroSourceTreeDocument::create(
      m_manager, m_poolAllText, s_namesBlockSize, s_namesBucketCount, s_namesBucketSize,
      s_valuesBlockSize, s_valuesBucketCount, s_valuesBucketSize);
  try {
    m_documentMap.emplace(document, document);
  } catch (...) {
    KestroSourceTreeDocument::destroy(document);
    throw;
  }
  return document;
}

KestroDocument *KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                              const KestroDOMString &identifier) {
  KestroSourceTreeDocument *const document = createKestroSourceTreeDocument();
  try {
    KestroSourceTreeContentHandler handler(m_manager, document, true);
    parseXMLStream(inputSource, handler, identifier, &handler, &handler);
  } catch (...) {
    // Leaves nothing behind: the half-built document is unmapped and freed once, here.
    destroyDocument(document);
    throw;
  }
  return document;
}

void KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                   tovra::ContentHandler &contentHandler,
                                                   const KestroDOMString &,
                                                   tovra::DTDHandler *dtdHandler,
                                                   tovra::LexicalHandler *lexicalHandler) {
  if (m_reader == nullptr) {
    m_reader = createReader();
  }
  tovra::SAX2XMLReader &reader = *m_reader;
  const ReaderHandlersGuard guard(reader);
  configureReader(reader);
  reader.setContentHandler(&contentHandler);
  reader.setDTDHandler(dtdHandler);
  reader.setLexicalHandler(lexicalHandler);
  reader.parse(inputSource);
}

void KestroSourceTreeParserLiaison::configureReader(tovra::SAX2XMLReader &reader) {
  reader.setFeature(tovra::XMLUni::fgSAX2CoreValidation, m_useValidation);
  reader.setFeature(tovra::XMLUni::fgTovraDynamic, m_useValidation);
  reader.setFeature(tovra::XMLUni::fgTovraSchema, m_useValidation);
  reader.setExitOnFirstFatalError(m_exitOnFirstFatalError);
  reader.setErrorHandler(m_errorHandler != nullptr ? m_errorHandler : &m_defaultErrorHandler);
  if (m_entityResolver != nullptr) {
    reader.setEntityResolver(m_entityResolver);
    reader.setXMLEntityResolver(nullptr);
  } else {
    reader.setEntityResolver(nullptr);
    reader.setXMLEntityResolver(m_xmlEntityResolver);
  }
  reader.setProperty(tovra::XMLUni::fgTovraSchemaExternalSchemaLocation,
                     m_externalSchemaLocation.empty()
                         ? nullptr
                         : const_cast<KestroDOMChar *>(m_externalSchemaLocation.c_str()));
  reader.setProperty(
      tovra::XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation,
      m_externalNoNamespaceSchemaLocation.empty()
          ? nullptr
          : const_cast<KestroDOMChar *>(m_externalNoNamespaceSchemaLocation.c_str()));
}

tovra::SAX2XMLReader *KestroSourceTreeParserLiaison::createReader() {
  std::unique_ptr<tovra::SAX2XMLReaderImpl> reader(
      new (&m_manager) tovra::SAX2XMLReaderImpl(&m_manager, nullptr));
  reader->setFeature(tovra::XMLUni::fgSAX2CoreNameSpaces, true);
  // Namespace declarations must also arrive as attributes: the tree keeps them.
  reader->setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  return reader.release();
}

void KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                   tovra::DocumentHandler &handler,
                                                   const KestroDOMString &) {
  std::unique_ptr<tovra::SAXParser> parser(new (&m_manager)
                                               tovra::SAXParser(nullptr, &m_manager, nullptr));
  parser->setValidationScheme(tovra::SAXParser::Val_Never);
  parser->setDoNamespaces(false);
  parser->setExitOnFirstFatalError(m_exitOnFirstFatalError);
  if (m_entityResolver != nullptr) {
    parser->setEntityResolver(m_entityResolver);
  } else {
    parser->setXMLEntityResolver(m_xmlEntityResolver);
  }
  parser->setErrorHandler(m_errorHandler != nullptr ? m_errorHandler : &m_defaultErrorHandler);
  parser->setDocumentHandler(&handler);
  parser->parse(inputSource);
}

void KestroSourceTreeParserLiaison::destroyDocument(KestroDocument *document) {
  const auto found = m_documentMap.find(document);
  if (found == m_documentMap.end()) {
    return;
  }
  KestroSourceTreeDocument *const sourceTreeDocument = found->second;
  m_documentMap.erase(found);
  KestroSourceTreeDocument::destroy(sourceTreeDocument);
}

KestroSourceTreeDocument *
KestroSourceTreeParserLiaison::mapDocument(const KestroDocument *document) const {
  const auto found = m_documentMap.find(document);
  return found == m_documentMap.end() ? nullptr : found->second;
}

int KestroSourceTreeParserLiaison::getIndent() const { return m_indent; }

void KestroSourceTreeParserLiaison::setIndent(int indent) { m_indent = indent; }

bool KestroSourceTreeParserLiaison::getUseValidation() const { return m_useValidation; }

void KestroSourceTreeParserLiaison::setUseValidation(bool flag) { m_useValidation = flag; }

const KestroDOMString &
KestroSourceTreeParserLiaison::getParserDescription(KestroDOMString &result) const {
  result.assign(u"KestroSourceTree");
  return result;
}

tovra::EntityResolver *KestroSourceTreeParserLiaison::getEntityResolver() const {
  return m_entityResolver;
}

void KestroSourceTreeParserLiaison::setEntityResolver(tovra::EntityResolver *resolver) {
  m_entityResolver = resolver;
}

tovra::XMLEntityResolver *KestroSourceTreeParserLiaison::getXMLEntityResolver() const {
  return m_xmlEntityResolver;
}

void KestroSourceTreeParserLiaison::setXMLEntityResolver(tovra::XMLEntityResolver *resolver) {
  m_xmlEntityResolver = resolver;
}

tovra::ErrorHandler *KestroSourceTreeParserLiaison::getErrorHandler() const {
  return m_errorHandler;
}

void KestroSourceTreeParserLiaison::setErrorHandler(tovra::ErrorHandler *handler) {
  m_errorHandler = handler;
}

bool KestroSourceTreeParserLiaison::getIncludeIgnorableWhitespace() const {
  return m_includeIgnorableWhitespace;
}

void KestroSourceTreeParserLiaison::setIncludeIgnorableWhitespace(bool include) {
  m_includeIgnorableWhitespace = include;
}

bool KestroSourceTreeParserLiaison::getDoNamespaces() const { return m_doNamespaces; }

void KestroSourceTreeParserLiaison::setDoNamespaces(bool newState) { m_doNamespaces = newState; }

bool KestroSourceTreeParserLiaison::getExitOnFirstFatalError() const {
  return m_exitOnFirstFatalError;
}

void KestroSourceTreeParserLiaison::setExitOnFirstFatalError(bool newState) {
  m_exitOnFirstFatalError = newState;
}

const KestroDOMString &KestroSourceTreeParserLiaison::getExternalSchemaLocation() const {
  return m_externalSchemaLocation;
}

void KestroSourceTreeParserLiaison::setExternalSchemaLocation(const KestroDOMChar *location) {
  assignOrClear(m_externalSchemaLocation, location);
}

const KestroDOMString &KestroSourceTreeParserLiaison::getExternalNoNamespaceSchemaLocation() const {
  return m_externalNoNamespaceSchemaLocation;
}

void KestroSourceTreeParserLiaison::setExternalNoNamespaceSchemaLocation(
    const KestroDOMChar *location) {
  assignOrClear(m_externalNoNamespaceSchemaLocation, location);
}

// --- default error handler ----------------------------------------------------------------

void KestroSourceTreeParserLiaison::DefaultErrorHandler::report(
    int prefixCode, const tovra::SAXParseException &exc) const {
  MemoryManager &manager = m_liaison.m_manager;
  KestroDOMString text(manager);
  KestroMessageLoader::getMessage(text, static_cast<KestroMessages::Codes>(prefixCode));
  XSLException::defaultFormat(exc.getMessage(), exc.getSystemId(), exc.getLineNumber(),
                              exc.getColumnNumber(), nullptr, text);
  KestroDOMString::CharVectorType bytes(manager);
  try {
    text.transcode(bytes);
  } catch (const KestroDOMString::TranscodingError &) {
    // The report is a courtesy; a text the code page cannot hold is not a second error.
    return;
  }
  std::fputc('\n', stderr);
  std::fwrite(bytes.data(), 1, bytes.empty() ? 0 : bytes.size() - 1, stderr);
  std::fputc('\n', stderr);
}

void KestroSourceTreeParserLiaison::DefaultErrorHandler::warning(
    const tovra::SAXParseException &exc) {
  report(KestroMessages::WarningPrefix, exc);
}

void KestroSourceTreeParserLiaison::DefaultErrorHandler::error(
    const tovra::SAXParseException &exc) {
  report(KestroMessages::ErrorPrefix, exc);
  if (m_liaison.m_useValidation) {
    throw tovra::SAXParseException(exc);
  }
}

void KestroSourceTreeParserLiaison::DefaultErrorHandler::fatalError(
    const tovra::SAXParseException &exc) {
  report(KestroMessages::FatalErrorPrefix, exc);
  throw tovra::SAXParseException(exc);
}

void KestroSourceTreeParserLiaison::DefaultErrorHandler::resetErrors() {}

} // namespace kestro
