// One parse over libxml2. The parser runs with its own SAX2 callbacks; they convert
// names and text to UTF-16 into buffers reused across events and call the host's
// handlers. Where libxml2 has no event of its own (CDATA boundaries, the DTD's
// start and end, namespace declarations as attributes, attribute types) the events
// are made here. C++ exceptions never cross libxml2's frames: every callback
// catches, keeps the first exception, stops the parser, and the exception is
// thrown again once libxml2 has returned.
#include "tovra/internal/XmlParseDriver.hpp"

#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/framework/BinInputStream.hpp"
#include "tovra/framework/BinMemInputStream.hpp"
#include "tovra/framework/XMLEntityResolver.hpp"
#include "tovra/framework/XMLResourceIdentifier.hpp"
#include "tovra/internal/XmlText.hpp"
#include "tovra/sax/DTDHandler.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/InputSource.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/sax2/DeclHandler.hpp"
#include "tovra/sax2/LexicalHandler.hpp"
#include "tovra/sax2/ParseEndListener.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"
#include "tovra/util/XMLUni.hpp"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

namespace tovra::detail {

namespace {

const XMLCh kEmpty[] = {0};

bool hasScheme(const std::u16string &s) { return XMLURL::schemeLength(s.c_str()) != 0; }

std::u16string fullPath(const std::u16string &path, MemoryManager *mm) {
  XMLCh *p = XMLPlatformUtils::getFullPath(path.c_str(), mm);
  std::u16string out = p;
  mm->deallocate(p);
  return out;
}

// The absolute form of a system id as written, against the referring entity.
// URL bases give URLs; path bases give paths, so ids keep the style of the input.
std::u16string resolveSystemId(const std::u16string &raw, const std::u16string &base,
                               MemoryManager *mm) {
  // "//host/x" names a host, whatever the base: it stays a URL (which is not opened
  // unless the host is this one), never the local path "/host/x".
  const bool networkPath = raw.rfind(u"//", 0) == 0;
  try {
    if (hasScheme(raw) || (networkPath && !hasScheme(base))) {
      return XMLURL(raw.c_str(), mm).getURLText();
    }
    if (hasScheme(base)) {
      return XMLURL(base.c_str(), raw.c_str(), mm).getURLText();
    }
  } catch (const XMLException &) {
    return raw;
  }
  if (!raw.empty() && raw[0] == u'/') {
    return fullPath(raw, mm);
  }
  const auto slash = base.rfind(u'/');
  const std::u16string dir =
      slash == std::u16string::npos ? std::u16string() : base.substr(0, slash + 1);
  return fullPath(dir + raw, mm);
}

const XMLCh *attributeTypeName(int type) {
  switch (type) {
  case XML_ATTRIBUTE_ID:
    return XMLUni::fgIDString;
  case XML_ATTRIBUTE_IDREF:
    return XMLUni::fgIDRefString;
  case XML_ATTRIBUTE_IDREFS:
    return XMLUni::fgIDRefsString;
  case XML_ATTRIBUTE_ENTITY:
    return XMLUni::fgEntityString;
  case XML_ATTRIBUTE_ENTITIES:
    return XMLUni::fgEntitiesString;
  case XML_ATTRIBUTE_NMTOKEN:
    return XMLUni::fgNmTokenString;
  case XML_ATTRIBUTE_NMTOKENS:
    return XMLUni::fgNmTokensString;
  case XML_ATTRIBUTE_ENUMERATION:
    return XMLUni::fgEnumerationString;
  case XML_ATTRIBUTE_NOTATION:
    return XMLUni::fgNotationString;
  default:
    return XMLUni::fgCDATAString;
  }
}

const char *cstr(const xmlChar *s) { return reinterpret_cast<const char *>(s); }

// Attributes over vectors that are kept from one start tag to the next.
class SaxAttributes : public Attributes {
public:
  struct Entry {
    const XMLCh *uri;
    const XMLCh *local;
    const XMLCh *qname;
    const XMLCh *type;
    const XMLCh *value;
    std::size_t valueOffset;
  };
  std::vector<Entry> entries;

  XMLSize_t getLength() const override { return entries.size(); }
  const XMLCh *getURI(const XMLSize_t i) const override {
    return i < entries.size() ? entries[i].uri : nullptr;
  }
  const XMLCh *getLocalName(const XMLSize_t i) const override {
    return i < entries.size() ? entries[i].local : nullptr;
  }
  const XMLCh *getQName(const XMLSize_t i) const override {
    return i < entries.size() ? entries[i].qname : nullptr;
  }
  const XMLCh *getType(const XMLSize_t i) const override {
    return i < entries.size() ? entries[i].type : nullptr;
  }
  const XMLCh *getValue(const XMLSize_t i) const override {
    return i < entries.size() ? entries[i].value : nullptr;
  }
  int getIndex(const XMLCh *const uri, const XMLCh *const localPart) const override {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (xstrequals(entries[i].uri, uri) && xstrequals(entries[i].local, localPart)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int getIndex(const XMLCh *const qName) const override {
    if (qName == nullptr) {
      return -1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (xstrequals(entries[i].qname, qName)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  const XMLCh *getType(const XMLCh *const uri, const XMLCh *const localPart) const override {
    const int i = getIndex(uri, localPart);
    return i < 0 ? nullptr : entries[i].type;
  }
  const XMLCh *getType(const XMLCh *const qName) const override {
    const int i = getIndex(qName);
    return i < 0 ? nullptr : entries[i].type;
  }
  const XMLCh *getValue(const XMLCh *const uri, const XMLCh *const localPart) const override {
    const int i = getIndex(uri, localPart);
    return i < 0 ? nullptr : entries[i].value;
  }
  const XMLCh *getValue(const XMLCh *const qName) const override {
    const int i = getIndex(qName);
    return i < 0 ? nullptr : entries[i].value;
  }
};

// UTF-16 forms of names, keyed by the address of libxml2's dictionary string (or a
// pair of them, for qualified names). Dictionary strings live as long as the parse
// and one address always holds one name, so a hit needs no comparison of text.
class NameTable {
public:
  const XMLCh *find(const void *a, const void *b) const {
    if (fSlots.empty()) {
      return nullptr;
    }
    for (std::size_t h = hash(a, b);; h = (h + 1) & fMask) {
      const Slot &slot = fSlots[h];
      if (slot.text == nullptr) {
        return nullptr;
      }
      if (slot.a == a && slot.b == b) {
        return slot.text;
      }
    }
  }

  const XMLCh *insert(const void *a, const void *b, std::u16string &&text) {
    if ((fUsed + 1) * 2 > fSlots.size()) {
      grow();
    }
    fStore.push_back(std::move(text));
    const XMLCh *p = fStore.back().c_str();
    place(a, b, p);
    ++fUsed;
    return p;
  }

  void clear() {
    fSlots.clear();
    fStore.clear();
    fUsed = 0;
    fMask = 0;
    fShift = 64;
  }

private:
  struct Slot {
    const void *a;
    const void *b;
    const XMLCh *text;
  };

  std::size_t hash(const void *a, const void *b) const {
    const auto x =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a)) * 0x9E3779B97F4A7C15ull ^
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(x >> fShift) & fMask;
  }

  void place(const void *a, const void *b, const XMLCh *text) {
    std::size_t h = hash(a, b);
    while (fSlots[h].text != nullptr) {
      h = (h + 1) & fMask;
    }
    fSlots[h] = {a, b, text};
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(fSlots);
    const std::size_t size = old.empty() ? 256 : old.size() * 2;
    fSlots.assign(size, Slot{nullptr, nullptr, nullptr});
    fMask = size - 1;
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < size) {
      ++bits;
    }
    fShift = 64 - bits;
    for (const Slot &slot : old) {
      if (slot.text != nullptr) {
        place(slot.a, slot.b, slot.text);
      }
    }
  }

  std::vector<Slot> fSlots;
  std::deque<std::u16string> fStore;
  std::size_t fUsed = 0;
  std::size_t fMask = 0;
  unsigned fShift = 64;
};

struct IoContext;

} // namespace

struct XmlParseDriver::State {
  class SaxLocator : public Locator {
  public:
    explicit SaxLocator(State &s) : fState(s) {}
    const XMLCh *getPublicId() const override {
      return fState.publicId.empty() ? nullptr : fState.publicId.c_str();
    }
    const XMLCh *getSystemId() const override {
      xmlParserCtxtPtr c = fState.locatingContext();
      if (c == nullptr || c->input == nullptr || c->input->filename == nullptr) {
        return fState.systemId.empty() ? nullptr : fState.systemId.c_str();
      }
      if (c->input->filename != fCachedName || fCachedUtf8 != c->input->filename) {
        fCachedName = c->input->filename;
        fCachedUtf8 = fCachedName;
        fCachedText.clear();
        appendUtf8(fCachedText, fCachedUtf8.data(), fCachedUtf8.size());
      }
      return fCachedText.c_str();
    }
    XMLFileLoc getLineNumber() const override {
      xmlParserCtxtPtr c = fState.locatingContext();
      return (c == nullptr || c->input == nullptr || c->input->line < 0)
                 ? 0
                 : static_cast<XMLFileLoc>(c->input->line);
    }
    XMLFileLoc getColumnNumber() const override {
      xmlParserCtxtPtr c = fState.locatingContext();
      if (c == nullptr || c->input == nullptr || c->input->col < 0) {
        return 0;
      }
      auto col = static_cast<XMLFileLoc>(c->input->col);
      // libxml2 reports a start tag before it consumes the closing "/>" or ">";
      // count them so that every event is located just after its markup.
      const xmlChar *p = c->input->cur;
      if (fState.inStartTag && p != nullptr) {
        if (p[0] == '>') {
          col += 1;
        } else if (p[0] == '/' && p[1] == '>') {
          col += 2;
        }
      }
      return col;
    }

