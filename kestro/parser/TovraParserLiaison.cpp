/*
 * Parses XML into DOMs, wraps them for the node model and tracks each wrapper in m_documentMap,
 * together with the DOM when the liaison must release it. The setters mostly just store values;
 * ensureDOMParser() copies them into the one reused DOM parser at the start of each DOM parse,
 * while the SAX overload sets up a parser of its own. A parsed DOM belongs to the parser until
 * addDocument() has succeeded, and only then is it adopted. Parser errors come back through
 * warning(), error() and fatalError(), which report to the execution context or to stderr and may
 * end the parse by throwing.
 */
#include "kestro/parser/TovraParserLiaison.hpp"

#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/parser/TovraDOMException.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/parser/TovraWrapperHelper.hpp"
#include "kestro/xpath/ExecutionContext.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/parsers/SAXParser.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"
#include "tovra/sax/SAXParseException.hpp"

#include <cstdio>

namespace kestro {

namespace {

/// Takes the caller's handlers and resolvers off the kept DOM parser however the parse
/// ends, so the parser never holds pointers to objects that may be gone by the next call.
class ParserHandlersGuard {
public:
  // The parser is held by reference, so it must outlive the guard; the liaison's kept parser does.
  explicit ParserHandlersGuard(tovra::TovraDOMParser &parser) : m_parser(parser) {}
  ~ParserHandlersGuard() {
    m_parser.setErrorHandler(nullptr);
    m_parser.setEntityResolver(nullptr);
    m_parser.setXMLEntityResolver(nullptr);
  }
  ParserHandlersGuard(const ParserHandlersGuard &) = delete;
  ParserHandlersGuard &operator=(const ParserHandlersGuard &) = delete;

private:
  tovra::TovraDOMParser &m_parser;
};

// A null value and an empty string end up the same, as an empty target, so no separate "unset"
// state is stored.
void assignOrClear(KestroDOMString &target, const KestroDOMChar *value) {
  if (value == nullptr) {
    target.clear();
  } else {
    target.assign(value);
  }
}

// Turns the stored empty string back into the null that the parser is given for "no location". The
// pointer returned belongs to the string and lasts only until that string changes.
const KestroDOMChar *nullWhenEmpty(const KestroDOMString &string) {
  return string.empty() ? nullptr : string.c_str();
}

} // namespace

void TovraParserLiaison::ParserDeleter::operator()(tovra::TovraDOMParser *parser) const {
  // Defined here, where the parser class is complete; the header only forward-declares it, and
  // deleting an incomplete type would not run its destructor properly.
  delete parser;
}

// m_errorHandler starts as the liaison itself and setErrorHandler() never stores null, so a parse
// always has a handler. The hash and equality objects are spelled out only to reach the allocator
// argument, which makes the map use the given manager.
TovraParserLiaison::TovraParserLiaison(MemoryManager &manager)
    : m_manager(manager),
      m_documentMap(
          0, std::hash<const KestroDocument *>(), std::equal_to<const KestroDocument *>(),
          KestroAllocator<std::pair<const KestroDocument *const, DocumentEntry>>(manager)),
      m_errorHandler(this), m_externalSchemaLocation(manager),
      m_externalNoNamespaceSchemaLocation(manager) {}

// Runs reset() in the destructor body, while the map, the kept parser and the manager reference
// are still usable.
TovraParserLiaison::~TovraParserLiaison() { reset(); }

// --- documents ----------------------------------------------------------------------------

void TovraParserLiaison::destroyEntry(const DocumentEntry &entry) {
  // The wrapper refers to the DOM, so it is destroyed before the DOM is released.
  TovraDocumentWrapper::destroy(entry.wrapper);
  if (entry.ownedDocument != nullptr) {
    entry.ownedDocument->release();
  }
}

// Settings, resolvers, the error handler and the kept parser survive a reset; only the documents
// and the execution context go.
void TovraParserLiaison::reset() {
  // Wrappers first: a host may have wrapped a DOM this liaison owns a second time.
  for (auto &entry : m_documentMap) {
    TovraDocumentWrapper::destroy(entry.second.wrapper);
  }
  // A second pass is needed because one DOM can have several entries. If A owns the DOM and B
  // merely wraps it, releasing it while handling A would leave B's wrapper over a dead DOM.
  for (auto &entry : m_documentMap) {
    if (entry.second.ownedDocument != nullptr) {
      entry.second.ownedDocument->release();
    }
  }
  m_documentMap.clear();
  m_executionContext = nullptr;
}

// Makes the wrapper and files it under its own address. A null ownedDocument marks a DOM that the
// liaison must not release.
KestroDocument *TovraParserLiaison::addDocument(const tovra::DOMDocument *tovraDocument,
                                                tovra::DOMDocument *ownedDocument, bool threadSafe,
                                                bool buildWrapper, bool buildMaps) {
  TovraDocumentWrapper *const wrapper =
      TovraDocumentWrapper::create(m_manager, tovraDocument, threadSafe, buildWrapper, buildMaps);
  try {
    m_documentMap.emplace(wrapper, DocumentEntry{ownedDocument, wrapper});
  } catch (...) {
    // Without an entry nobody would ever destroy the wrapper, so it goes here. The DOM is
    // untouched even when ownedDocument is set: on failure it remains the caller's to clean up.
    TovraDocumentWrapper::destroy(wrapper);
    throw;
  }
  return wrapper;
}

KestroDocument *TovraParserLiaison::createDocument(const tovra::DOMDocument *tovraDocument) {
  return createDocument(tovraDocument, m_threadSafe, m_buildWrapper, m_buildMaps);
}

KestroDocument *TovraParserLiaison::createDocument(const tovra::DOMDocument *tovraDocument,
                                                   bool threadSafe, bool buildWrapper,
                                                   bool buildMaps) {
  return addDocument(tovraDocument, nullptr, threadSafe, buildWrapper, buildMaps);
}

tovra::DOMDocument *TovraParserLiaison::createDOMFactory() {
  tovra::DOMDocument *const tovraDocument =
      tovra::DOMImplementation::getImplementation()->createDocument(&m_manager);
  try {
    // The flags are fixed here whatever the current settings say, and the null owner leaves the
    // release of the DOM to the caller.
    addDocument(tovraDocument, nullptr, false, false, false);
  } catch (...) {
    // The caller never receives the pointer when wrapping fails, so the new DOM is released before
    // the exception goes on.
    tovraDocument->release();
    throw;
  }
  return tovraDocument;
}

void TovraParserLiaison::destroyDocument(KestroDocument *document) {
  // The pointer serves only as a lookup key and is not dereferenced, so null or a document of
  // another liaison simply finds nothing.
  const auto found = m_documentMap.find(document);
  if (found == m_documentMap.end()) {
    return;
  }
  // Copied because erase() ends the life of the entry that found refers to.
  const DocumentEntry entry = found->second;
  m_documentMap.erase(found);
  destroyEntry(entry);
}

void TovraParserLiaison::destroyDocument(tovra::DOMDocument *tovraDocument) {
  // Matches are collected first, since erasing inside the range loop would invalidate its
  // iterator. If growing the vector throws, nothing has been erased or destroyed yet.
  KestroVector<DocumentEntry> matching(m_manager);
  for (const auto &entry : m_documentMap) {
    if (entry.second.wrapper->getTovraDocument() == tovraDocument) {
      matching.push_back(entry.second);
    }
  }
  for (const DocumentEntry &entry : matching) {
    m_documentMap.erase(entry.wrapper);
  }
  // The wrappers that borrow the DOM go before the one whose DOM is released.
  for (const DocumentEntry &entry : matching) {
    if (entry.ownedDocument == nullptr) {
      destroyEntry(entry);
    }
  }
  for (const DocumentEntry &entry : matching) {
    if (entry.ownedDocument != nullptr) {
      destroyEntry(entry);
    }
  }
}

TovraDocumentWrapper *
TovraParserLiaison::mapDocumentToWrapper(const KestroDocument *document) const {
  // The entry stores the wrapper under its own type, so no downcast from KestroDocument is needed.
  const auto found = m_documentMap.find(document);
  return found == m_documentMap.end() ? nullptr : found->second.wrapper;
}

const tovra::DOMDocument *
TovraParserLiaison::mapToTovraDocument(const KestroDocument *document) const {
  const TovraDocumentWrapper *const wrapper = mapDocumentToWrapper(document);
  return wrapper == nullptr ? nullptr : wrapper->getTovraDocument();
}

// --- parsing ------------------------------------------------------------------------------

tovra::TovraDOMParser &TovraParserLiaison::ensureDOMParser() {
  // The parser is created once, but the settings below are applied on every call; a setter called
  // between two parses therefore takes effect at the next one.
  if (!m_domParser) {
    m_domParser.reset(new (&m_manager) tovra::TovraDOMParser(nullptr, &m_manager, nullptr));
    m_domParser->setDoNamespaces(m_doNamespaces);
  }
  tovra::TovraDOMParser &parser = *m_domParser;
  parser.setValidationScheme(m_useValidation ? tovra::TovraDOMParser::Val_Always
                                             : tovra::TovraDOMParser::Val_Never);
  parser.setIncludeIgnorableWhitespace(m_includeIgnorableWhitespace);
  parser.setDoNamespaces(m_doNamespaces);
  parser.setExitOnFirstFatalError(m_exitOnFirstFatalError);
  parser.setLoadExternalEntities(m_loadExternalEntities);
  // When both resolvers are set, m_entityResolver wins and the other is not handed over. The
  // unused slot is given null explicitly because the parser is reused.
  if (m_entityResolver != nullptr) {
    parser.setEntityResolver(m_entityResolver);
    parser.setXMLEntityResolver(nullptr);
  } else {
    parser.setEntityResolver(nullptr);
    parser.setXMLEntityResolver(m_xmlEntityResolver);
  }
  parser.setErrorHandler(m_errorHandler);
  // Always set, so that a location cleared since the last parse does not linger in the
  // reused parser.
  parser.setExternalSchemaLocation(nullWhenEmpty(m_externalSchemaLocation));
  parser.setExternalNoNamespaceSchemaLocation(nullWhenEmpty(m_externalNoNamespaceSchemaLocation));
  return parser;
}

KestroDocument *TovraParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                   const KestroDOMString &) {
  tovra::TovraDOMParser &parser = ensureDOMParser();
  // Must stand before parse(), so that the handlers come off even when parse() throws.
  const ParserHandlersGuard guard(parser);
  parser.parse(inputSource);
  tovra::DOMDocument *const tovraDocument = parser.getDocument();
  if (tovraDocument == nullptr) {
    throw TovraDOMException(KestroDOMException::UNKNOWN_ERR);
  }
  try {
    // Normalizing joins neighbouring text nodes, for example "ab" and "cd" into "abcd", and so
    // removes nodes. It has to precede wrapping, or wrappers could be built over nodes that then
    // disappear.
    TovraWrapperHelper::translate([tovraDocument] { tovraDocument->normalize(); });
    KestroDocument *const document =
        addDocument(tovraDocument, tovraDocument, m_threadSafe, m_buildWrapper, m_buildMaps);
    // Ownership moves only once the map entry exists. Adopting earlier would leak the DOM if
    // addDocument() threw; not adopting would leave both the parser and the liaison to release it.
    parser.adoptDocument();
    return document;
  } catch (...) {
    // Leaves nothing behind: the parser releases the DOM it still owns.
    parser.resetDocument();
    throw;
  }
}

void TovraParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                        tovra::DocumentHandler &handler, const KestroDOMString &) {
  // This parser lives for one call and is freed even if parse() throws, so no guard is needed to
  // take the handlers off.
  std::unique_ptr<tovra::SAXParser> parser(new (&m_manager)
                                               tovra::SAXParser(nullptr, &m_manager, nullptr));
  parser->setValidationScheme(tovra::SAXParser::Val_Never);
  parser->setDoNamespaces(false);
  parser->setExitOnFirstFatalError(m_exitOnFirstFatalError);
  parser->setLoadExternalEntities(m_loadExternalEntities);
  // As for DOM parses, m_entityResolver takes precedence. The parser is new, so there is no
  // earlier resolver to clear.
  if (m_entityResolver != nullptr) {
    parser->setEntityResolver(m_entityResolver);
  } else {
    parser->setXMLEntityResolver(m_xmlEntityResolver);
  }
  parser->setErrorHandler(m_errorHandler);
  parser->setDocumentHandler(&handler);
  parser->parse(inputSource);
}

// --- settings -----------------------------------------------------------------------------

ExecutionContext *TovraParserLiaison::getExecutionContext() const { return m_executionContext; }

MemoryManager &TovraParserLiaison::getMemoryManager() { return m_manager; }

void TovraParserLiaison::setExecutionContext(ExecutionContext &context) {
  // Only the address is kept; the context must stay alive until it is replaced or reset() forgets
  // it.
  m_executionContext = &context;
}

