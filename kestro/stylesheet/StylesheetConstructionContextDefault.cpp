/*
 * Implements the compilation context: it owns the roots, modules, elements, value templates and
 * namespace scopes it makes, and hands out raw pointers to them that last until reset(). URL text
 * is resolved by the free functions at the top, which split a reference and its base, merge them
 * and join the result. Expressions and patterns both go through compile(), which gives each use
 * its own path but reuses an earlier compiled form when text, flags and prefix bindings agree.
 * Problems, locators and parsing are passed on to the processor.
 */
#include "kestro/stylesheet/StylesheetConstructionContextDefault.hpp"

#include "kestro/engine/XSLTEngineImpl.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "kestro/stylesheet/AVT.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/stylesheet/NamespacesHandler.hpp"
#include "kestro/stylesheet/StylesheetRoot.hpp"
#include "kestro/stylesheet/StylesheetText.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathFactory.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace kestro {

namespace {

// Whether the terminated `text` has the units of `string`, found without measuring
// `text` first.
bool sameUnits(const KestroDOMString &string, const KestroDOMChar *text) {
  const KestroDOMChar *units = string.c_str();
  const KestroDOMString::size_type length = string.length();
  KestroDOMString::size_type i = 0;
  // A shorter `text` stops the loop at its terminator, provided `string` has no zero unit inside.
  while (i < length && text[i] == units[i]) {
    ++i;
  }
  // Both ends must be reached together; otherwise "file:/a" would match "file:/ab".
  return i == length && text[i] == 0;
}

// The scheme of a URL reference ("file", "http", ...), empty for a relative
// reference. A single letter before ':' is a drive, not a scheme.
std::u16string schemeOf(const std::u16string &url) {
  const std::size_t colon = url.find(u':');
  if (colon == std::u16string::npos || colon < 2) {
    return std::u16string();
  }
  // The first unit must be a letter; digits, '+', '-' and '.' count from the second on. Thus
  // "a/b:c" has no scheme, because '/' is not allowed before the colon.
  for (std::size_t i = 0; i < colon; ++i) {
    const char16_t c = url[i];
    const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (!(alpha || (i > 0 && other))) {
      return std::u16string();
    }
  }
  if (url.find(u'/') < colon) {
    return std::u16string();
  }
  return url.substr(0, colon);
}

// RFC 3986 section 5.2.4.
std::u16string removeDotSegments(const std::u16string &path) {
  // Segments move from `input` to `output` until `input` is empty. "/a/b/../c" first yields
  // "/a/b"; the ".." then cuts that back to "/a", and "/c" is added to give "/a/c".
  std::u16string input = path;
  std::u16string output;
  while (!input.empty()) {
    if (input.rfind(u"../", 0) == 0) {
      input.erase(0, 3);
    } else if (input.rfind(u"./", 0) == 0) {
      input.erase(0, 2);
    } else if (input.rfind(u"/./", 0) == 0) {
      // Erases two of the three units, so the slash that begins the next segment stays.
      input.erase(0, 2);
    } else if (input == u"/.") {
      input = u"/";
    } else if (input.rfind(u"/../", 0) == 0 || input == u"/..") {
      // Dropping three units of "/../c" leaves "/c". At the end of a path "/.." becomes "/", which
      // keeps the result a directory.
      input = input == u"/.." ? std::u16string(u"/") : input.substr(3);
      const std::size_t last = output.rfind(u'/');
      // The last segment goes together with its slash. With nothing left to remove, a surplus ".."
      // has no effect: "/../x" becomes "/x".
      output.erase(last == std::u16string::npos ? 0 : last);
    } else if (input == u"." || input == u"..") {
      input.clear();
    } else {
      // A segment keeps its leading slash, so the search for the next one starts behind it. When
      // none follows, append() and erase() take the whole remainder and the loop ends.
      const std::size_t start = input[0] == u'/' ? 1 : 0;
      const std::size_t next = input.find(u'/', start);
      output.append(input, 0, next);
      input.erase(0, next == std::u16string::npos ? input.size() : next);
    }
  }
  return output;
}

std::u16string currentDirectoryURL() {
  std::string buffer(4096, '\0');
  // If the directory cannot be read, or its path does not fit the buffer, the file system root
  // stands in for it.
  if (getcwd(buffer.data(), buffer.size()) == nullptr) {
    return u"file:///";
  }
  // Cuts the buffer at the terminator getcwd() wrote, or the unused zeros would end up in the URL.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  std::u16string result(u"file://");
  // Paths are taken as UTF-8; bytes outside ASCII stay one unit each only when ASCII.
  for (const char c : buffer) {
    result.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  // Merging replaces what follows the last slash of the base, so without this slash "/work" would
  // lose its own name. The root directory already ends in one and gets no second.
  if (result.back() != u'/') {
    result.push_back(u'/');
  }
  return result;
}

// Makes `base` an absolute URL: a plain path becomes a file: URL.
std::u16string absoluteBase(const std::u16string &base) {
  if (base.empty()) {
    return currentDirectoryURL();
  }
  if (!schemeOf(base).empty()) {
    return base;
  }
  if (base[0] == u'/') {
    return u"file://" + base;
  }
  const std::u16string directory = currentDirectoryURL();
  return directory + base;
}

struct SplitURL {
  std::u16string scheme;
  bool hasAuthority = false;
  std::u16string authority;
  std::u16string path;
  std::u16string query;
  bool hasQuery = false;
  std::u16string fragment;
  bool hasFragment = false;
};

SplitURL split(const std::u16string &url) {
  SplitURL result;
  std::u16string rest = url;
  const std::u16string scheme = schemeOf(rest);
  if (!scheme.empty()) {
    result.scheme = scheme;
    rest.erase(0, scheme.size() + 1);
  }
  const std::size_t hash = rest.find(u'#');
  if (hash != std::u16string::npos) {
    result.hasFragment = true;
    result.fragment = rest.substr(hash + 1);
    rest.erase(hash);
  }
  const std::size_t question = rest.find(u'?');
  if (question != std::u16string::npos) {
    result.hasQuery = true;
    result.query = rest.substr(question + 1);
    rest.erase(question);
  }
  if (rest.rfind(u"//", 0) == 0) {
    result.hasAuthority = true;
    // The search starts behind the two slashes; if there is no further slash, the rest is all
    // authority and the path is empty.
    const std::size_t slash = rest.find(u'/', 2);
    result.authority = rest.substr(2, slash == std::u16string::npos ? std::u16string::npos : slash - 2);
    rest.erase(0, slash == std::u16string::npos ? rest.size() : slash);
  }
  result.path = rest;
  return result;
}

// Reverses split(), putting back the delimiters that split() removed.
std::u16string join(const SplitURL &url) {
  std::u16string result;
  if (!url.scheme.empty()) {
    result += url.scheme + u":";
  }
  if (url.hasAuthority) {
    result += u"//" + url.authority;
  }
  result += url.path;
  if (url.hasQuery) {
    result += u"?" + url.query;
  }
  if (url.hasFragment) {
    result += u"#" + url.fragment;
  }
  return result;
}

// RFC 3986 section 5.2.2, with the merge of 5.2.3.
std::u16string resolveReference(const std::u16string &reference, const std::u16string &baseText) {
  const SplitURL ref = split(reference);
  const SplitURL base = split(absoluteBase(baseText));
  SplitURL target;
  if (!ref.scheme.empty()) {
    target = ref;
    target.path = removeDotSegments(ref.path);
  } else {
    if (ref.hasAuthority) {
      target = ref;
      target.path = removeDotSegments(ref.path);
    } else {
      // A reference without a path, such as "#id" or "?v", means the base document itself, so the
      // base's path stays and its query too unless the reference has its own.
      if (ref.path.empty()) {
        target.path = base.path;
        target.hasQuery = ref.hasQuery || base.hasQuery;
        target.query = ref.hasQuery ? ref.query : base.query;
      } else {
        if (ref.path[0] == u'/') {
          target.path = removeDotSegments(ref.path);
        } else {
          std::u16string merged;
          if (base.hasAuthority && base.path.empty()) {
            merged = u"/" + ref.path;
          } else {
            const std::size_t last = base.path.rfind(u'/');
            merged = (last == std::u16string::npos ? std::u16string() : base.path.substr(0, last + 1)) +
                     ref.path;
          }
          target.path = removeDotSegments(merged);
        }
        target.hasQuery = ref.hasQuery;
        target.query = ref.query;
      }
      target.hasAuthority = base.hasAuthority;
      target.authority = base.authority;
    }
    target.scheme = base.scheme;
  }
  // The fragment comes from the reference alone; one in the base is dropped.
  target.hasFragment = ref.hasFragment;
  target.fragment = ref.fragment;
  return join(target);
}

// Keyed by views of the literals, so that a lookup (one per XSLT element read) makes
// no string.
const std::unordered_map<std::u16string_view, int> &elementTokens() {
  // Built on the first call and just read afterwards. "stylesheet" and "transform" share a token
  // because XSLT defines them as synonyms. Tokens such as ELEMNAME_LITERAL_RESULT have no entry,
  // so a name lookup cannot yield them.
  static const std::unordered_map<std::u16string_view, int> s_tokens = {
      {u"with-param", StylesheetConstructionContext::ELEMNAME_WITH_PARAM},
      {u"apply-templates", StylesheetConstructionContext::ELEMNAME_APPLY_TEMPLATES},
      {u"choose", StylesheetConstructionContext::ELEMNAME_CHOOSE},
      {u"comment", StylesheetConstructionContext::ELEMNAME_COMMENT},
      {u"copy", StylesheetConstructionContext::ELEMNAME_COPY},
      {u"copy-of", StylesheetConstructionContext::ELEMNAME_COPY_OF},
      {u"attribute", StylesheetConstructionContext::ELEMNAME_ATTRIBUTE},
      {u"attribute-set", StylesheetConstructionContext::ELEMNAME_ATTRIBUTE_SET},
      {u"for-each", StylesheetConstructionContext::ELEMNAME_FOR_EACH},
      {u"key", StylesheetConstructionContext::ELEMNAME_KEY},
      {u"if", StylesheetConstructionContext::ELEMNAME_IF},
      {u"import", StylesheetConstructionContext::ELEMNAME_IMPORT},
      {u"include", StylesheetConstructionContext::ELEMNAME_INCLUDE},
      {u"call-template", StylesheetConstructionContext::ELEMNAME_CALL_TEMPLATE},
      {u"param", StylesheetConstructionContext::ELEMNAME_PARAM},
      {u"number", StylesheetConstructionContext::ELEMNAME_NUMBER},
      {u"otherwise", StylesheetConstructionContext::ELEMNAME_OTHERWISE},
      {u"processing-instruction", StylesheetConstructionContext::ELEMNAME_PI},
      {u"preserve-space", StylesheetConstructionContext::ELEMNAME_PRESERVE_SPACE},
      {u"template", StylesheetConstructionContext::ELEMNAME_TEMPLATE},
      {u"sort", StylesheetConstructionContext::ELEMNAME_SORT},
      {u"strip-space", StylesheetConstructionContext::ELEMNAME_STRIP_SPACE},
      {u"stylesheet", StylesheetConstructionContext::ELEMNAME_STYLESHEET},
      {u"transform", StylesheetConstructionContext::ELEMNAME_STYLESHEET},
      {u"text", StylesheetConstructionContext::ELEMNAME_TEXT},
      {u"value-of", StylesheetConstructionContext::ELEMNAME_VALUE_OF},
      {u"when", StylesheetConstructionContext::ELEMNAME_WHEN},
      {u"fallback", StylesheetConstructionContext::ELEMNAME_FALLBACK},
      {u"element", StylesheetConstructionContext::ELEMNAME_ELEMENT},
      {u"apply-imports", StylesheetConstructionContext::ELEMNAME_APPLY_IMPORTS},
      {u"variable", StylesheetConstructionContext::ELEMNAME_VARIABLE},
      {u"message", StylesheetConstructionContext::ELEMNAME_MESSAGE},
      {u"output", StylesheetConstructionContext::ELEMNAME_OUTPUT},
      {u"decimal-format", StylesheetConstructionContext::ELEMNAME_DECIMAL_FORMAT},
      {u"namespace-alias", StylesheetConstructionContext::ELEMNAME_NAMESPACE_ALIAS},
      {u"empty", StylesheetConstructionContext::ELEMNAME_EMPTY},
  };
  return s_tokens;
}

} // namespace

const StylesheetConstructionContextDefault::ExtensionElements
    *StylesheetConstructionContextDefault::s_extensionElements = nullptr;

StylesheetConstructionContextDefault::ExtensionElements::~ExtensionElements() = default;

// The one XPathProcessorImpl made here serves every compile() call of this context.
StylesheetConstructionContextDefault::StylesheetConstructionContextDefault(
    MemoryManager &manager, XSLTEngineImpl &processor, XPathFactory &xpathFactory, std::size_t,
    std::size_t, std::size_t, std::size_t, std::size_t, std::size_t)
    : StylesheetConstructionContext(manager), m_processor(processor),
      m_xpathFactory(xpathFactory), m_xpathProcessor(std::make_unique<XPathProcessorImpl>(manager)),
      m_stringPool(manager), m_lastSystemId(manager), m_stringCache(manager, 100) {}

// Goes through reset() because the compiled expressions live in the factory, which the destruction
// of the other members would not empty.
StylesheetConstructionContextDefault::~StylesheetConstructionContextDefault() { reset(); }

void StylesheetConstructionContextDefault::problem(eSource source, eClassification classification,
                                                   const KestroDOMString &message,
                                                   const KestroNode *sourceNode) {
  m_processor.problem(source, classification, message, sourceNode);
}

// The error() and warn() functions of the base class arrive here, with a null source node. Should
// the processor throw, error() does not reach its own throw.
void StylesheetConstructionContextDefault::problem(eSource source, eClassification classification,
                                                   const KestroDOMString &message,
                                                   const Locator *locator,
                                                   const KestroNode *sourceNode) {
  m_processor.problem(source, classification, message, locator, sourceNode);
}

// Ends the life of everything create(), createAVT(), createNamespacesHandler() and adoptElement()
// returned, so pointers from them must not be used afterwards. The string pool is left alone.
void StylesheetConstructionContextDefault::reset() {
  m_roots.clear();
  m_modules.clear();
  m_elements.clear();
  m_avts.clear();
  m_namespaces.clear();
  // The expressions belong to the factory; its reset ends them all at once.
  m_compiled.clear();
  m_xpathFactory.reset();
  m_stringCache.reset();
  // Makes the next getDocumentURL() call work out its answer afresh.
  m_lastDocumentURL = nullptr;
}

const KestroDOMString &
StylesheetConstructionContextDefault::getPooledString(const KestroDOMString &text) {
  // compile() and RecordingPrefixResolver compare pooled strings by address, so they depend on
  // equal text giving the same string each time.
  return m_stringPool.get(text);
}

const KestroDOMString &
StylesheetConstructionContextDefault::getPooledString(const KestroDOMChar *text,
                                                      KestroDOMString::size_type length) {
  return m_stringPool.get(text, length);
}

KestroDOMString &StylesheetConstructionContextDefault::getCachedString() {
  return m_stringCache.get();
}

bool StylesheetConstructionContextDefault::releaseCachedString(KestroDOMString &text) {
  return m_stringCache.release(text);
}

StylesheetRoot *StylesheetConstructionContextDefault::create(const XSLTInputSource &source) {
  KestroDOMString base(getMemoryManager());
  if (source.getSystemId() != nullptr) {
    getURLStringFromString(KestroDOMString(source.getSystemId(), getMemoryManager()),
                           KestroDOMString(getMemoryManager()), base);
  }
  return create(base);
}

StylesheetRoot *StylesheetConstructionContextDefault::create(const KestroDOMString &baseIdentifier) {
  m_roots.push_back(std::make_unique<StylesheetRoot>(baseIdentifier, *this));
  return m_roots.back().get();
}

Stylesheet *StylesheetConstructionContextDefault::create(StylesheetRoot &root,
                                                         const KestroDOMString &baseIdentifier) {
  m_modules.push_back(std::make_unique<Stylesheet>(root, baseIdentifier));
  Stylesheet *module = m_modules.back().get();
  // The context owns the module; the root is just told of it.
  root.addModule(module);
  return module;
}

void StylesheetConstructionContextDefault::destroy(StylesheetRoot *root) {
  const auto found = std::find_if(m_roots.begin(), m_roots.end(),
                                  [root](const auto &owned) { return owned.get() == root; });
  // A null pointer or a root not made here is ignored.
  if (found == m_roots.end()) {
    return;
  }
  m_roots.erase(found);
  // Modules, elements, value templates and expressions are not tracked by root. Destroying one of
  // two roots therefore frees that root object alone, and the rest goes when the last root does.
  if (m_roots.empty()) {
    reset();
  }
}

KestroDOMString &StylesheetConstructionContextDefault::getURLStringFromString(
    const KestroDOMString &url, const KestroDOMString &base, KestroDOMString &result) {
  // Both inputs are copied before `result` is assigned, so `result` may be the same object as
  // `url` or `base`.
  const std::u16string resolved =
      resolveReference(std::u16string(url.c_str(), url.length()),
                       std::u16string(base.c_str(), base.length()));
  result.assign(resolved.c_str(), static_cast<KestroDOMString::size_type>(resolved.size()));
  return result;
}

const KestroDOMString &StylesheetConstructionContextDefault::getDocumentURL(const Stylesheet &stylesheet,
                                                                         const Locator *locator) {
  const KestroDOMString &base = stylesheet.getBaseIdentifier();
  const KestroDOMChar *const systemId = locator == nullptr ? nullptr : locator->getSystemId();
  // A relative name is the one the host gave for the principal module, whose base
  // is already its absolute form.
  if (systemId == nullptr ||
      !(StylesheetText::startsWith(systemId, u"file:") || systemId[0] == u'/')) {
    return base;
  }
  // Elements read one after another from a document repeat its system identifier, so remembering
  // the last one saves resolving and pooling the URL for each.
  if (m_lastDocumentURL != nullptr && sameUnits(m_lastSystemId, systemId)) {
    return *m_lastDocumentURL;
  }
  KestroDOMString url(getMemoryManager());
  getURLStringFromString(KestroDOMString(systemId, getMemoryManager()), base, url);
  m_lastSystemId.assign(systemId);
  // Pooling gives the URL an address that outlasts the local string, as the returned reference
  // requires.
  m_lastDocumentURL = &getPooledString(url);
  return *m_lastDocumentURL;
}

const KestroDOMString &StylesheetConstructionContextDefault::getXSLTNamespaceURI() const {
  return XSLTEngineImpl::getXSLNameSpaceURL();
}

const KestroDOMString &StylesheetConstructionContextDefault::getKestroXSLTNamespaceURI() const {
  return XSLTEngineImpl::getKestroXSLNameSpaceURL();
}

int StylesheetConstructionContextDefault::getElementNameToken(const KestroDOMString &localName) {
  const auto &tokens = elementTokens();
  // Looks at the local name alone, so the caller must already know that the element is in the XSLT
  // namespace. An unknown name gives -2, which differs from the -1 of "empty".
  const auto found = tokens.find(std::u16string_view(localName.c_str(), localName.length()));
  return found == tokens.end() ? ELEMNAME_UNDEFINED : found->second;
}

int StylesheetConstructionContextDefault::getElementToken(const KestroDOMString &localName) const {
  return getElementNameToken(localName);
}

const XPath *StylesheetConstructionContextDefault::createXPath(const Locator *locator,
                                                               const KestroDOMString &text,
                                                               const PrefixResolver &resolver,
                                                               bool allowVariableReferences,
                                                               bool allowKeyFunction) {
  // The last argument keeps the two kinds apart: the same text compiled as an expression and as a
  // pattern gets different cache keys.
  return compile(locator, text, resolver, allowVariableReferences, allowKeyFunction, false);
}

const XPath *StylesheetConstructionContextDefault::createMatchPattern(
    const Locator *locator, const KestroDOMString &text, const PrefixResolver &resolver,
    bool allowVariableReferences, bool allowKeyFunction) {
  return compile(locator, text, resolver, allowVariableReferences, allowKeyFunction, true);
}

namespace {

// Passes the compiler's prefix lookups through and keeps each distinct one, so that a
// later use of the same text can tell whether its own bindings give the same answers.
class RecordingPrefixResolver : public PrefixResolver {
public:
  using Lookups = std::vector<std::pair<const KestroDOMString *, const KestroDOMString *>>;