  private:
    State &fState;
    mutable const char *fCachedName = nullptr;
    mutable std::string fCachedUtf8;
    mutable std::u16string fCachedText;
  };

  explicit State(XmlParseDriver &o) : owner(o), mm(o.fManager), locator(*this) {}

  XmlParseDriver &owner;
  MemoryManager *mm;
  SaxLocator locator;
  State *previous = nullptr;

  xmlParserCtxtPtr main = nullptr;
  xmlParserCtxtPtr cur = nullptr;
  bool parsing = false;
  bool stopped = false;
  bool haltPending = false;
  int callbackDepth = 0;
  int unsafeDepth = 0;
  bool validating = false;
  bool autoValidation = false;
  bool schemaActive = false;
  bool sawDoctype = false;
  bool inDTD = false;
  bool loadExternal = true;
  bool externalAllowed = true;
  bool inStartTag = false;
  bool namespaces = true;
  bool prefixes = false;
  XMLSize_t errorCount = 0;
  unsigned long long expanded = 0;
  static constexpr unsigned long long kExpansionAllowance = 10ull * 1000 * 1000;
  static constexpr unsigned long long kExpansionFactor = 10;
  unsigned long long defaulted = 0;
  static constexpr unsigned long long kDefaultedAllowance = 1000ull * 1000;
  static constexpr unsigned long long kDefaultedFactor = 4;
  std::exception_ptr failure;
  std::unique_ptr<SAXParseException> firstFatal;
  std::u16string systemId;
  std::u16string publicId;

  // Reused conversion buffers.
  std::unique_ptr<XMLCh[]> textData;
  XMLSize_t textCapacity = 0;
  XMLSize_t textLength = 0;
  std::u16string attrValues;
  std::u16string scratch;
  SaxAttributes attributes;
  NameTable names;
  // Names that are not in the dictionary are converted for one event only.
  std::deque<std::u16string> transientNames;
  std::vector<const xmlChar *> prefixStack;
  // The names of the open elements, so that an end tag needs no lookups, and how many
  // prefixes each start tag pushed on prefixStack.
  struct OpenName {
    const XMLCh *uri;
    const XMLCh *local;
    const XMLCh *qname;
    int prefixCount;
  };
  std::vector<OpenName> openNames;

  // Declared attribute types: element name -> attribute name -> type, first wins.
  // Hashed at both levels: a DTD may declare thousands of attributes for one element.
  using DeclaredTypes = std::unordered_map<std::string, const XMLCh *>;
  std::unordered_map<std::string, DeclaredTypes> attrTypes;
  std::string keyScratch;
  std::string attrScratch;

  xmlParserCtxtPtr locatingContext() const {
    if (cur != nullptr && cur->input != nullptr && cur->input->filename != nullptr) {
      return cur;
    }
    return main;
  }

  void reset() {
    main = cur = nullptr;
    stopped = false;
    schemaActive = false;
    haltPending = false;
    callbackDepth = 0;
    unsafeDepth = 0;
    expanded = 0;
    defaulted = 0;
    sawDoctype = false;
    inDTD = false;
    errorCount = 0;
    failure = nullptr;
    firstFatal.reset();
    genericText.clear();
    names.clear();
    transientNames.clear();
    prefixStack.clear();
    openNames.clear();
    attrTypes.clear();
    attributes.entries.clear();
  }

  // ---- names ---------------------------------------------------------------

  bool inDictionary(const xmlChar *n) const {
    return main != nullptr && main->dict != nullptr && xmlDictOwns(main->dict, n) == 1;
  }

  const XMLCh *remember(const void *a, const void *b, bool cacheable, std::u16string &&text) {
    if (cacheable) {
      return names.insert(a, b, std::move(text));
    }
    if (transientNames.size() > 64) {
      transientNames.clear();
    }
    transientNames.push_back(std::move(text));
    return transientNames.back().c_str();
  }

  const XMLCh *name(const xmlChar *n) {
    if (n == nullptr) {
      return kEmpty;
    }
    if (const XMLCh *hit = names.find(n, nullptr)) {
      return hit;
    }
    std::u16string t;
    appendUtf8(t, n, std::strlen(cstr(n)));
    return remember(n, nullptr, inDictionary(n), std::move(t));
  }

  const XMLCh *qname(const xmlChar *prefix, const xmlChar *local) {
    if (prefix == nullptr) {
      return name(local);
    }
    if (const XMLCh *hit = names.find(prefix, local)) {
      return hit;
    }
    std::u16string t;
    appendUtf8(t, prefix, std::strlen(cstr(prefix)));
    t += u':';
    appendUtf8(t, local, std::strlen(cstr(local)));
    return remember(prefix, local, inDictionary(prefix) && inDictionary(local), std::move(t));
  }

  // "xmlns" or "xmlns:p", cached under the prefix paired with a marker.
  const XMLCh *xmlnsName(const xmlChar *prefix) {
    if (prefix == nullptr) {
      return XMLUni::fgXMLNSString;
    }
    static const char marker = 0;
    if (const XMLCh *hit = names.find(&marker, prefix)) {
      return hit;
    }
    std::u16string t = u"xmlns:";
    appendUtf8(t, prefix, std::strlen(cstr(prefix)));
    return remember(&marker, prefix, inDictionary(prefix), std::move(t));
  }

  const XMLCh *convertText(const xmlChar *s, int len) {
    const auto n = static_cast<XMLSize_t>(len);
    if (n + 1 > textCapacity) {
      textCapacity = std::max<XMLSize_t>(n + 1, textCapacity * 2 + 64);
      textData.reset(new XMLCh[textCapacity]);
    }
    // Text between tags is short and mostly ASCII: widen it in one pass and leave the
    // rare run with other bytes to the general routine.
    XMLCh *d = textData.get();
    textLength = widenAllAscii(s, n, d) ? n : convertUtf8(s, n, d);
    d[textLength] = 0;
    return d;
  }

  const XMLCh *convertText(const xmlChar *s) {
    return s == nullptr ? kEmpty : convertText(s, static_cast<int>(std::strlen(cstr(s))));
  }

  // ---- failure -------------------------------------------------------------

  // libxml2 may only be halted from a SAX callback: halting frees the input buffer,
  // so doing it from a read, an error report or the entity loader would pull the
  // buffer from under the code that called us. There the halt waits for the next
  // callback; until then every event is dropped.
  void stop() {
    stopped = true;
    if (callbackDepth > 0 && unsafeDepth == 0) {
      halt();
    } else {
      haltPending = true;
    }
  }

  void halt() {
    haltPending = false;
    if (main != nullptr) {
      xmlStopParser(main);
    }
    if (cur != nullptr && cur != main) {
      xmlStopParser(cur);
    }
  }

  void haltIfPending() {
    if (haltPending && unsafeDepth == 0) {
      halt();
    }
  }

  void fail(const std::exception_ptr &e) {
    if (!failure) {
      failure = e;
    }
    stop();
  }

