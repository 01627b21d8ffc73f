/*
 * Parses XML into source-tree documents and owns them until they are destroyed. The
 * document-returning parse creates and maps a document, then drives the handler overload, which
 * creates one SAX2 reader on first use, keeps it for later parses and configures it anew each
 * time. Settings live in an inner liaison: the setters forward to it, and configureReader() reads
 * from it before a parse. m_documentMap decides whether this class or the inner liaison is to free
 * a document.
 */
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"

#include "kestro/dom/KestroSourceTreeContentHandler.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/util/XMLUni.hpp"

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
  // Only a reference, so the reader must outlive the guard; it does, as the liaison keeps it after
  // the parse.
  tovra::SAX2XMLReader &m_reader;
};

} // namespace

// The map takes its memory from the same manager that the documents are created with.
KestroSourceTreeParserLiaison::KestroSourceTreeParserLiaison(MemoryManager &manager)
    : m_manager(manager), m_tovraParserLiaison(manager),
      m_documentMap(
          0, std::hash<const KestroDocument *>(), std::equal_to<const KestroDocument *>(),
          KestroAllocator<std::pair<const KestroDocument *const, KestroSourceTreeDocument *>>(
              manager)) {}

KestroSourceTreeParserLiaison::KestroSourceTreeParserLiaison(KestroSourceTreeDOMSupport &domSupport,
                                                             MemoryManager &manager)
    : KestroSourceTreeParserLiaison(manager) {
  // The delegated constructor has finished by now, so the address handed out is that of a complete
  // liaison.
  domSupport.setParserLiaison(this);
}

KestroSourceTreeParserLiaison::~KestroSourceTreeParserLiaison() { reset(); }

// Frees the documents still mapped, so pointers returned by earlier parses become invalid.
// m_reader is kept for the next parse.
void KestroSourceTreeParserLiaison::reset() {
  for (auto &entry : m_documentMap) {
    KestroSourceTreeDocument::destroy(entry.second);
  }
  // Drops the entries whose documents were just freed, so a later lookup or the destructor cannot
  // reach them again.
  m_documentMap.clear();
  m_tovraParserLiaison.reset();
}

ExecutionContext *KestroSourceTreeParserLiaison::getExecutionContext() const {
  return m_tovraParserLiaison.getExecutionContext();
}

MemoryManager &KestroSourceTreeParserLiaison::getMemoryManager() { return m_manager; }

void KestroSourceTreeParserLiaison::setExecutionContext(ExecutionContext &context) {
  m_tovraParserLiaison.setExecutionContext(context);
}

// The returned document stays owned by the liaison: destroyDocument(), reset() or the destructor
// frees it.
KestroSourceTreeDocument *KestroSourceTreeParserLiaison::createKestroSourceTreeDocument() {
  KestroSourceTreeDocument *const document = KestroSourceTreeDocument::create(
      m_manager, m_poolAllText, s_namesBlockSize, s_namesBucketCount, s_namesBucketSize,
      s_valuesBlockSize, s_valuesBucketCount, s_valuesBucketSize);
  try {
    // Key and value are the same document, seen as base and derived pointer, so a lookup by base
    // pointer needs no downcast.
    m_documentMap.emplace(document, document);
  } catch (...) {
    // The map did not take the document, so nothing else would free it.
    KestroSourceTreeDocument::destroy(document);
    throw;
  }
  return document;
}

// Either returns a document owned by this liaison or throws with that document already removed
// from the map.
KestroDocument *KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                              const KestroDOMString &identifier) {
  KestroSourceTreeDocument *const document = createKestroSourceTreeDocument();
  try {
    // Local to the try block, so the handler is gone before the catch block destroys the document
    // it was given.
    KestroSourceTreeContentHandler handler(m_manager, document, true);
    // One handler receives content, DTD and lexical events; the argument types select the overload
    // that takes a ContentHandler.
    parseXMLStream(inputSource, handler, identifier, &handler, &handler);
  } catch (...) {
    // Leaves nothing behind: the half-built document is unmapped and freed once, here.
    destroyDocument(document);
    throw;
  }
  return document;
}

// The identifier is left unnamed because this overload has no use for it. The handlers must live
// until the call returns, when they are detached.
void KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                   tovra::ContentHandler &contentHandler,
                                                   const KestroDOMString &,
                                                   tovra::DTDHandler *dtdHandler,
                                                   tovra::LexicalHandler *lexicalHandler) {
  if (!m_reader) {
    m_reader.reset(createReader());
  }
  tovra::SAX2XMLReader &reader = *m_reader;
  // Placed before configureReader(), so that handlers and resolvers set there are detached too if
  // a later step throws.
  const ReaderHandlersGuard guard(reader);
  configureReader(reader);
  reader.setContentHandler(&contentHandler);
  reader.setDTDHandler(dtdHandler);
  reader.setLexicalHandler(lexicalHandler);
  reader.parse(inputSource);
}

