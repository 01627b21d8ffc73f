/*
 * Keeps two maps in step, URL to document and document to URL, and separately parses a document by
 * its absolute URL. The static load neither looks in the maps nor fills them: a caller asks find
 * first, calls load on a miss and then files the result with add. Only pointers are stored, so
 * clear drops the entries without freeing a document.
 */
#include "kestro/engine/SourceDocumentCache.hpp"

#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/sax/InputSource.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"

#include <memory>

namespace kestro {

namespace {

std::u16string keyOf(const KestroDOMString &url) {
  return std::u16string(url.c_str(), url.length());
}

// Puts the liaison's error handler back whatever way the parse ends.
class ErrorHandlerScope {
public:
  // The old handler is read before the new one is set, as m_saved precedes m_active and the body
  // runs last. With a null handler the liaison is left untouched at both ends.
  ErrorHandlerScope(XMLParserLiaison &liaison, tovra::ErrorHandler *handler)
      : m_liaison(liaison), m_saved(liaison.getErrorHandler()), m_active(handler != nullptr) {
    if (m_active) {
      m_liaison.setErrorHandler(handler);
    }
  }
  ~ErrorHandlerScope() {
    if (m_active) {
      m_liaison.setErrorHandler(m_saved);
    }
  }
  ErrorHandlerScope(const ErrorHandlerScope &) = delete;
  ErrorHandlerScope &operator=(const ErrorHandlerScope &) = delete;

private:
  XMLParserLiaison &m_liaison;
  tovra::ErrorHandler *m_saved;
  bool m_active;
};

// Whether the layer opens `url` itself: a plain path or a file: URL.
bool isLocal(const KestroDOMString &url) {
  const tovra::XMLSize_t scheme = tovra::XMLURL::schemeLength(url.c_str());
  if (scheme == 0) {
    // A network-path reference ("//host/x") names a host, which is never opened.
    return !tovra::XMLURL::isURLReference(url.c_str());
  }
  static constexpr KestroDOMChar s_file[] = u"file";
  if (scheme != 4) {
    return false;
  }
  for (tovra::XMLSize_t i = 0; i < scheme; ++i) {
    KestroDOMChar c = url[i];
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<KestroDOMChar>(c - u'A' + u'a');
    }
    if (c != s_file[i]) {
      return false;
    }
  }
  return true;
}

} // namespace

SourceDocumentCache::SourceDocumentCache(MemoryManager &manager) : m_memoryManager(manager) {}

SourceDocumentCache::~SourceDocumentCache() = default;

KestroDocument *SourceDocumentCache::find(const KestroDOMString &url) const {
  if (url.empty()) {
    return nullptr;
  }
  const auto entry = m_documents.find(keyOf(url));
  return entry == m_documents.end() ? nullptr : entry->second;
}

const KestroDOMString *SourceDocumentCache::findURL(const KestroDocument *document) const {
  const auto entry = m_urls.find(document);
  return entry == m_urls.end() ? nullptr : &entry->second;
}

void SourceDocumentCache::add(const KestroDOMString &url, KestroDocument *document) {
  if (url.empty() || document == nullptr) {
    return;
  }
  // When another document takes over this URL, the reverse entry of the old one has to go, or
  // findURL would still report it as loaded under this URL.
  KestroDocument *&slot = m_documents[keyOf(url)];
  if (slot != nullptr && slot != document) {
    m_urls.erase(slot);
  }
  slot = document;
  m_urls.insert_or_assign(document, KestroDOMString(url, m_memoryManager));
}

void SourceDocumentCache::clear() {
  m_documents.clear();
  m_urls.clear();
}

KestroDocument *SourceDocumentCache::load(XMLParserLiaison &liaison, const KestroDOMString &url,
                                          tovra::ErrorHandler *errorHandler) {
  const ErrorHandlerScope handlerScope(liaison, errorHandler);
  tovra::EntityResolver *const resolver = liaison.getEntityResolver();
  if (resolver != nullptr) {
    // The resolver's answer is owned here and lives until the parse of it has returned.
    const std::unique_ptr<tovra::InputSource> resolved(
        resolver->resolveEntity(nullptr, url.c_str()));
    if (resolved != nullptr) {
      return liaison.parseXMLStream(*resolved, url);
    }
  }
  if (!isLocal(url)) {
    const std::string message = "could not be loaded: only local files are read";
    throw tovra::MalformedURLException(__FILE__, __LINE__, tovra::XMLExcepts::URL_UnsupportedProto,
                                       message.c_str());
  }
  // Schemes are case-insensitive; the file opener knows only the lower-case one.
  KestroDOMString local(url, liaison.getMemoryManager());
  // Only the scheme is folded: `FILE:/Data/A.xml` is opened as `file:/Data/A.xml`, since paths may
  // be case-sensitive. A plain path has scheme length 0 and stays as it is.
  for (tovra::XMLSize_t i = 0; i < tovra::XMLURL::schemeLength(url.c_str()); ++i) {
    if (local[i] >= u'A' && local[i] <= u'Z') {
      local[i] = static_cast<KestroDOMChar>(local[i] - u'A' + u'a');
    }
  }
  const XSLTInputSource source(local, liaison.getMemoryManager());
  return liaison.parseXMLStream(source, url);
}

} // namespace kestro