int TovraParserLiaison::getIndent() const { return m_indent; }

void TovraParserLiaison::setIndent(int indent) { m_indent = indent; }

bool TovraParserLiaison::getUseValidation() const { return m_useValidation; }

void TovraParserLiaison::setUseValidation(bool flag) { m_useValidation = flag; }

const KestroDOMString &TovraParserLiaison::getParserDescription(KestroDOMString &result) const {
  // Overwrites whatever result held; the returned reference is the caller's own string.
  result.assign(u"Tovra");
  return result;
}

tovra::EntityResolver *TovraParserLiaison::getEntityResolver() const { return m_entityResolver; }

void TovraParserLiaison::setEntityResolver(tovra::EntityResolver *resolver) {
  m_entityResolver = resolver;
}

tovra::XMLEntityResolver *TovraParserLiaison::getXMLEntityResolver() const {
  return m_xmlEntityResolver;
}

void TovraParserLiaison::setXMLEntityResolver(tovra::XMLEntityResolver *resolver) {
  m_xmlEntityResolver = resolver;
}

tovra::ErrorHandler *TovraParserLiaison::getErrorHandler() const { return m_errorHandler; }

void TovraParserLiaison::setErrorHandler(tovra::ErrorHandler *handler) {
  m_errorHandler = handler != nullptr ? handler : this;
}