  void reportFatal(const SAXParseException &e) {
    ++errorCount;
    if (!firstFatal) {
      firstFatal = std::make_unique<SAXParseException>(e);
    }
    if (owner.errors != nullptr) {
      try {
        owner.errors->fatalError(e);
      } catch (...) {
        fail(std::current_exception());
      }
    }
    stop();
  }

  // libxml2 bounds nested expansion, but a flat document that references one large
  // text entity many times expands quadratically without tripping it. Replacement
  // text past a fixed allowance must stay within a multiple of the input read.
  bool countExpansion(xmlEntityPtr ent) {
    if (ent->etype != XML_INTERNAL_GENERAL_ENTITY || ent->content == nullptr) {
      return true;
    }
    expanded += static_cast<unsigned long long>(ent->length);
    if (expanded <= kExpansionAllowance) {
      return true;
    }
    const unsigned long long consumed = consumedInput();
    if (expanded <= kExpansionFactor * consumed) {
      return true;
    }
    reportFatal("Entity expansion exceeds the limit: " + std::to_string(expanded) +
                " characters of replacement text for " + std::to_string(consumed) +
                " bytes of input");
    return false;
  }

  // The same for attributes the DTD supplies: a few declarations can add thousands
  // of attributes to every element of a document of short tags.
  bool countDefaulted(int count) {
    defaulted += static_cast<unsigned long long>(count);
    if (defaulted <= kDefaultedAllowance) {
      return true;
    }
    const unsigned long long consumed = consumedInput();
    if (defaulted <= kDefaultedFactor * consumed) {
      return true;
    }
    reportFatal("Attribute defaulting exceeds the limit: " + std::to_string(defaulted) +
                " attributes added from the DTD's defaults for " + std::to_string(consumed) +
                " bytes of input");
    return false;
  }

  unsigned long long consumedInput() const {
    if (main == nullptr || main->input == nullptr) {
      return 0;
    }
    return main->input->consumed +
           static_cast<unsigned long long>(main->input->cur - main->input->base);
  }

  void reportError(const std::string &message) {
    ++errorCount;
    if (owner.errors == nullptr) {
      return;
    }
    const std::u16string m = fromUtf8(message.c_str());
    try {
      owner.errors->error(SAXParseException(m.c_str(), locator, mm));
    } catch (...) {
      fail(std::current_exception());
    }
  }

  static void appendEscaped(std::string &out, const std::u16string &text) {
    for (char c : toUtf8(text.c_str())) {
      switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
      }
    }
  }

  std::string schemaWrapper(const std::u16string &pairs, const std::u16string &noNamespace) {
    std::string out = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    const std::u16string base = systemId;
    if (!noNamespace.empty()) {
      out += "<xs:include schemaLocation=\"";
      appendEscaped(out, resolveSystemId(noNamespace, base, mm));
      out += "\"/>";
    }
    std::vector<std::u16string> tokens;
    std::u16string token;
    for (XMLCh c : pairs + u" ") {
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
        if (!token.empty()) {
          tokens.push_back(token);
        }
        token.clear();
      } else {
        token += c;
      }
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
      out += "<xs:import namespace=\"";
      appendEscaped(out, tokens[i]);
      out += "\" schemaLocation=\"";
      appendEscaped(out, resolveSystemId(tokens[i + 1], base, mm));
      out += "\"/>";
    }
    return out + "</xs:schema>";
  }

  void reportFatal(const std::string &message) {
    const std::u16string m = fromUtf8(message.c_str());
    reportFatal(SAXParseException(m.c_str(), locator, mm));
  }

  void handleError(const xmlError *err) {
    if (err == nullptr || stopped) {
      return;
    }
    if (err->domain == XML_FROM_NAMESPACE && !namespaces) {
      return;
    }
    if (err->code == XML_DTD_NO_DTD && ((autoValidation && !sawDoctype) || schemaActive)) {
      return;
    }
    // Validity constraints bind only a validating parse; libxml2 checks some of them
    // (one ID per element type, say) while it reads declarations whatever the mode.
    // Until the XML declaration has been read, libxml2 decodes with the encoding it
    // guessed from the first bytes (EBCDIC-US for any EBCDIC page, say) and decodes
    // again with the declared one; a failure of the guess loses nothing.
    if (err->domain == XML_FROM_I18N && main != nullptr && main->encoding == nullptr &&
        main->instate == XML_PARSER_START) {
      return;
    }
    if (err->domain == XML_FROM_VALID && !validating) {
      return;
    }
    const std::u16string m =
        fromUtf8(messageText(err->message != nullptr ? err->message : "unknown error").c_str());
    std::u16string file;
    const XMLCh *sys = locator.getSystemId();
    if (err->file != nullptr) {
      file = fromUtf8(err->file);
    } else if (sys != nullptr) {
      file = sys;
    }
    const XMLFileLoc line =
        err->line > 0 ? static_cast<XMLFileLoc>(err->line) : locator.getLineNumber();
    const XMLFileLoc col =
        err->int2 > 0 ? static_cast<XMLFileLoc>(err->int2) : locator.getColumnNumber();
    SAXParseException e(m.c_str(), locator.getPublicId(), file.empty() ? nullptr : file.c_str(),
                        line, col, mm);
    // An unbound prefix or a clash of expanded names leaves libxml2 going on; for
    // this layer the document is not namespace-well-formed, which ends the parse.
    if (err->level == XML_ERR_FATAL ||
        (err->domain == XML_FROM_NAMESPACE && err->level == XML_ERR_ERROR)) {
      reportFatal(e);
      return;
    }
    if (err->level == XML_ERR_ERROR) {
      ++errorCount;
      if (owner.errors != nullptr) {
        try {
          owner.errors->error(e);
        } catch (...) {
          fail(std::current_exception());
        }
      }
      return;
    }
    if (owner.errors != nullptr) {
      try {
        owner.errors->warning(e);
      } catch (...) {
        fail(std::current_exception());
      }
    }
  }

