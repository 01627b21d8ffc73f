// URLs as the parser layer understands them.
#pragma once

#include "tovra/util/XMemory.hpp"

namespace tovra {

class BinInputStream;

/// A parsed absolute URL (RFC 3986) with its components. Relative references are
/// resolved against a base with dot segments removed. A plain absolute local path is
/// accepted wherever a URL is and becomes a file: URL. Only file: URLs can be opened;
/// other schemes are kept as text but makeNewStream refuses them, so the layer never
/// opens a network connection.
class XMLURL : public XMemory {
public:
  enum Protocols { File, HTTP, FTP, HTTPS, Protocols_Count, Unknown = Protocols_Count };

  explicit XMLURL(MemoryManager *const manager = nullptr);
  XMLURL(const XMLCh *const baseURL, const XMLCh *const relativeURL,
         MemoryManager *const manager = nullptr);
  XMLURL(const XMLCh *const baseURL, const char *const relativeURL,
         MemoryManager *const manager = nullptr);
  XMLURL(const XMLURL &baseURL, const XMLCh *const relativeURL,
         MemoryManager *const manager = nullptr);
  XMLURL(const XMLURL &baseURL, const char *const relativeURL,
         MemoryManager *const manager = nullptr);
  XMLURL(const XMLCh *const urlText, MemoryManager *const manager = nullptr);
  XMLURL(const char *const urlText, MemoryManager *const manager = nullptr);
  XMLURL(const XMLURL &toCopy);
  XMLURL &operator=(const XMLURL &toAssign);
  virtual ~XMLURL();

  bool operator==(const XMLURL &toCompare) const;
  bool operator!=(const XMLURL &toCompare) const { return !(*this == toCompare); }

  /// Components; null when absent (the path is never null once set).
  const XMLCh *getFragment() const { return fFragment; }
  const XMLCh *getHost() const { return fHost; }
  const XMLCh *getPassword() const { return fPassword; }
  const XMLCh *getPath() const { return fPath; }
  unsigned int getPortNum() const { return fPortNum; }
  Protocols getProtocol() const { return fProtocol; }
  /// The scheme as written, lower case (e.g. "file", "urn").
  const XMLCh *getProtocolName() const { return fScheme; }
  const XMLCh *getQuery() const { return fQuery; }
  /// The whole URL; empty before any setURL.
  const XMLCh *getURLText() const;
  const XMLCh *getUser() const { return fUser; }
  MemoryManager *getMemoryManager() const { return fMemoryManager; }

  /// Parse an absolute URL (or absolute local path). Throws MalformedURLException.
  void setURL(const XMLCh *const urlText);
  /// Resolve `relativeURL` against `baseURL` (which may be null or empty when
  /// `relativeURL` is absolute). Throws MalformedURLException.
  void setURL(const XMLCh *const baseURL, const XMLCh *const relativeURL);
  void setURL(const XMLURL &baseURL, const XMLCh *const relativeURL);
  /// As setURL, answering false instead of throwing.
  bool setURL(const XMLCh *const baseURL, const XMLCh *const relativeURL, XMLURL &url);

  bool isRelative() const;
  bool hasInvalidChar() const { return false; }
  /// For a file: URL, the local path it names (percent-decoded), from the manager;
  /// the caller frees it. Null for other schemes.
  XMLCh *getLocalPath(MemoryManager *const manager = nullptr) const;

  /// Opens the resource: a file: URL gives a stream over the local file (throws
  /// IOException when it cannot be opened); any other scheme throws
  /// NetAccessorException. The caller adopts the stream.
  BinInputStream *makeNewStream() const;

  static Protocols lookupByName(const XMLCh *const protoName);
  /// Length of the URL scheme `text` starts with (RFC 3986: a letter, then letters,
  /// digits, '+', '-' or '.', then ':'), without the colon; 0 when there is none.
  /// One letter is a scheme too ("c:/x" is a URL, which is not opened): paths here
  /// have no drive letters. Every part of the layer that tells URLs from paths asks
  /// this.
  static XMLSize_t schemeLength(const XMLCh *const text);
  /// Whether a system id is written as a URL rather than as a local path: it has a
  /// scheme, or it is a network-path reference ("//host/..."), which names a host.
  static bool isURLReference(const XMLCh *const text);
  /// Whether `urlText` parses as an absolute URL; fills `xmlURL` when it does.
  static bool parse(const XMLCh *const urlText, XMLURL &xmlURL);

private:
  void cleanUp();
  void assignFrom(const XMLURL &other);
  void parseAbsolute(const XMLCh *urlText);
  void buildText() const;

  MemoryManager *fMemoryManager;
  XMLCh *fScheme = nullptr;
  XMLCh *fUser = nullptr;
  XMLCh *fPassword = nullptr;
  XMLCh *fHost = nullptr;
  XMLCh *fPath = nullptr;
  XMLCh *fQuery = nullptr;
  XMLCh *fFragment = nullptr;
  bool fHasAuthority = false;
  unsigned int fPortNum = 0;
  Protocols fProtocol = Unknown;
  mutable XMLCh *fURLText = nullptr;
};

} // namespace tovra