  // The lookups go into the caller's list, which outlives this object and is stored with the
  // compiled path.
  RecordingPrefixResolver(const PrefixResolver &resolver, StylesheetConstructionContext &pool,
                          Lookups &lookups)
      : m_resolver(resolver), m_pool(pool), m_lookups(lookups) {}

  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    // The compiler gets the wrapped resolver's own answer, null included, so recording does not
    // change what is compiled.
    const KestroDOMString *uri = m_resolver.getNamespaceForPrefix(prefix);
    const KestroDOMString *pooledPrefix = &m_pool.getPooledString(prefix);
    const bool known = std::any_of(m_lookups.begin(), m_lookups.end(), [&](const auto &lookup) {
      return lookup.first == pooledPrefix;
    });
    if (!known) {
      // An unbound prefix is recorded with a null URI, since being unbound is also a condition for
      // reuse. The URI is pooled because the resolver's string may not last as long as the cache.
      // Appending from a const method works because m_lookups is a reference.
      m_lookups.emplace_back(pooledPrefix, uri == nullptr ? nullptr : &m_pool.getPooledString(*uri));
    }
    return uri;
  }

  const KestroDOMString &getURI() const override { return m_resolver.getURI(); }

private:
  const PrefixResolver &m_resolver;
  StylesheetConstructionContext &m_pool;
  Lookups &m_lookups;
};

bool sameBindings(const RecordingPrefixResolver::Lookups &lookups,
                  const PrefixResolver &resolver) {
  // An unbound prefix matches just an unbound one, and URIs are compared by content. An empty list
  // matches any resolver: the compiler asked for no prefix, so no binding can matter.
  return std::all_of(lookups.begin(), lookups.end(), [&](const auto &lookup) {
    const KestroDOMString *uri = resolver.getNamespaceForPrefix(*lookup.first);
    return uri == nullptr ? lookup.second == nullptr
                          : lookup.second != nullptr && *uri == *lookup.second;
  });
}

} // namespace

