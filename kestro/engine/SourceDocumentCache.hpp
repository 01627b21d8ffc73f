// The documents a transform has loaded by URL.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <string>
#include <unordered_map>

namespace tovra {
class ErrorHandler;
}

namespace kestro {

class KestroDocument;
class XMLParserLiaison;

/// The documents loaded during one transform (by document(), including the stylesheet
/// modules read again as source trees for document('')), by their absolute URL, so
/// that a URL is parsed at most once per transform and every call naming it sees the
/// same nodes. It lives in the execution context, never in the compiled stylesheet,
/// and is emptied when the context is reset after a transform.
///
/// The cache only borrows the documents: they belong to the parser liaison that
/// parsed them. The empty URL is never entered nor found.
class SourceDocumentCache {
public:
  explicit SourceDocumentCache(MemoryManager &manager);
  ~SourceDocumentCache();

  SourceDocumentCache(const SourceDocumentCache &) = delete;
  SourceDocumentCache &operator=(const SourceDocumentCache &) = delete;

  /// The document loaded under `url`, or null.
  KestroDocument *find(const KestroDOMString &url) const;
  /// The URL `document` was loaded under, or null when it was not loaded here.
  const KestroDOMString *findURL(const KestroDocument *document) const;
  /// Enters (or replaces) the document of `url`; an empty URL or a null document is
  /// ignored.
  void add(const KestroDOMString &url, KestroDocument *document);
  void clear();

  /// Parses the document an absolute URL names, through `liaison` (which then owns
  /// it). The liaison's entity resolver, when the host installed one, is asked first
  /// and may supply any resource; without an answer from it only file: URLs and plain
  /// paths are opened, so no other scheme is ever fetched: a MalformedURLException
  /// reports those. `errorHandler`, when given, receives the parser's reports for the
  /// duration of the parse. Parser, I/O and URL failures end in their exceptions.
  static KestroDocument *load(XMLParserLiaison &liaison, const KestroDOMString &url,
                              tovra::ErrorHandler *errorHandler);

private:
  MemoryManager &m_memoryManager;
  std::unordered_map<std::u16string, KestroDocument *> m_documents;
  std::unordered_map<const KestroDocument *, KestroDOMString> m_urls;
};

} // namespace kestro