  // A message as libxml2 words it, without line ends and without advice to set
  // back-end options that a user of this layer has no way to reach.
  static std::string messageText(std::string msg) {
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' ')) {
      msg.pop_back();
    }
    static const char hint[] = "XML_PARSE_HUGE";
    const std::size_t at = msg.find(hint);
    if (at == std::string::npos) {
      return msg;
    }
    std::size_t cut = at;
    const std::size_t use = msg.rfind("use ", at);
    if (use != std::string::npos && use + 4 == at) {
      cut = use;
    }
    msg.erase(cut);
    while (!msg.empty() && (msg.back() == ' ' || msg.back() == ',' || msg.back() == ';')) {
      msg.pop_back();
    }
    static const char depth[] = "Excessive depth in document: ";
    if (msg.rfind(depth, 0) == 0) {
      return "Elements are nested more than " + msg.substr(sizeof depth - 1) +
             " levels deep, the most this parser accepts";
    }
    // "xmlParseElementChildrenContentDecl : depth N too deep"
    const std::size_t depthAt = msg.find("depth ");
    if (depthAt != std::string::npos && msg.size() > 9 &&
        msg.compare(msg.size() - 9, 9, " too deep") == 0) {
      return "A content model in the DTD is nested " +
             msg.substr(depthAt + 6, msg.size() - 9 - depthAt - 6) +
             " levels deep, more than this parser accepts";
    }
    return msg + " (a fixed limit of this parser)";
  }

  // Text libxml2 writes through its generic error channel comes in pieces; each
  // completed line is one report.
  void genericMessage(const char *piece) {
    genericText += piece;
    std::size_t end;
    while ((end = genericText.find('\n')) != std::string::npos) {
      std::string line = genericText.substr(0, end);
      genericText.erase(0, end + 1);
      const std::size_t colon = line.find(" : ");
      if (colon != std::string::npos && colon < 24) {
        line.erase(0, colon + 3); // the "parser error : " style heading
      }
      line = messageText(line);
      if (!line.empty() && !stopped) {
        reportError(line);
      }
    }
  }
  std::string genericText;

  // ---- entities --------------------------------------------------------------

  std::u16string baseOf(xmlParserCtxtPtr ctxt) const {
    if (ctxt != nullptr && ctxt->input != nullptr && ctxt->input->filename != nullptr) {
      return fromUtf8(ctxt->input->filename);
    }
    if (main != nullptr && main->input != nullptr && main->input->filename != nullptr) {
      return fromUtf8(main->input->filename);
    }
    return systemId;
  }

  // The steps of a parse (XmlParseDriver::parse).
  void begin(const InputSource &source);
  std::unique_ptr<BinInputStream> openDocument(const InputSource &source);
  void prepare(xmlParserCtxtPtr ctxt, BinInputStream &stream, const XMLCh *encoding);
  /// Throws what the parse has ended with so far, if anything.
  void throwIfFailed() const;

  xmlParserInputPtr makeInput(xmlParserCtxtPtr ctxt, std::unique_ptr<BinInputStream> stream,
                              std::unique_ptr<InputSource> source, const std::u16string &sysId,
                              const XMLCh *encoding);

  xmlParserInputPtr loadEntity(const char *url, const char *id, xmlParserCtxtPtr ctxt) {
    if (stopped || url == nullptr) {
      return nullptr;
    }
    ++unsafeDepth;
    struct Restore {
      int &depth;
      ~Restore() { --depth; }
    } restoreDepth{unsafeDepth};
    struct RestoreContext {
      xmlParserCtxtPtr &slot;
      xmlParserCtxtPtr saved;
      ~RestoreContext() { slot = saved; }
    } restoreContext{cur, cur};
    if (ctxt != nullptr) {
      cur = ctxt;
    }
    if (!externalAllowed) {
      reportFatal("The external entity '" + std::string(url) +
                  "' was not loaded: loading of external entities is switched off");
      return nullptr;
    }
    std::u16string resolved;
    try {
      const std::u16string raw = fromUtf8(url);
      const std::u16string base = baseOf(ctxt);
      resolved = resolveSystemId(raw, base, mm);
      const std::u16string pub = id != nullptr ? fromUtf8(id) : std::u16string();
      std::unique_ptr<InputSource> source;
      if (owner.resolver != nullptr) {
        source.reset(
            owner.resolver->resolveEntity(id != nullptr ? pub.c_str() : nullptr, resolved.c_str()));
      } else if (owner.xmlResolver != nullptr) {
        // libxml2 resolves the system ids of general entities itself before it asks;
        // an id that is already absolute is passed without a base.
        const bool absolute = hasScheme(raw) || (!raw.empty() && raw[0] == u'/');
        XMLResourceIdentifier rid(XMLResourceIdentifier::ExternalEntity, raw.c_str(), nullptr,
                                  id != nullptr ? pub.c_str() : nullptr,
                                  (absolute || base.empty()) ? nullptr : base.c_str(), &locator);
        source.reset(owner.xmlResolver->resolveEntity(&rid));
      }
      std::unique_ptr<BinInputStream> stream;
      std::u16string sysId = resolved;
      const XMLCh *encoding = nullptr;
      try {
        if (source) {
          if (source->getSystemId() != nullptr) {
            sysId = source->getSystemId();
          }
          encoding = source->getEncoding();
          stream.reset(source->makeStream());
        } else if (hasScheme(resolved)) {
          stream.reset(XMLURL(resolved.c_str(), mm).makeNewStream());
        } else {
          auto *file = new (mm) BinFileInputStream(resolved.c_str(), mm);
          stream.reset(file);
          if (!file->getIsOpen()) {
            stream.reset();
          }
        }
      } catch (const XMLException &e) {
        reportFatal("The external entity '" + toUtf8(sysId.c_str()) +
                    "' could not be loaded: " + toUtf8(e.getMessage()));
        return nullptr;
      }
      if (!stream) {
        reportFatal("The external entity '" + toUtf8(sysId.c_str()) + "' could not be loaded");
        return nullptr;
      }
      return makeInput(ctxt, std::move(stream), std::move(source), sysId, encoding);
    } catch (...) {
      fail(std::current_exception());
      return nullptr;
    }
  }

  // ---- events ------------------------------------------------------------------

  void startElement(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri,
                    int nbNamespaces, const xmlChar **ns, int nbAttributes, const xmlChar **attrs) {
    const int prefixCount = namespaces ? nbNamespaces : 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(prefixCount); ++i) {
      prefixStack.push_back(ns[2 * i]);
    }
    ContentHandler *ch = owner.content;
    if (ch == nullptr) {
      openNames.push_back({kEmpty, kEmpty, kEmpty, prefixCount});
      return;
    }
    if (namespaces) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(nbNamespaces); ++i) {
        ch->startPrefixMapping(name(ns[2 * i]), name(ns[2 * i + 1]));
      }
    }
    const XMLCh *elemLocalName = name(localname);
    const XMLCh *elemUri = namespaces ? name(uri) : kEmpty;
    const XMLCh *elemLocal = namespaces ? elemLocalName : kEmpty;
    const XMLCh *elemQName = prefix == nullptr ? elemLocalName : qname(prefix, localname);
    // Field by field: a braced temporary is assembled on the stack and read back whole,
    // which stalls on every start tag.
    OpenName &open = openNames.emplace_back();
    open.uri = elemUri;
    open.local = elemLocal;
    open.qname = elemQName;
    open.prefixCount = prefixCount;

    auto &entries = attributes.entries;
    entries.clear();
    if (prefixes || !namespaces) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(nbNamespaces); ++i) {
        const xmlChar *p = ns[2 * i];
        entries.push_back({namespaces ? XMLUni::fgXMLNSURIName : kEmpty,
                           namespaces ? (p != nullptr ? name(p) : XMLUni::fgXMLNSString) : kEmpty,
                           xmlnsName(p), XMLUni::fgCDATAString, name(ns[2 * i + 1]), 0});
      }
    }
    const DeclaredTypes *declared = nullptr;
    if (nbAttributes > 0 && !attrTypes.empty()) {
      keyScratch.clear();
      if (prefix != nullptr) {
        keyScratch += cstr(prefix);
        keyScratch += ':';
      }
      keyScratch += cstr(localname);
      auto it = attrTypes.find(keyScratch);
      if (it != attrTypes.end()) {
        declared = &it->second;
      }
    }
    attrValues.clear();
    const std::size_t firstAttr = entries.size();
    for (std::size_t i = 0; i < static_cast<std::size_t>(nbAttributes); ++i) {
      const xmlChar **a = attrs + 5 * i;
      const std::size_t offset = attrValues.size();
      appendUtf8(attrValues, a[3], static_cast<XMLSize_t>(a[4] - a[3]));
      attrValues.push_back(0);
      const XMLCh *type = XMLUni::fgCDATAString;
      if (declared != nullptr) {
        attrScratch.clear();
        if (a[1] != nullptr) {
          attrScratch += cstr(a[1]);
          attrScratch += ':';
        }
        attrScratch += cstr(a[0]);
        const auto found = declared->find(attrScratch);
        if (found != declared->end()) {
          type = found->second;
        }
      }
      const XMLCh *attrLocal = name(a[0]);
      entries.push_back({namespaces ? name(a[2]) : kEmpty, namespaces ? attrLocal : kEmpty,
                         a[1] == nullptr ? attrLocal : qname(a[1], a[0]), type, nullptr, offset});
    }
    // Values live in one buffer that may move while it grows: point into it last.
    for (std::size_t i = firstAttr; i < entries.size(); ++i) {
      entries[i].value = attrValues.c_str() + entries[i].valueOffset;
    }
    struct StartTag {
      bool &flag;
      ~StartTag() { flag = false; }
    } startTag{inStartTag};
    inStartTag = true;
    ch->startElement(elemUri, elemLocal, elemQName, attributes);
  }

  void endElement(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri) {
    ContentHandler *ch = owner.content;
    int n = 0;
    if (!openNames.empty()) {
      const OpenName names = openNames.back();
      openNames.pop_back();
      n = names.prefixCount;
      if (ch != nullptr) {
        ch->endElement(names.uri, names.local, names.qname);
      }
    } else if (ch != nullptr) {
      ch->endElement(namespaces ? name(uri) : kEmpty, namespaces ? name(localname) : kEmpty,
                     qname(prefix, localname));
    }
    if (n > 0) {
      for (; n > 0 && !prefixStack.empty(); --n) {
        const xmlChar *p = prefixStack.back();
        prefixStack.pop_back();
        if (ch != nullptr) {
          ch->endPrefixMapping(name(p));
        }
      }
    }
  }

  // Whether this is the first declaration of the attribute for the element.
  bool recordAttributeDecl(const xmlChar *elem, const xmlChar *fullname, int type) {
    return attrTypes[cstr(elem)].emplace(cstr(fullname), attributeTypeName(type)).second;
  }
};