// A large stylesheet repeats many short expressions ("." or "$node" hundreds of
// times). Text without a ':' names nothing a prefix resolves, so it compiles to the
// same expression wherever it appears: after the first time its compiled form is
// shared. Text with prefixes is shared where its prefixes resolve as they did when it
// was compiled. Each use still gets its own path, which reports its own place.
const XPath *StylesheetConstructionContextDefault::compile(const Locator *locator,
                                                           const KestroDOMString &text,
                                                           const PrefixResolver &resolver,
                                                           bool allowVariableReferences,
                                                           bool allowKeyFunction,
                                                           bool isPattern) {
  // The guard holds the new path while compiling may still throw; release() below lets it go once
  // the path is complete.
  XPath *path = m_xpathFactory.create();
  XPathFactory::Guard guard(m_xpathFactory, path);
  // A ':' inside a string literal or an axis such as "child::a" counts as well. That costs no more
  // than the longer route through the recorded lookups.
  const bool prefixFree = std::find(text.begin(), text.end(), u':') == text.end();
  // The pooled copy stands for the text; pooled strings are aligned, which leaves
  // the low bits of its address for the flags.
  static_assert(alignof(KestroDOMString) >= 8, "no room for the flags");
  // An alignment of 8 leaves three low bits free. For text pooled at 0x1000, an expression with
  // both permissions has key 0x1003 and a pattern with both has 0x1007, so forms compiled under
  // different rules are not mixed up.
  const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(&getPooledString(text)) |
                             (isPattern ? 4U : 0U) | (allowVariableReferences ? 2U : 0U) |
                             (allowKeyFunction ? 1U : 0U);
  const XPath *same = nullptr;
  if (prefixFree) {
    const auto found = m_compiled.find(key);
    if (found != m_compiled.end()) {
      same = found->second;
    }
  } else if (const auto found = m_compiledWithPrefixes.find(key);
             found != m_compiledWithPrefixes.end()) {
    // One key can have several entries, one for each set of bindings met: "p:a" compiled under two
    // different URIs for p is kept twice, and the first entry that agrees with the current
    // resolver is taken.
    for (const PrefixedCompile &earlier : found->second) {
      if (sameBindings(earlier.lookups, resolver)) {
        same = earlier.path;
        break;
      }
    }
  }
  // Declared outside the branch that fills it, because it is moved into the cache at the end.
  RecordingPrefixResolver::Lookups lookups;
  if (same != nullptr) {
    path->shareExpression(*same);
  } else {
    const RecordingPrefixResolver recording(resolver, *this, lookups);
    // Text without a ':' is compiled with the plain resolver, as its cache entry stores no
    // lookups.
    const PrefixResolver &compileResolver =
        prefixFree ? resolver : static_cast<const PrefixResolver &>(recording);
    if (isPattern) {
      m_xpathProcessor->initMatchPattern(*path, *this, text, compileResolver, locator,
                                         allowVariableReferences, allowKeyFunction);
    } else {
      m_xpathProcessor->initXPath(*path, *this, text, compileResolver, locator,
                                  allowVariableReferences, allowKeyFunction);
    }
  }
  // Done for shared and fresh paths alike, so that a reused expression still reports the place of
  // this use.
  path->setInStylesheet(true);
  path->setLocator(locator);
  guard.release();
  // Reached after a successful compile, so text that failed is not cached. A shared path is not
  // added either, since its source is already there.
  if (same == nullptr) {
    if (prefixFree) {
      m_compiled.emplace(key, path);
    } else {
      m_compiledWithPrefixes[key].push_back(PrefixedCompile{path, std::move(lookups)});
    }
  }
  return path;
}