bool TovraParserLiaison::getIncludeIgnorableWhitespace() const {
  return m_includeIgnorableWhitespace;
}

void TovraParserLiaison::setIncludeIgnorableWhitespace(bool include) {
  m_includeIgnorableWhitespace = include;
}

bool TovraParserLiaison::getDoNamespaces() const { return m_doNamespaces; }

// Affects DOM parses only, as the SAX overload turns namespace processing off itself.
void TovraParserLiaison::setDoNamespaces(bool newState) { m_doNamespaces = newState; }

bool TovraParserLiaison::getExitOnFirstFatalError() const { return m_exitOnFirstFatalError; }

void TovraParserLiaison::setExitOnFirstFatalError(bool newState) {
  m_exitOnFirstFatalError = newState;
}

const KestroDOMString &TovraParserLiaison::getExternalSchemaLocation() const {
  return m_externalSchemaLocation;
}

void TovraParserLiaison::setExternalSchemaLocation(const KestroDOMChar *location) {
  assignOrClear(m_externalSchemaLocation, location);
}

const KestroDOMString &TovraParserLiaison::getExternalNoNamespaceSchemaLocation() const {
  return m_externalNoNamespaceSchemaLocation;
}

void TovraParserLiaison::setExternalNoNamespaceSchemaLocation(const KestroDOMChar *location) {
  assignOrClear(m_externalNoNamespaceSchemaLocation, location);
}

// --- error handling -----------------------------------------------------------------------

void TovraParserLiaison::formatReport(int prefixCode, const tovra::SAXParseException &exception,
                                      KestroDOMString &text) const {
  // The prefix must be loaded first, because defaultFormat() then works on the same string.
  KestroMessageLoader::getMessage(text, static_cast<KestroMessages::Codes>(prefixCode));
  XSLException::defaultFormat(exception.getMessage(), exception.getSystemId(),
                              exception.getLineNumber(), exception.getColumnNumber(), nullptr,
                              text);
}

void TovraParserLiaison::report(int prefixCode, bool isError,
                                const tovra::SAXParseException &exception) const {
  KestroDOMString text(m_manager);
  formatReport(prefixCode, exception, text);
  if (m_executionContext != nullptr) {
    // A context answers a report of an error by throwing its own exception. The parse
    // is failed here instead, as a parse error: the caller sees SAXParseException,
    // whatever context the liaison reports to.
    try {
      // The null node pointer is cast to name its type for the call. Exceptions other than
      // XSLException are not caught here and leave the report.
      m_executionContext->problem(ProblemListenerBase::eXMLPARSER,
                                  isError ? ProblemListenerBase::eERROR
                                          : ProblemListenerBase::eWARNING,
                                  text, static_cast<const KestroNode *>(nullptr));
    } catch (const XSLException &) {
    }
    return;
  }
  KestroDOMString::CharVectorType bytes(m_manager);
  try {
    text.transcode(bytes);
  } catch (const KestroDOMString::TranscodingError &) {
    // The report is a courtesy; a text the code page cannot hold is not a second error.
    return;
  }
  std::fputc('\n', stderr);
  // The last element of bytes is left out, so 6 elements write 5 bytes. The empty case is tested
  // because size() - 1 on zero would wrap to a huge count.
  std::fwrite(bytes.data(), 1, bytes.empty() ? 0 : bytes.size() - 1, stderr);
  std::fputc('\n', stderr);
}

void TovraParserLiaison::warning(const tovra::SAXParseException &exception) {
  report(KestroMessages::WarningPrefix, false, exception);
}

// With validation off, an error is reported and the method returns, so parsing can go on; with it
// on, the same error is reported and then ends the parse. The report comes first because the throw
// leaves the method.
void TovraParserLiaison::error(const tovra::SAXParseException &exception) {
  report(KestroMessages::ErrorPrefix, true, exception);
  if (m_useValidation) {
    throw tovra::SAXParseException(exception);
  }
}

// Throws whether or not validation is on, after the report has been made.
void TovraParserLiaison::fatalError(const tovra::SAXParseException &exception) {
  report(KestroMessages::FatalErrorPrefix, true, exception);
  throw tovra::SAXParseException(exception);
}

// Nothing to clear: the liaison keeps no error count or flag between parses.
void TovraParserLiaison::resetErrors() {}

} // namespace kestro