namespace {

thread_local XmlParseDriver::State *tActive = nullptr;
xmlExternalEntityLoader gPreviousLoader = nullptr;
bool gHooksInstalled = false;

// What libxml2 reads one input through; libxml2 owns it from the moment it takes it
// and frees it with ioClose. The main document's stream belongs to the parse; an
// entity's stream belongs to the context, with the input source a resolver gave,
// since the stream may read from storage the source owns (a memory buffer). The
// stream goes before its source.
struct IoContext {
  IoContext(BinInputStream *s, XmlParseDriver::State *st) : stream(s), state(st) {}
  BinInputStream *stream;
  XmlParseDriver::State *state;
  std::unique_ptr<InputSource> source;
  std::unique_ptr<BinInputStream> ownedStream;
};

// Marks code that libxml2 calls from inside its own buffer or error handling.
struct UnsafeForHalt {
  XmlParseDriver::State &s;
  explicit UnsafeForHalt(XmlParseDriver::State &st) : s(st) { ++s.unsafeDepth; }
  ~UnsafeForHalt() { --s.unsafeDepth; }
  UnsafeForHalt(const UnsafeForHalt &) = delete;
  UnsafeForHalt &operator=(const UnsafeForHalt &) = delete;
};

int ioRead(void *context, char *buffer, int len) {
  auto *io = static_cast<IoContext *>(context);
  if (io->state->stopped) {
    return -1;
  }
  UnsafeForHalt unsafe(*io->state);
  try {
    return static_cast<int>(
        io->stream->readBytes(reinterpret_cast<XMLByte *>(buffer), static_cast<XMLSize_t>(len)));
  } catch (const XMLException &e) {
    io->state->reportFatal("An input error occurred: " + toUtf8(e.getMessage()));
    return -1;
  } catch (...) {
    io->state->fail(std::current_exception());
    return -1;
  }
}

int ioClose(void *context) {
  delete static_cast<IoContext *>(context);
  return 0;
}

// A buffer reading through `io`; libxml2 owns `io` once this succeeds.
xmlParserInputBufferPtr inputBuffer(std::unique_ptr<IoContext> io) {
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(ioRead, ioClose, io.get(), XML_CHAR_ENCODING_NONE);
  if (buffer != nullptr) {
    io.release();
  }
  return buffer;
}

XmlParseDriver::State *active() { return tActive; }

// Contexts made by a parse of this layer carry it in _private (libxml2 copies it
// to the contexts it makes for entities); the thread's active parse is the answer
// for any other.
XmlParseDriver::State *stateOf(void *ctx) {
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt != nullptr && ctxt->_private != nullptr) {
    return static_cast<XmlParseDriver::State *>(ctxt->_private);
  }
  return tActive;
}

// Entities are read by short-lived contexts of their own; the one a callback comes
// from is current only for the duration of that callback, so the locator never
// looks at a context libxml2 has already freed.
struct CurrentContext {
  XmlParseDriver::State &s;
  xmlParserCtxtPtr saved;
  CurrentContext(XmlParseDriver::State &st, xmlParserCtxtPtr c) : s(st), saved(st.cur) {
    if (c != nullptr) {
      s.cur = c;
    }
    ++s.callbackDepth;
  }
  ~CurrentContext() {
    --s.callbackDepth;
    s.cur = saved;
  }
  CurrentContext(const CurrentContext &) = delete;
  CurrentContext &operator=(const CurrentContext &) = delete;
};

// Each callback finds the parse through the thread's active parse (callbacks run
// synchronously on the parsing thread, nested parses stack) and records the
// context it came from so that the locator answers for the entity being read.
#define TOVRA_SAX_ENTER(ctx)                                                                       \
  XmlParseDriver::State *s = stateOf(ctx);                                                         \
  if (s == nullptr)                                                                                \
    return;                                                                                        \
  if (s->stopped) {                                                                                \
    s->haltIfPending();                                                                            \
    return;                                                                                        \
  }                                                                                                \
  CurrentContext current(*s, static_cast<xmlParserCtxtPtr>(ctx));                                  \
  try {
#define TOVRA_SAX_LEAVE                                                                            \
  }                                                                                                \
  catch (...) {                                                                                    \
    s->fail(std::current_exception());                                                             \
  }

void onStartDocument(void *ctx) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2StartDocument(ctx);
  if (s->cur == s->main && s->owner.content != nullptr) {
    s->owner.content->startDocument();
  }
  TOVRA_SAX_LEAVE
}

void onEndDocument(void *ctx) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2EndDocument(ctx);
  if (s->cur == s->main && s->owner.content != nullptr) {
    s->owner.content->endDocument();
  }
  TOVRA_SAX_LEAVE
}

void onInternalSubset(void *ctx, const xmlChar *name, const xmlChar *externalId,
                      const xmlChar *systemId) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2InternalSubset(ctx, name, externalId, systemId);
  s->sawDoctype = true;
  s->inDTD = true;
  if (s->owner.lexical != nullptr) {
    const std::u16string n = fromUtf8(cstr(name));
    const std::u16string p = fromUtf8(cstr(externalId));
    const std::u16string y = fromUtf8(cstr(systemId));
    s->owner.lexical->startDTD(n.c_str(), externalId != nullptr ? p.c_str() : nullptr,
                               systemId != nullptr ? y.c_str() : nullptr);
  }
  TOVRA_SAX_LEAVE
}

void onExternalSubset(void *ctx, const xmlChar *name, const xmlChar *externalId,
                      const xmlChar *systemId) {
  TOVRA_SAX_ENTER(ctx)
  if ((externalId != nullptr || systemId != nullptr) && s->externalAllowed &&
      (s->loadExternal || s->validating)) {
    static const XMLCh dtdName[] = u"[dtd]";
    if (s->owner.lexical != nullptr) {
      s->owner.lexical->startEntity(dtdName);
    }
    xmlSAX2ExternalSubset(ctx, name, externalId, systemId);
    if (s->stopped) {
      s->haltIfPending();
      return;
    }
    if (s->owner.lexical != nullptr) {
      s->owner.lexical->endEntity(dtdName);
    }
  }
  s->inDTD = false;
  if (s->owner.lexical != nullptr) {
    s->owner.lexical->endDTD();
  }
  TOVRA_SAX_LEAVE
}

int onIsStandalone(void *ctx) { return xmlSAX2IsStandalone(ctx); }
int onHasInternalSubset(void *ctx) { return xmlSAX2HasInternalSubset(ctx); }
int onHasExternalSubset(void *ctx) { return xmlSAX2HasExternalSubset(ctx); }

xmlParserInputPtr onResolveEntity(void *ctx, const xmlChar *publicId, const xmlChar *systemId) {
  XmlParseDriver::State *s = active();
  if (s == nullptr) {
    return nullptr;
  }
  return s->loadEntity(cstr(systemId), cstr(publicId), static_cast<xmlParserCtxtPtr>(ctx));
}

xmlEntityPtr onGetEntity(void *ctx, const xmlChar *name) {
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->inSubset == 0) {
    xmlEntityPtr predefined = xmlGetPredefinedEntity(name);
    if (predefined != nullptr) {
      return predefined;
    }
  }
  xmlEntityPtr ent = ctxt->myDoc != nullptr ? xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
  XmlParseDriver::State *s = stateOf(ctx);
  if (s != nullptr && s->stopped) {
    s->haltIfPending();
    return nullptr;
  }
  if (s == nullptr) {
    return ent;
  }
  CurrentContext current(*s, ctxt);
  if (ent != nullptr && !s->countExpansion(ent)) {
    return nullptr;
  }
  // While validating, libxml2 keeps an entity's parsed content as nodes and copies
  // them into the tree on later references without telling the SAX callbacks.
  // Dropping the kept copy makes every reference parse the text again, so every
  // reference reaches the handlers.
  if (s != nullptr && s->validating && ent != nullptr && ent->children != nullptr &&
      ent->owner == 1 && ent->children->parent == reinterpret_cast<xmlNodePtr>(ent) &&
      (ent->etype == XML_INTERNAL_GENERAL_ENTITY ||
       ent->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY)) {
    xmlFreeNodeList(ent->children);
    ent->children = nullptr;
    ent->last = nullptr;
  }
  return ent;
}

xmlEntityPtr onGetParameterEntity(void *ctx, const xmlChar *name) {
  return xmlSAX2GetParameterEntity(ctx, name);
}