// The maps hold pointers while the factory owns the paths, so paths already handed out stay
// usable. A later compile() finds the maps empty and fills them again.
void StylesheetConstructionContextDefault::releaseConstructionCaches() {
  // Swapped out rather than cleared, so that the buckets go too.
  std::unordered_map<std::uintptr_t, const XPath *>().swap(m_compiled);
  std::unordered_map<std::uintptr_t, std::vector<PrefixedCompile>>().swap(m_compiledWithPrefixes);
}

const AVT *StylesheetConstructionContextDefault::createAVT(const Locator *locator,
                                                           const KestroDOMString &name,
                                                           const KestroDOMString &value,
                                                           const PrefixResolver &resolver) {
  // The template is built before the vector grows, so a constructor that throws leaves m_avts as
  // it was.
  m_avts.push_back(std::make_unique<AVT>(*this, locator, name, value, resolver));
  return m_avts.back().get();
}

NamespacesHandler *
StylesheetConstructionContextDefault::createNamespacesHandler(const NamespacesHandler *parent) {
  // Holding each scope by unique_ptr keeps its address fixed while the vector grows, which the raw
  // pointers given out rely on.
  m_namespaces.push_back(std::make_unique<NamespacesHandler>(parent));
  return m_namespaces.back().get();
}

ElemTemplateElement *
StylesheetConstructionContextDefault::adoptElement(std::unique_ptr<ElemTemplateElement> element) {
  // From here on the element lives until reset(), whatever becomes of its stylesheet root.
  m_elements.push_back(std::move(element));
  return m_elements.back().get();
}

