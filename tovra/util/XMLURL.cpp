/*
 * Parses, resolves and stores URLs as separate components, and opens those that name local files.
 * The setURL forms turn local absolute paths into file: URLs, resolve a relative reference against
 * its base, and hand the absolute text to parseAbsolute, which validates everything before cleanUp
 * drops the old components. A bad URL therefore throws with the object unchanged. getURLText puts
 * the text together from the components on first use and caches it until the next cleanUp; copying
 * and comparison both work from that text.
 */
#include "tovra/util/XMLURL.hpp"

#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/internal/XmlText.hpp"
#include "tovra/util/XMLException.hpp"

#include <memory>
#include <string>

namespace tovra {

using detail::xstrdup;
using detail::xstrfree;
using U16 = std::u16string;

namespace {

bool isAlpha(XMLCh c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(XMLCh c) { return c >= u'0' && c <= u'9'; }

XMLCh lower(XMLCh c) { return (c >= u'A' && c <= u'Z') ? static_cast<XMLCh>(c + 32) : c; }

// Throws with the offending text quoted in UTF-8. The code tells the caller which rule was broken.
[[noreturn]] void malformed(const char *what, const U16 &text, XMLExcepts code) {
  const std::string msg = std::string(what) + ": '" + detail::toUtf8(text.c_str()) + "'";
  throw MalformedURLException(__FILE__, __LINE__, code, msg.c_str());
}

// A local absolute path written where a URL is expected becomes a file: URL. Only
// the characters that would change the URL's structure are escaped.
U16 pathToFileURL(const U16 &path) {
  U16 out = u"file://";
  static const char hex[] = "0123456789ABCDEF";
  for (XMLCh c : path) {
    if (c == u'%' || c == u'#' || c == u'?' || c == u' ' || c < 0x20) {
      out += u'%';
      out += static_cast<XMLCh>(hex[(c >> 4) & 0xF]);
      out += static_cast<XMLCh>(hex[c & 0xF]);
    } else {
      out += c;
    }
  }
  return out;
}

// The flags separate an absent component from an empty one: "a?" has an empty query and keeps its
// '?' when recomposed, while "a" has none.
struct Parts {
  U16 scheme;
  bool hasAuthority = false;
  U16 authority;
  U16 path;
  bool hasQuery = false;
  U16 query;
  bool hasFragment = false;
  U16 fragment;
};

// RFC 3986 appendix B split of a reference (scheme optional).
Parts split(const U16 &s) {
  Parts p;
  std::size_t i = 0;
  const std::size_t sl = XMLURL::schemeLength(s.c_str());
  if (sl != 0) {
    for (std::size_t k = 0; k < sl; ++k) {
      p.scheme += lower(s[k]);
    }
    i = sl + 1;
  }
  // i is at most s.size(), so compare cannot throw; with fewer than two characters left it simply
  // does not match.
  if (s.compare(i, 2, u"//") == 0) {
    p.hasAuthority = true;
    i += 2;
    const std::size_t end = s.find_first_of(u"/?#", i);
    p.authority = s.substr(i, end == U16::npos ? U16::npos : end - i);
    i = end == U16::npos ? s.size() : end;
  }
  const std::size_t pend = s.find_first_of(u"?#", i);
  p.path = s.substr(i, pend == U16::npos ? U16::npos : pend - i);
  i = pend == U16::npos ? s.size() : pend;
  if (i < s.size() && s[i] == u'?') {
    p.hasQuery = true;
    const std::size_t qend = s.find(u'#', i);
    p.query = s.substr(i + 1, qend == U16::npos ? U16::npos : qend - i - 1);
    i = qend == U16::npos ? s.size() : qend;
  }
  if (i < s.size() && s[i] == u'#') {
    p.hasFragment = true;
    p.fragment = s.substr(i + 1);
  }
  return p;
}

// RFC 3986 section 5.2.4.
U16 removeDotSegments(U16 in) {
  U16 out;
  // Each pass shortens `in`, so the loop ends. "/a/b/../c" moves "/a" and "/b" to `out`, then
  // "/../" drops "/b" and leaves "/c", giving "/a/c".
  while (!in.empty()) {
    if (in.rfind(u"../", 0) == 0) {
      in.erase(0, 3);
    } else if (in.rfind(u"./", 0) == 0 || in.rfind(u"/./", 0) == 0) {
      // Removing two characters from "/./" leaves its last slash to start the next segment.
      in.erase(0, 2);
    } else if (in == u"/.") {
      in = u"/";
    } else if (in.rfind(u"/../", 0) == 0 || in == u"/..") {
      in = in.size() == 3 ? U16(u"/") : in.substr(3);
      // With nothing left in `out` there is nothing to remove, so ".." cannot climb above the
      // root: "/../x" becomes "/x".
      const std::size_t slash = out.rfind(u'/');
      out.erase(slash == U16::npos ? 0 : slash);
    } else if (in == u"." || in == u"..") {
      in.clear();
    } else {
      // The search skips a leading slash, which belongs to the segment being moved. Otherwise that
      // segment would be empty and the loop would not advance.
      std::size_t next = in.find(u'/', in[0] == u'/' ? 1 : 0);
      if (next == U16::npos) {
        next = in.size();
      }
      out += in.substr(0, next);
      in.erase(0, next);
    }
  }
  return out;
}

// RFC 3986 section 5.2.3.
U16 merge(const Parts &base, const U16 &relPath) {
  if (base.hasAuthority && base.path.empty()) {
    return u"/" + relPath;
  }
  const std::size_t slash = base.path.rfind(u'/');
  // Everything after the last slash of the base is replaced: "/a/b" with "c" gives "/a/c".
  return slash == U16::npos ? relPath : base.path.substr(0, slash + 1) + relPath;
}

U16 recompose(const Parts &p) {
  U16 out = p.scheme + u":";
  if (p.hasAuthority) {
    out += u"//" + p.authority;
  }
  out += p.path;
  if (p.hasQuery) {
    out += u"?" + p.query;
  }
  if (p.hasFragment) {
    out += u"#" + p.fragment;
  }
  return out;
}

// A local absolute path becomes a file: URL. Two slashes start a network-path
// reference, whose first segment is a host (RFC 3986 section 4.2), not a directory.
U16 absoluteText(const U16 &text) {
  if (text.rfind(u"//", 0) == 0) {
    return u"file:" + text;
  }
  if (!text.empty() && text[0] == u'/') {
    return pathToFileURL(text);
  }
  return text;
}

// RFC 3986 section 5.2.2, base already absolute.
U16 resolve(const U16 &baseText, const U16 &relText) {
  const Parts r = split(relText);
  // A reference with its own scheme is already absolute, so the base is not even examined.
  if (!r.scheme.empty()) {
    Parts t = r;
    t.path = removeDotSegments(r.path);
    return recompose(t);
  }
  const Parts b = split(baseText);
  if (b.scheme.empty()) {
    malformed("the base URL has no scheme", baseText, XMLExcepts::URL_RelativeBaseURL);
  }
  Parts t;
  t.scheme = b.scheme;
  if (r.hasAuthority) {
    t.hasAuthority = true;
    t.authority = r.authority;
    t.path = removeDotSegments(r.path);
    t.hasQuery = r.hasQuery;
    t.query = r.query;
  } else {
    t.hasAuthority = b.hasAuthority;
    t.authority = b.authority;
    if (r.path.empty()) {
      t.path = b.path;
      t.hasQuery = r.hasQuery ? true : b.hasQuery;
      t.query = r.hasQuery ? r.query : b.query;
    } else {
      t.path = r.path[0] == u'/' ? removeDotSegments(r.path) : removeDotSegments(merge(b, r.path));
      t.hasQuery = r.hasQuery;
      t.query = r.query;
    }
  }
  // The base's fragment is never inherited, even when the reference is empty.
  t.hasFragment = r.hasFragment;
  t.fragment = r.fragment;
  return recompose(t);
}

int hexValue(XMLCh c) {
  if (c >= u'0' && c <= u'9') {
    return c - u'0';
  }
  if (c >= u'a' && c <= u'f') {
    return c - u'a' + 10;
  }
  if (c >= u'A' && c <= u'F') {
    return c - u'A' + 10;
  }
  return -1;
}

// Percent-decoding yields bytes; runs of them are read as UTF-8.
U16 percentDecode(const U16 &s) {
  std::string bytes;
  U16 out;
  auto flush = [&] {
    if (!bytes.empty()) {
      detail::appendUtf8(out, bytes.data(), bytes.size());
      bytes.clear();
    }
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must exist and be valid; otherwise the '%' is kept as an ordinary character, as
    // in "100%" or "%zz".
    if (s[i] == u'%' && i + 2 < s.size() + 0 && hexValue(s[i + 1]) >= 0 &&
        hexValue(s[i + 2]) >= 0) {
      // Bytes are collected rather than converted one at a time because a character may span
      // several escapes: "%C3%A9" is a single character, U+00E9.
      bytes += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      // Pending bytes must go out before the plain character to keep the order of the text.
      flush();
      out += s[i];
    }
  }
  flush();
  return out;
}

// Null records an absent component and an empty array a present but empty one; buildText relies on
// this to decide whether to write '?' and '#'.
XMLCh *dupOrNull(bool present, const U16 &s, MemoryManager *m) {
  return present ? xstrdup(s.c_str(), m) : nullptr;
}

} // namespace

XMLURL::XMLURL(MemoryManager *const manager) : fMemoryManager(detail::managerOrDefault(manager)) {}

XMLURL::XMLURL(const XMLCh *const baseURL, const XMLCh *const relativeURL,
               MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  // fMemoryManager is set before this call, since the components are allocated through it. A
  // malformed URL makes the constructor throw before any component has been stored.
  setURL(baseURL, relativeURL);
}

XMLURL::XMLURL(const XMLCh *const baseURL, const char *const relativeURL,
               MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  const U16 rel = detail::fromUtf8(relativeURL);
  setURL(baseURL, rel.c_str());
}

XMLURL::XMLURL(const XMLURL &baseURL, const XMLCh *const relativeURL, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  setURL(baseURL, relativeURL);
}

XMLURL::XMLURL(const XMLURL &baseURL, const char *const relativeURL, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  const U16 rel = detail::fromUtf8(relativeURL);
  setURL(baseURL, rel.c_str());
}

XMLURL::XMLURL(const XMLCh *const urlText, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  setURL(urlText);
}

XMLURL::XMLURL(const char *const urlText, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  const U16 text = detail::fromUtf8(urlText);
  setURL(text.c_str());
}

XMLURL::XMLURL(const XMLURL &toCopy) : XMemory(toCopy), fMemoryManager(toCopy.fMemoryManager) {
  assignFrom(toCopy);
}

XMLURL &XMLURL::operator=(const XMLURL &toAssign) {
  // Without this test, self-assignment would clear the source before its text was read. The target
  // keeps its own manager and allocates its copies there.
  if (this != &toAssign) {
    cleanUp();
    assignFrom(toAssign);
  }
  return *this;
}

XMLURL::~XMLURL() { cleanUp(); }

void XMLURL::assignFrom(const XMLURL &o) {
  // The components are rebuilt by parsing the source's text again. An object that holds no URL
  // yields the empty text, so nothing is parsed and the target stays empty.
  const XMLCh *text = o.getURLText();
  if (text[0] != 0) {
    parseAbsolute(text);
  }
}

void XMLURL::cleanUp() {
  // fURLText is in the list, so text cached for the old components cannot outlive them. Pointers
  // handed out earlier by getURLText become invalid here.
  for (XMLCh **p : {&fScheme, &fUser, &fPassword, &fHost, &fPath, &fQuery, &fFragment, &fURLText}) {
    xstrfree(*p, fMemoryManager);
    *p = nullptr;
  }
  fHasAuthority = false;
  fPortNum = 0;
  fProtocol = Unknown;
}

bool XMLURL::operator==(const XMLURL &toCompare) const {
  return detail::xstrequals(getURLText(), toCompare.getURLText());
}

const XMLCh *XMLURL::getURLText() const {
  // Builds the text only when it is missing. The returned array belongs to this object and must
  // not be freed by the caller.
  if (fURLText == nullptr && fScheme != nullptr) {
    buildText();
  }
  return fURLText != nullptr ? fURLText : u"";
}

void XMLURL::buildText() const {
  Parts p;
  p.scheme = fScheme;
  p.hasAuthority = fHasAuthority;
  if (fHasAuthority) {
    if (fUser != nullptr) {
      p.authority += fUser;
      if (fPassword != nullptr) {
        p.authority += U16(u":") + fPassword;
      }
      p.authority += u'@';
    }
    if (fHost != nullptr) {
      p.authority += fHost;
    }
    if (fPortNum != 0) {
      p.authority += u':';
      const std::string port = std::to_string(fPortNum);
      for (char c : port) {
        p.authority += static_cast<XMLCh>(c);
      }
    }
  }
  p.path = fPath != nullptr ? fPath : u"";
  p.hasQuery = fQuery != nullptr;
  p.query = fQuery != nullptr ? fQuery : u"";
  p.hasFragment = fFragment != nullptr;
  p.fragment = fFragment != nullptr ? fFragment : u"";
  fURLText = xstrdup(recompose(p).c_str(), fMemoryManager);
}

void XMLURL::parseAbsolute(const XMLCh *urlText) {
  // Parsing works on local copies, so cleanUp below can free the old components without affecting
  // the new ones.
  const U16 text = urlText;
  const Parts p = split(text);
  if (p.scheme.empty()) {
    malformed("no scheme in URL", text, XMLExcepts::URL_NoProtocolPresent);
  }
  U16 user, password, host;
  bool hasUser = false, hasPassword = false;
  unsigned int port = 0;
  if (p.hasAuthority) {
    U16 auth = p.authority;
    // The last '@' ends the user part, so one inside a password is accepted. The first colon then
    // ends the user name: "u:a:b@h" gives user "u" and password "a:b".
    const std::size_t at = auth.rfind(u'@');
    if (at != U16::npos) {
      hasUser = true;
      user = auth.substr(0, at);
      const std::size_t colon = user.find(u':');
      if (colon != U16::npos) {
        hasPassword = true;
        password = user.substr(colon + 1);
        user.erase(colon);
      }
      auth.erase(0, at + 1);
    }
    const std::size_t colon = auth.rfind(u':');
    const std::size_t bracket = auth.rfind(u']');
    // A colon inside brackets is part of an IPv6 address. "[::1]" has no port, while "[::1]:80"
    // gives host "[::1]", brackets kept, and port 80.
    if (colon != U16::npos && (bracket == U16::npos || colon > bracket)) {
      const U16 digits = auth.substr(colon + 1);
      auth.erase(colon);
      unsigned long value = 0;
      for (XMLCh c : digits) {
        // Testing the value before each further digit keeps a long run of digits from overflowing
        // it.
        if (!isDigit(c) || value > 65535) {
          malformed("bad port in URL", text, XMLExcepts::URL_MalformedURL);
        }
        value = value * 10 + (c - u'0');
      }
      // The loop does not test the value after its last digit: "70000" gets through it and is
      // refused here.
      if (value > 65535) {
        malformed("bad port in URL", text, XMLExcepts::URL_MalformedURL);
      }
      port = static_cast<unsigned int>(value);
    }
    host = auth;
  }
  // From here on no check can refuse the URL. Moving this above the checks would lose the old URL
  // when the new one is malformed.
  cleanUp();
  fScheme = xstrdup(p.scheme.c_str(), fMemoryManager);
  fHasAuthority = p.hasAuthority;
  fUser = dupOrNull(hasUser, user, fMemoryManager);
  fPassword = dupOrNull(hasPassword, password, fMemoryManager);
  fHost = dupOrNull(p.hasAuthority && !host.empty(), host, fMemoryManager);
  fPortNum = port;
  fPath = xstrdup(removeDotSegments(p.path).c_str(), fMemoryManager);
  fQuery = dupOrNull(p.hasQuery, p.query, fMemoryManager);
  fFragment = dupOrNull(p.hasFragment, p.fragment, fMemoryManager);
  // Needs the fScheme stored above; a scheme missing from the table is accepted and gives Unknown.
  fProtocol = lookupByName(fScheme);
}

void XMLURL::setURL(const XMLCh *const urlText) {
  const U16 text = absoluteText(urlText != nullptr ? urlText : u"");
  if (schemeLength(text.c_str()) == 0) {
    malformed("not an absolute URL", text, XMLExcepts::URL_NoProtocolPresent);
  }
  parseAbsolute(text.c_str());
}

void XMLURL::setURL(const XMLCh *const baseURL, const XMLCh *const relativeURL) {
  const U16 rel = relativeURL != nullptr ? relativeURL : u"";
  if (!rel.empty() && rel[0] == u'/' && (baseURL == nullptr || baseURL[0] == 0)) {
    setURL(rel.c_str());
    return;
  }
  if (schemeLength(rel.c_str()) != 0) {
    setURL(rel.c_str());
    return;
  }
  if (baseURL == nullptr || baseURL[0] == 0) {
    malformed("relative URL without a base", rel, XMLExcepts::URL_RelativeBaseURL);
  }
  const U16 base = absoluteText(baseURL);
  parseAbsolute(resolve(base, rel).c_str());
}

void XMLURL::setURL(const XMLURL &baseURL, const XMLCh *const relativeURL) {
  const U16 base = baseURL.getURLText();
  setURL(base.c_str(), relativeURL);
}

bool XMLURL::setURL(const XMLCh *const baseURL, const XMLCh *const relativeURL, XMLURL &url) {
  try {
    // On false, `url` keeps the value it had. Exceptions of other types still reach the caller.
    url.setURL(baseURL, relativeURL);
    return true;
  } catch (const MalformedURLException &) {
    return false;
  }
}

// parseAbsolute refuses text without a scheme, so this is true only for an object that holds no
// URL.
bool XMLURL::isRelative() const { return fScheme == nullptr; }

XMLCh *XMLURL::getLocalPath(MemoryManager *const manager) const {
  if (fProtocol != File || fPath == nullptr) {
    return nullptr;
  }
  // The caller owns the result and frees it through the same manager. Query, fragment and host are
  // not part of it.
  return xstrdup(percentDecode(fPath).c_str(), detail::managerOrDefault(manager));
}

BinInputStream *XMLURL::makeNewStream() const {
  if (fProtocol != File) {
    const std::string msg = "could not be loaded: the URL scheme is not supported for '" +
                            detail::toUtf8(getURLText()) + "'";
    throw NetAccessorException(__FILE__, __LINE__, XMLExcepts::NetAcc_UnsupportedScheme,
                               msg.c_str(), fMemoryManager);
  }
  if (fHost != nullptr && !detail::xstrequals(fHost, u"localhost")) {
    const std::string msg = "could not be loaded: a file URL on another host is not opened: '" +
                            detail::toUtf8(getURLText()) + "'";
    throw NetAccessorException(__FILE__, __LINE__, XMLExcepts::NetAcc_UnsupportedScheme,
                               msg.c_str(), fMemoryManager);
  }
  struct PathDeleter {
    MemoryManager *manager;
    void operator()(XMLCh *p) const { xstrfree(p, manager); }
  };
  // The holders free the path and the stream on every way out, including the throw below.
  const std::unique_ptr<XMLCh, PathDeleter> path(getLocalPath(fMemoryManager),
                                                 PathDeleter{fMemoryManager});
  std::unique_ptr<BinFileInputStream> stream(new (fMemoryManager)
                                                 BinFileInputStream(path.get(), fMemoryManager));
  if (!stream->getIsOpen()) {
    const std::string msg = "could not open file for '" + detail::toUtf8(getURLText()) + "'";
    throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotOpenFile, msg.c_str(),
                      fMemoryManager);
  }
  // Ownership passes to the caller, which has to delete the stream.
  return stream.release();
}

XMLURL::Protocols XMLURL::lookupByName(const XMLCh *const protoName) {
  static const struct {
    const XMLCh *name;
    Protocols proto;
  } table[] = {{u"file", File}, {u"http", HTTP}, {u"ftp", FTP}, {u"https", HTTPS}};
  if (protoName == nullptr) {
    return Unknown;
  }
  for (const auto &entry : table) {
    const XMLCh *a = protoName;
    const XMLCh *b = entry.name;
    // Only the caller's name is lowered, so table entries must be in lower case.
    while (*a != 0 && *b != 0 && lower(*a) == *b) {
      ++a;
      ++b;
    }
    // Both must have ended, or "http" would match as a prefix of "https".
    if (*a == 0 && *b == 0) {
      return entry.proto;
    }
  }
  return Unknown;
}

// Returns the length without the colon, or 0 if there is no scheme. "a/b:c" gives 0, as the slash
// comes before the colon, while "c:/x" gives 1 because a single letter is enough.
XMLSize_t XMLURL::schemeLength(const XMLCh *const text) {
  if (text == nullptr || !isAlpha(text[0])) {
    return 0;
  }
  XMLSize_t i = 1;
  while (isAlpha(text[i]) || isDigit(text[i]) || text[i] == u'+' || text[i] == u'-' ||
         text[i] == u'.') {
    ++i;
  }
  return text[i] == u':' ? i : 0;
}

bool XMLURL::isURLReference(const XMLCh *const text) {
  // "//host/x" counts as a URL reference, but "/dir/x" does not, so callers can treat that one as
  // a plain path.
  return schemeLength(text) != 0 || (text != nullptr && text[0] == u'/' && text[1] == u'/');
}

bool XMLURL::parse(const XMLCh *const urlText, XMLURL &xmlURL) {
  try {
    // A failed parse leaves `xmlURL` with its earlier value, because setURL throws before changing
    // it.
    xmlURL.setURL(urlText);
    return true;
  } catch (const MalformedURLException &) {
    return false;
  }
}

} // namespace tovra