void onEntityDecl(void *ctx, const xmlChar *name, int type, const xmlChar *publicId,
                  const xmlChar *systemId, xmlChar *content) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  const bool parameter =
      type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
  const bool known =
      ctxt->myDoc != nullptr && (parameter ? xmlGetParameterEntity(ctxt->myDoc, name)
                                           : xmlGetDocEntity(ctxt->myDoc, name)) != nullptr;
  xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
  if (known || s->owner.decl == nullptr || s->stopped) {
    return;
  }
  std::u16string n = parameter ? u"%" : u"";
  appendUtf8(n, name, std::strlen(cstr(name)));
  if (type == XML_INTERNAL_GENERAL_ENTITY || type == XML_INTERNAL_PARAMETER_ENTITY) {
    s->owner.decl->internalEntityDecl(n.c_str(), s->convertText(content));
  } else {
    const std::u16string p = fromUtf8(cstr(publicId));
    const std::u16string y = fromUtf8(cstr(systemId));
    s->owner.decl->externalEntityDecl(n.c_str(), publicId != nullptr ? p.c_str() : nullptr,
                                      systemId != nullptr ? y.c_str() : nullptr);
  }
  TOVRA_SAX_LEAVE
}

void onUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *publicId,
                          const xmlChar *systemId, const xmlChar *notationName) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  const bool known = ctxt->myDoc != nullptr && xmlGetDocEntity(ctxt->myDoc, name) != nullptr;
  xmlSAX2UnparsedEntityDecl(ctx, name, publicId, systemId, notationName);
  if (known || s->owner.dtd == nullptr || s->stopped) {
    return;
  }
  const std::u16string n = fromUtf8(cstr(name));
  const std::u16string p = fromUtf8(cstr(publicId));
  const std::u16string y = systemId != nullptr
                               ? resolveSystemId(fromUtf8(cstr(systemId)), s->baseOf(ctxt), s->mm)
                               : std::u16string();
  const std::u16string t = fromUtf8(cstr(notationName));
  s->owner.dtd->unparsedEntityDecl(n.c_str(), publicId != nullptr ? p.c_str() : nullptr,
                                   systemId != nullptr ? y.c_str() : nullptr, t.c_str());
  TOVRA_SAX_LEAVE
}

void onNotationDecl(void *ctx, const xmlChar *name, const xmlChar *publicId,
                    const xmlChar *systemId) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2NotationDecl(ctx, name, publicId, systemId);
  if (s->owner.dtd == nullptr || s->stopped) {
    return;
  }
  const std::u16string n = fromUtf8(cstr(name));
  const std::u16string p = fromUtf8(cstr(publicId));
  const std::u16string y = fromUtf8(cstr(systemId));
  s->owner.dtd->notationDecl(n.c_str(), publicId != nullptr ? p.c_str() : nullptr,
                             systemId != nullptr ? y.c_str() : nullptr);
  TOVRA_SAX_LEAVE
}

std::u16string enumerationText(xmlEnumerationPtr tree) {
  std::u16string out = u"(";
  for (xmlEnumerationPtr e = tree; e != nullptr; e = e->next) {
    if (e != tree) {
      out += u'|';
    }
    appendUtf8(out, e->name, std::strlen(cstr(e->name)));
  }
  out += u')';
  return out;
}

void onAttributeDecl(void *ctx, const xmlChar *elem, const xmlChar *fullname, int type, int def,
                     const xmlChar *defaultValue, xmlEnumerationPtr tree) {
  XmlParseDriver::State *s = active();
  if (s == nullptr || s->stopped) {
    xmlSAX2AttributeDecl(ctx, elem, fullname, type, def, defaultValue, tree);
    return;
  }
  CurrentContext current(*s, static_cast<xmlParserCtxtPtr>(ctx));
  try {
    std::u16string typeText;
    if (s->owner.decl != nullptr) {
      if (type == XML_ATTRIBUTE_ENUMERATION) {
        typeText = enumerationText(tree);
      } else if (type == XML_ATTRIBUTE_NOTATION) {
        typeText = u"NOTATION " + enumerationText(tree);
      } else {
        typeText = attributeTypeName(type);
      }
    }
    const bool first = s->recordAttributeDecl(elem, fullname, type);
    xmlSAX2AttributeDecl(ctx, elem, fullname, type, def, defaultValue, tree);
    tree = nullptr;
    if (first && s->owner.decl != nullptr && !s->stopped) {
      const std::u16string e = fromUtf8(cstr(elem));
      const std::u16string a = fromUtf8(cstr(fullname));
      const XMLCh *mode = def == XML_ATTRIBUTE_REQUIRED  ? u"#REQUIRED"
                          : def == XML_ATTRIBUTE_IMPLIED ? u"#IMPLIED"
                          : def == XML_ATTRIBUTE_FIXED   ? u"#FIXED"
                                                         : nullptr;
      const std::u16string v = fromUtf8(cstr(defaultValue));
      s->owner.decl->attributeDecl(e.c_str(), a.c_str(), typeText.c_str(), mode,
                                   defaultValue != nullptr ? v.c_str() : nullptr);
    }
  } catch (...) {
    if (tree != nullptr) {
      xmlFreeEnumeration(tree);
    }
    s->fail(std::current_exception());
  }
}

void onElementDecl(void *ctx, const xmlChar *name, int type, xmlElementContentPtr content) {
  TOVRA_SAX_ENTER(ctx)
  if (s->owner.decl != nullptr) {
    std::u16string model;
    if (type == XML_ELEMENT_TYPE_EMPTY) {
      model = u"EMPTY";
    } else if (type == XML_ELEMENT_TYPE_ANY) {
      model = u"ANY";
    } else if (content != nullptr) {
      std::vector<char> buf(5000, 0);
      xmlSnprintfElementContent(buf.data(), static_cast<int>(buf.size()), content, 1);
      model = fromUtf8(buf.data());
      // A mixed model with names must end in '*', which the printer leaves to the
      // caller of the element's occurrence.
      if (type == XML_ELEMENT_TYPE_MIXED && model.find(u'|') != std::u16string::npos &&
          model.back() != u'*') {
        model += u'*';
      }
    }
    const std::u16string n = fromUtf8(cstr(name));
    xmlSAX2ElementDecl(ctx, name, type, content);
    if (!s->stopped) {
      s->owner.decl->elementDecl(n.c_str(), model.c_str());
    }
    return;
  }
  xmlSAX2ElementDecl(ctx, name, type, content);
  TOVRA_SAX_LEAVE
}

void onStartElementNs(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                      const xmlChar *uri, int nbNamespaces, const xmlChar **namespaces,
                      int nbAttributes, int nbDefaulted, const xmlChar **attributes) {
  TOVRA_SAX_ENTER(ctx)
  if (nbDefaulted > 0 && !s->countDefaulted(nbDefaulted)) {
    return;
  }
  if (s->validating) {
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
  }
  if (!s->stopped) {
    s->startElement(localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
  }
  TOVRA_SAX_LEAVE
}

void onEndElementNs(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                    const xmlChar *uri) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating) {
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
  }
  if (!s->stopped) {
    s->endElement(localname, prefix, uri);
  }
  TOVRA_SAX_LEAVE
}

void onCharacters(void *ctx, const xmlChar *ch, int len) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating) {
    xmlSAX2Characters(ctx, ch, len);
  }
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(ch, len);
    s->owner.content->characters(text, s->textLength);
  }
  TOVRA_SAX_LEAVE
}

// libxml2 calls this only while it builds a tree (validation); white space is
// ignorable only where the DTD declares element content.
void onIgnorableWhitespace(void *ctx, const xmlChar *ch, int len) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  const bool elementContent = ctxt->myDoc != nullptr && ctxt->node != nullptr &&
                              xmlIsMixedElement(ctxt->myDoc, ctxt->node->name) == 0;
  if (!elementContent && s->validating) {
    xmlSAX2Characters(ctx, ch, len);
  }
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(ch, len);
    if (elementContent) {
      s->owner.content->ignorableWhitespace(text, s->textLength);
    } else {
      s->owner.content->characters(text, s->textLength);
    }
  }
  TOVRA_SAX_LEAVE
}

void onCdataBlock(void *ctx, const xmlChar *value, int len) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating) {
    xmlSAX2CDataBlock(ctx, value, len);
  }
  if (s->owner.lexical != nullptr) {
    s->owner.lexical->startCDATA();
  }
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(value, len);
    s->owner.content->characters(text, s->textLength);
  }
  if (s->owner.lexical != nullptr && !s->stopped) {
    s->owner.lexical->endCDATA();
  }
  TOVRA_SAX_LEAVE
}