void StylesheetConstructionContextDefault::parseXML(const KestroDOMString &url,
                                                    tovra::DocumentHandler &handler) {
  // Only local files are read: a file: URL or a plain path.
  const std::u16string text(url.c_str(), url.length());
  const std::u16string scheme = schemeOf(text);
  // A plain path has an empty scheme and passes, as does one that begins with a single drive
  // letter. For "http" and the like error() throws, so the parser is not reached.
  if (!scheme.empty() && scheme != u"file") {
    error(KestroMessages::DocumentCouldNotBeLoaded_1Param, getLocatorFromStack(), &url);
  }
  const XSLTInputSource source(url, getMemoryManager());
  m_processor.getXMLParserLiaison().parseXMLStream(source, handler, url);
}

const tovra::Locator *StylesheetConstructionContextDefault::getLocatorFromStack() const {
  // The stack belongs to the processor, so locators pushed through this context and those the
  // processor pushes itself share one order. Each push needs its pop, or parseXML() would report
  // errors at an outdated place.
  return m_processor.getLocatorFromStack();
}

void StylesheetConstructionContextDefault::pushLocatorOnStack(const Locator *locator) {
  m_processor.pushLocatorOnStack(locator);
}

void StylesheetConstructionContextDefault::popLocatorStack() { m_processor.popLocatorStack(); }

} // namespace kestro