// Writes these settings on each parse, including false and null, because the kept reader may still
// hold values from the previous one.
void KestroSourceTreeParserLiaison::configureReader(tovra::SAX2XMLReader &reader) {
  const TovraParserLiaison &settings = m_tovraParserLiaison;
  const bool validate = settings.getUseValidation();
  // One flag drives all three features: they are turned on or off together.
  reader.setFeature(tovra::XMLUni::fgSAX2CoreValidation, validate);
  reader.setFeature(tovra::XMLUni::fgTovraDynamic, validate);
  reader.setFeature(tovra::XMLUni::fgTovraSchema, validate);
  reader.setExitOnFirstFatalError(settings.getExitOnFirstFatalError());
  reader.setFeature(tovra::XMLUni::fgTovraLoadExternalEntities,
                    settings.getLoadExternalEntities());
  // The inner liaison answers itself when the caller set no handler: its reports go to the
  // execution context when there is one.
  reader.setErrorHandler(settings.getErrorHandler());
  // At most one resolver kind is active: when both are set, the plain entity resolver wins and the
  // other is cleared.
  if (settings.getEntityResolver() != nullptr) {
    reader.setEntityResolver(settings.getEntityResolver());
    reader.setXMLEntityResolver(nullptr);
  } else {
    reader.setEntityResolver(nullptr);
    reader.setXMLEntityResolver(settings.getXMLEntityResolver());
  }
  const KestroDOMString &schemaLocation = settings.getExternalSchemaLocation();
  const KestroDOMString &noNamespaceLocation = settings.getExternalNoNamespaceSchemaLocation();
  // An empty location is passed as null, replacing a value left from an earlier parse. The cast
  // drops const because the property is passed as a non-const pointer.
  reader.setProperty(tovra::XMLUni::fgTovraSchemaExternalSchemaLocation,
                     schemaLocation.empty() ? nullptr
                                            : const_cast<KestroDOMChar *>(schemaLocation.c_str()));
  reader.setProperty(tovra::XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation,
                     noNamespaceLocation.empty()
                         ? nullptr
                         : const_cast<KestroDOMChar *>(noNamespaceLocation.c_str()));
}