void onComment(void *ctx, const xmlChar *value) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (s->validating && ctxt->inSubset == 0) {
    xmlSAX2Comment(ctx, value);
  }
  if (s->owner.lexical != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(value);
    s->owner.lexical->comment(text, s->textLength);
  }
  TOVRA_SAX_LEAVE
}

// Instructions inside the DTD are not part of the document's content, so they are
// not reported.
void onProcessingInstruction(void *ctx, const xmlChar *target, const xmlChar *data) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->inSubset != 0 || s->inDTD) {
    return;
  }
  if (s->validating) {
    xmlSAX2ProcessingInstruction(ctx, target, data);
  }
  if (s->owner.content != nullptr && !s->stopped) {
    s->scratch.clear();
    appendUtf8(s->scratch, target, std::strlen(cstr(target)));
    s->owner.content->processingInstruction(s->scratch.c_str(), s->convertText(data));
  }
  TOVRA_SAX_LEAVE
}

// Called by libxml2 for a reference to an entity it has no declaration for, where
// that is not an error (an unread external subset).
void onReference(void *ctx, const xmlChar *name) {
  TOVRA_SAX_ENTER(ctx)
  if (s->owner.content != nullptr) {
    s->scratch.clear();
    appendUtf8(s->scratch, name, std::strlen(cstr(name)));
    s->owner.content->skippedEntity(s->scratch.c_str());
  }
  TOVRA_SAX_LEAVE
}

void onStructuredError(void *, xmlErrorPtr error) {
  XmlParseDriver::State *s = active();
  if (s != nullptr) {
    UnsafeForHalt unsafe(*s);
    s->handleError(error);
  }
}

void onGenericError(void *, const char *format, ...) {
  XmlParseDriver::State *s = active();
  if (s == nullptr || format == nullptr) {
    return;
  }
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  UnsafeForHalt unsafe(*s);
  s->genericMessage(buffer);
}

// While a parse runs, libxml2's thread-wide error channels lead to it too: some
// messages (encoding failures, checks made while declarations are read) are sent
// there rather than to the parser context, and would otherwise reach standard error.
class ErrorChannels {
public:
  ErrorChannels()
      : fStructured(xmlStructuredError), fStructuredContext(xmlStructuredErrorContext),
        fGeneric(xmlGenericError), fGenericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, onStructuredError);
    xmlSetGenericErrorFunc(nullptr, onGenericError);
  }
  ~ErrorChannels() {
    xmlSetStructuredErrorFunc(fStructuredContext, fStructured);
    xmlSetGenericErrorFunc(fGenericContext, fGeneric);
  }
  ErrorChannels(const ErrorChannels &) = delete;
  ErrorChannels &operator=(const ErrorChannels &) = delete;

private:
  xmlStructuredErrorFunc fStructured;
  void *fStructuredContext;
  xmlGenericErrorFunc fGeneric;
  void *fGenericContext;
};

xmlParserInputPtr entityLoader(const char *url, const char *id, xmlParserCtxtPtr ctxt) {
  XmlParseDriver::State *s = active();
  if (s == nullptr) {
    return gPreviousLoader != nullptr ? gPreviousLoader(url, id, ctxt) : nullptr;
  }
  return s->loadEntity(url, id, ctxt);
}

xmlSAXHandler makeHandler() {
  xmlSAXHandler h;
  std::memset(&h, 0, sizeof h);
  h.internalSubset = onInternalSubset;
  h.isStandalone = onIsStandalone;
  h.hasInternalSubset = onHasInternalSubset;
  h.hasExternalSubset = onHasExternalSubset;
  h.resolveEntity = onResolveEntity;
  h.getEntity = onGetEntity;
  h.entityDecl = onEntityDecl;
  h.notationDecl = onNotationDecl;
  h.attributeDecl = onAttributeDecl;
  h.elementDecl = onElementDecl;
  h.unparsedEntityDecl = onUnparsedEntityDecl;
  h.startDocument = onStartDocument;
  h.endDocument = onEndDocument;
  h.reference = onReference;
  h.characters = onCharacters;
  h.ignorableWhitespace = onIgnorableWhitespace;
  h.processingInstruction = onProcessingInstruction;
  h.comment = onComment;
  h.getParameterEntity = onGetParameterEntity;
  h.cdataBlock = onCdataBlock;
  h.externalSubset = onExternalSubset;
  h.initialized = XML_SAX2_MAGIC;
  h.startElementNs = onStartElementNs;
  h.endElementNs = onEndElementNs;
  h.serror = onStructuredError;
  return h;
}

xmlCharEncodingHandlerPtr findEncoding(const XMLCh *name) {
  const std::string n = toUtf8(name);
  return xmlFindCharEncodingHandler(n.c_str());
}

} // namespace

xmlParserInputPtr XmlParseDriver::State::makeInput(xmlParserCtxtPtr ctxt,
                                                   std::unique_ptr<BinInputStream> stream,
                                                   std::unique_ptr<InputSource> source,
                                                   const std::u16string &sysId,
                                                   const XMLCh *encoding) {
  auto io = std::make_unique<IoContext>(stream.get(), this);
  io->ownedStream = std::move(stream);
  io->source = std::move(source);
  xmlParserInputBufferPtr buf = inputBuffer(std::move(io));
  if (buf == nullptr) {
    return nullptr;
  }
  xmlParserInputPtr in = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
  if (in == nullptr) {
    xmlFreeParserInputBuffer(buf);
    return nullptr;
  }
  if (!sysId.empty()) {
    const std::string u = toUtf8(sysId.c_str());
    in->filename =
        reinterpret_cast<const char *>(xmlStrdup(reinterpret_cast<const xmlChar *>(u.c_str())));
  }
  if (encoding != nullptr && encoding[0] != 0) {
    xmlCharEncodingHandlerPtr handler = findEncoding(encoding);
    if (handler == nullptr) {
      xmlFreeInputStream(in);
      reportFatal("The encoding '" + toUtf8(encoding) + "' is not supported");
      return nullptr;
    }
    xmlSwitchInputEncoding(ctxt, in, handler);
  }
  return in;
}

XmlParseDriver::XmlParseDriver(MemoryManager *manager)
    : fManager(managerOrDefault(manager)), fState(std::make_unique<State>(*this)) {}

XmlParseDriver::~XmlParseDriver() = default;

bool XmlParseDriver::isParsing() const { return fState->parsing; }

XMLSize_t XmlParseDriver::errorCount() const { return fState->errorCount; }

// ---- one parse, step by step -------------------------------------------------------

namespace {

[[noreturn]] void internalError(const char *what, MemoryManager *mm) {
  throw RuntimeException(__FILE__, __LINE__, XMLExcepts::Gen_Internal, what, mm);
}

// Makes the parse the thread's active one for as long as it runs.
class Activation {
public:
  explicit Activation(XmlParseDriver::State &s) : fState(s) {
    fState.previous = tActive;
    tActive = &fState;
    fState.parsing = true;
  }
  ~Activation() {
    tActive = fState.previous;
    fState.parsing = false;
    fState.main = fState.cur = nullptr;
  }
  Activation(const Activation &) = delete;
  Activation &operator=(const Activation &) = delete;

private:
  XmlParseDriver::State &fState;
};

// A parser context with the layer's callbacks, freed with what validation built.
class ParserContext {
public:
  explicit ParserContext(MemoryManager *mm) : fContext(xmlNewParserCtxt()) {
    if (fContext == nullptr) {
      internalError("the parser could not be created", mm);
    }
    static const xmlSAXHandler handler = makeHandler();
    auto *sax = static_cast<xmlSAXHandler *>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (sax == nullptr) {
      xmlFreeParserCtxt(fContext);
      internalError("the parser could not be created", mm);
    }
    std::memcpy(sax, &handler, sizeof handler);
    xmlFree(fContext->sax);
    fContext->sax = sax;
    fContext->userData = fContext;
  }
  ~ParserContext() {
    if (fContext->myDoc != nullptr) {
      xmlFreeDoc(fContext->myDoc);
      fContext->myDoc = nullptr;
    }
    xmlFreeParserCtxt(fContext);
  }
  ParserContext(const ParserContext &) = delete;
  ParserContext &operator=(const ParserContext &) = delete;

  xmlParserCtxtPtr get() const { return fContext; }

private:
  xmlParserCtxtPtr fContext;
};

// Schema validation: the external locations are gathered into one schema that
// includes the no-namespace schema and imports the others, compiled once per parse
// and plugged in front of the SAX callbacks. Schema documents load through the
// layer's own entity loader, like every other external resource.
class SchemaValidation {
public:
  SchemaValidation() = default;
  ~SchemaValidation() {
    if (fPlug != nullptr) {
      xmlSchemaSAXUnplug(fPlug);
    }
    if (fValid != nullptr) {
      xmlSchemaFreeValidCtxt(fValid);
    }
    if (fSchema != nullptr) {
      xmlSchemaFree(fSchema);
    }
  }
  SchemaValidation(const SchemaValidation &) = delete;
  SchemaValidation &operator=(const SchemaValidation &) = delete;

  // Problems compiling the schema are reported through the error channels; the
  // caller checks.
  void compile(const std::string &wrapper) {
    xmlSchemaParserCtxtPtr pctxt =
        xmlSchemaNewMemParserCtxt(wrapper.data(), static_cast<int>(wrapper.size()));
    if (pctxt != nullptr) {
      xmlSchemaSetParserStructuredErrors(pctxt, onStructuredError, nullptr);
      fSchema = xmlSchemaParse(pctxt);
      xmlSchemaFreeParserCtxt(pctxt);
    }
  }

  void plug(XmlParseDriver::State &s, xmlParserCtxtPtr ctxt) {
    if (fSchema == nullptr) {
      s.reportError("The schema could not be compiled; the document is not checked against it");
      return;
    }
    fValid = xmlSchemaNewValidCtxt(fSchema);
    if (fValid != nullptr) {
      xmlSchemaSetValidStructuredErrors(fValid, onStructuredError, nullptr);
      fPlug = xmlSchemaSAXPlug(fValid, &ctxt->sax, &ctxt->userData);
      s.schemaActive = fPlug != nullptr;
    }
  }

private:
  xmlSchemaPtr fSchema = nullptr;
  xmlSchemaValidCtxtPtr fValid = nullptr;
  xmlSchemaSAXPlugPtr fPlug = nullptr;
};

// The main document's bytes: handed over in one piece when already in memory
// (libxml2 copies them once and then never refills or shifts its buffer), pulled
// through the stream otherwise, which outlives the context.
xmlParserInputPtr mainInput(XmlParseDriver::State &s, xmlParserCtxtPtr ctxt,
                            BinInputStream &stream) {
  xmlParserInputBufferPtr buffer = nullptr;
  const auto *memory = dynamic_cast<const BinMemInputStream *>(&stream);
  if (memory != nullptr && memory->unreadCount() < static_cast<XMLSize_t>(INT_MAX)) {
    buffer = xmlParserInputBufferCreateMem(reinterpret_cast<const char *>(memory->unreadBytes()),
                                           static_cast<int>(memory->unreadCount()),
                                           XML_CHAR_ENCODING_NONE);
  } else {
    buffer = inputBuffer(std::make_unique<IoContext>(&stream, &s));
  }
  xmlParserInputPtr input =
      buffer != nullptr ? xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
  if (input == nullptr && buffer != nullptr) {
    xmlFreeParserInputBuffer(buffer);
  }
  return input;
}

} // namespace

void XmlParseDriver::State::throwIfFailed() const {
  if (failure) {
    std::rethrow_exception(failure);
  }
  if (firstFatal) {
    throw SAXParseException(*firstFatal);
  }
}

void XmlParseDriver::State::begin(const InputSource &source) {
  reset();
  namespaces = owner.namespaces;
  prefixes = owner.namespacePrefixes;
  validating = owner.validation != Validation::Never;
  autoValidation = owner.validation == Validation::Auto;
  loadExternal = owner.loadExternalDTD;
  externalAllowed = owner.loadExternalEntities;
  systemId = source.getSystemId() != nullptr ? source.getSystemId() : u"";
  publicId = source.getPublicId() != nullptr ? source.getPublicId() : u"";
  if (owner.errors != nullptr) {
    owner.errors->resetErrors();
  }
  if (owner.dtd != nullptr) {
    owner.dtd->resetDocType();
  }
}

std::unique_ptr<BinInputStream> XmlParseDriver::State::openDocument(const InputSource &source) {
  std::unique_ptr<BinInputStream> stream;
  try {
    stream.reset(source.makeStream());
  } catch (const XMLException &e) {
    reportFatal("The document '" + toUtf8(systemId.c_str()) +
                "' could not be loaded: " + toUtf8(e.getMessage()));
  }
  if (!stream && !firstFatal && !failure) {
    reportFatal("The document '" + toUtf8(systemId.c_str()) + "' could not be loaded");
  }
  return stream;
}

void XmlParseDriver::State::prepare(xmlParserCtxtPtr ctxt, BinInputStream &stream,
                                    const XMLCh *encoding) {
  xmlParserInputPtr input = mainInput(*this, ctxt, stream);
  if (input == nullptr) {
    internalError("the parser input could not be created", mm);
  }
  inputPush(ctxt, input);
  ctxt->_private = this;
  main = ctxt;
  cur = ctxt;
  int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD;
  if (validating) {
    options |= XML_PARSE_DTDVALID;
  }
  xmlCtxtUseOptions(ctxt, options);
  if (ctxt->input != nullptr && !systemId.empty()) {
    const std::string u = toUtf8(systemId.c_str());
    if (ctxt->input->filename != nullptr) {
      xmlFree(const_cast<char *>(ctxt->input->filename));
    }
    ctxt->input->filename =
        reinterpret_cast<const char *>(xmlStrdup(reinterpret_cast<const xmlChar *>(u.c_str())));
  }
  if (encoding != nullptr && encoding[0] != 0) {
    xmlCharEncodingHandlerPtr handler = findEncoding(encoding);
    if (handler == nullptr) {
      reportFatal("The encoding '" + toUtf8(encoding) + "' is not supported");
      return;
    }
    xmlSwitchToEncoding(ctxt, handler);
  }
}

// Every step that can fail reports through the state (and so through the host's
// error handler); the parse checks after each one and throws what it ended with.
void XmlParseDriver::parse(const InputSource &source) {
  State &s = *fState;
  // Without the layer's entity loader in place libxml2 would load external
  // entities its own way (catalogs, no host resolvers): refuse instead.
  if (!XMLPlatformUtils::isInitialized()) {
    internalError("the parser layer is not initialised (XMLPlatformUtils::Initialize)", fManager);
  }
  if (s.parsing) {
    throw RuntimeException(__FILE__, __LINE__, XMLExcepts::Gen_ParseInProgress,
                           "a parse is already running on this parser", fManager);
  }
  s.begin(source);
  const Activation activation(s);
  const ErrorChannels channels;
  // Runs on every way out of the parse, throws included.
  struct EndOfParse {
    ContentHandler *content;
    ~EndOfParse() {
      if (auto *listener = dynamic_cast<ParseEndListener *>(content)) {
        listener->parseEnded();
      }
    }
  } const endOfParse{content};

  const std::unique_ptr<BinInputStream> stream = s.openDocument(source);
  s.throwIfFailed();

  const ParserContext context(fManager);
  xmlParserCtxtPtr ctxt = context.get();
  s.prepare(ctxt, *stream, source.getEncoding());
  s.throwIfFailed();

  SchemaValidation schemaValidation;
  if (s.validating && schema && (!schemaLocation.empty() || !noNamespaceSchemaLocation.empty())) {
    schemaValidation.compile(s.schemaWrapper(schemaLocation, noNamespaceSchemaLocation));
    s.throwIfFailed();
    schemaValidation.plug(s, ctxt);
  }

  if (content != nullptr) {
    content->setDocumentLocator(&s.locator);
  }
  xmlParseDocument(ctxt);
  if (ctxt->wellFormed == 0 && !s.failure && !s.firstFatal) {
    s.reportFatal(SAXParseException(u"The document is not well-formed", s.locator, fManager));
  }
  s.throwIfFailed();
}

void installBackendHooks() {
  if (gHooksInstalled) {
    return;
  }
  gPreviousLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(entityLoader);
  gHooksInstalled = true;
}

void removeBackendHooks() {
  if (!gHooksInstalled) {
    return;
  }
  if (xmlGetExternalEntityLoader() == entityLoader) {
    xmlSetExternalEntityLoader(gPreviousLoader);
  }
  gPreviousLoader = nullptr;
  gHooksInstalled = false;
}

} // namespace tovra::detail