// The caller takes ownership. The two features set here are not touched by configureReader(), so
// they hold for later parses as well.
tovra::SAX2XMLReader *KestroSourceTreeParserLiaison::createReader() {
  // Held by a unique_ptr so that a throw from setFeature() does not leak the reader.
  std::unique_ptr<tovra::SAX2XMLReaderImpl> reader(
      new (&m_manager) tovra::SAX2XMLReaderImpl(&m_manager, nullptr));
  reader->setFeature(tovra::XMLUni::fgSAX2CoreNameSpaces, true);
  // Namespace declarations must also arrive as attributes: the tree keeps them.
  reader->setFeature(tovra::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  return reader.release();
}

// Runs wholly in the inner liaison: neither m_reader nor m_documentMap is used, and no source-tree
// document is created here.
void KestroSourceTreeParserLiaison::parseXMLStream(const tovra::InputSource &inputSource,
                                                   tovra::DocumentHandler &handler,
                                                   const KestroDOMString &identifier) {
  m_tovraParserLiaison.parseXMLStream(inputSource, handler, identifier);
}

// A document that is not in the map is passed on to the inner liaison.
void KestroSourceTreeParserLiaison::destroyDocument(KestroDocument *document) {
  const auto found = m_documentMap.find(document);
  if (found == m_documentMap.end()) {
    m_tovraParserLiaison.destroyDocument(document);
    return;
  }
  // Copied out first because erase() invalidates the iterator.
  KestroSourceTreeDocument *const sourceTreeDocument = found->second;
  // Unmapped before it is freed, so the map holds no pointer to a dead document.
  m_documentMap.erase(found);
  KestroSourceTreeDocument::destroy(sourceTreeDocument);
}

// Null means that this liaison does not own the document. The pointer is only compared, not
// dereferenced.
KestroSourceTreeDocument *
KestroSourceTreeParserLiaison::mapDocument(const KestroDocument *document) const {
  const auto found = m_documentMap.find(document);
  return found == m_documentMap.end() ? nullptr : found->second;
}

int KestroSourceTreeParserLiaison::getIndent() const { return m_tovraParserLiaison.getIndent(); }

void KestroSourceTreeParserLiaison::setIndent(int indent) {
  m_tovraParserLiaison.setIndent(indent);
}

bool KestroSourceTreeParserLiaison::getUseValidation() const {
  return m_tovraParserLiaison.getUseValidation();
}

// Takes effect at the next reader parse, when configureReader() reads the flag back.
void KestroSourceTreeParserLiaison::setUseValidation(bool flag) {
  m_tovraParserLiaison.setUseValidation(flag);
}

// Fills the caller's string and returns that same object, so the reference is valid as long as
// result is.
const KestroDOMString &
KestroSourceTreeParserLiaison::getParserDescription(KestroDOMString &result) const {
  result.assign(u"KestroSourceTree");
  return result;
}

tovra::EntityResolver *KestroSourceTreeParserLiaison::getEntityResolver() const {
  return m_tovraParserLiaison.getEntityResolver();
}

// Has priority over an XML entity resolver in configureReader(), whichever was set last.
void KestroSourceTreeParserLiaison::setEntityResolver(tovra::EntityResolver *resolver) {
  m_tovraParserLiaison.setEntityResolver(resolver);
}

tovra::XMLEntityResolver *KestroSourceTreeParserLiaison::getXMLEntityResolver() const {
  return m_tovraParserLiaison.getXMLEntityResolver();
}

// Reaches the reader only while no plain entity resolver is set.
void KestroSourceTreeParserLiaison::setXMLEntityResolver(tovra::XMLEntityResolver *resolver) {
  m_tovraParserLiaison.setXMLEntityResolver(resolver);
}

tovra::ErrorHandler *KestroSourceTreeParserLiaison::getErrorHandler() const {
  return m_tovraParserLiaison.getErrorHandler();
}

void KestroSourceTreeParserLiaison::setErrorHandler(tovra::ErrorHandler *handler) {
  m_tovraParserLiaison.setErrorHandler(handler);
}

// Goes directly to the inner liaison, since documents of this type are not kept in m_documentMap.
void KestroSourceTreeParserLiaison::destroyDocument(tovra::DOMDocument *tovraDocument) {
  m_tovraParserLiaison.destroyDocument(tovraDocument);
}

tovra::DOMDocument *KestroSourceTreeParserLiaison::createDOMFactory() {
  return m_tovraParserLiaison.createDOMFactory();
}

bool KestroSourceTreeParserLiaison::getIncludeIgnorableWhitespace() const {
  return m_tovraParserLiaison.getIncludeIgnorableWhitespace();
}

void KestroSourceTreeParserLiaison::setIncludeIgnorableWhitespace(bool include) {
  m_tovraParserLiaison.setIncludeIgnorableWhitespace(include);
}

bool KestroSourceTreeParserLiaison::getDoNamespaces() const {
  return m_tovraParserLiaison.getDoNamespaces();
}

// Does not alter m_reader, on which createReader() switches namespaces on.
void KestroSourceTreeParserLiaison::setDoNamespaces(bool newState) {
  m_tovraParserLiaison.setDoNamespaces(newState);
}

bool KestroSourceTreeParserLiaison::getLoadExternalEntities() const {
  return m_tovraParserLiaison.getLoadExternalEntities();
}

void KestroSourceTreeParserLiaison::setLoadExternalEntities(bool flag) {
  m_tovraParserLiaison.setLoadExternalEntities(flag);
}

bool KestroSourceTreeParserLiaison::getExitOnFirstFatalError() const {
  return m_tovraParserLiaison.getExitOnFirstFatalError();
}

// Read at the start of a reader parse, so a change applies from the next one.
void KestroSourceTreeParserLiaison::setExitOnFirstFatalError(bool newState) {
  m_tovraParserLiaison.setExitOnFirstFatalError(newState);
}

const KestroDOMString &KestroSourceTreeParserLiaison::getExternalSchemaLocation() const {
  return m_tovraParserLiaison.getExternalSchemaLocation();
}

void KestroSourceTreeParserLiaison::setExternalSchemaLocation(const KestroDOMChar *location) {
  m_tovraParserLiaison.setExternalSchemaLocation(location);
}

const KestroDOMString &KestroSourceTreeParserLiaison::getExternalNoNamespaceSchemaLocation() const {
  return m_tovraParserLiaison.getExternalNoNamespaceSchemaLocation();
}

// As with the other schema location, an empty value reaches the reader as null.
void KestroSourceTreeParserLiaison::setExternalNoNamespaceSchemaLocation(
    const KestroDOMChar *location) {
  m_tovraParserLiaison.setExternalNoNamespaceSchemaLocation(location);
}

} // namespace kestro
