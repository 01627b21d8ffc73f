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
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"
#include "tovra/util/XMLUni.hpp"

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace tovra::detail {

namespace {

const XMLCh kEmpty[] = {0};

std::size_t schemeLength(const std::u16string &s) {
  auto alpha = [](XMLCh c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (s.empty() || !alpha(s[0]))
    return 0;
  std::size_t i = 1;
  while (i < s.size() && (alpha(s[i]) || (s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' ||
                          s[i] == u'-' || s[i] == u'.'))
    ++i;
  return (i < s.size() && s[i] == u':') ? i : 0;
}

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
  try {
    if (schemeLength(raw) != 0)
      return XMLURL(raw.c_str(), mm).getURLText();
    if (schemeLength(base) != 0)
      return XMLURL(base.c_str(), raw.c_str(), mm).getURLText();
  } catch (const XMLException &) {
    return raw;
  }
  if (!raw.empty() && raw[0] == u'/')
    return fullPath(raw, mm);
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
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (xstrequals(entries[i].uri, uri) && xstrequals(entries[i].local, localPart))
        return static_cast<int>(i);
    return -1;
  }
  int getIndex(const XMLCh *const qName) const override {
    if (qName == nullptr)
      return -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (xstrequals(entries[i].qname, qName))
        return static_cast<int>(i);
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

struct PairHash {
  std::size_t operator()(const std::pair<const void *, const void *> &p) const noexcept {
    return std::hash<const void *>()(p.first) * 31 + std::hash<const void *>()(p.second);
  }
};

struct CachedName {
  std::string utf8;
  std::u16string text;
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
      if (c == nullptr || c->input == nullptr || c->input->filename == nullptr)
        return fState.systemId.empty() ? nullptr : fState.systemId.c_str();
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
      if (c == nullptr || c->input == nullptr || c->input->col < 0)
        return 0;
      auto col = static_cast<XMLFileLoc>(c->input->col);
      // libxml2 reports a start tag before it consumes the closing "/>" or ">";
      // count them so that every event is located just after its markup.
      const xmlChar *p = c->input->cur;
      if (fState.inStartTag && p != nullptr) {
        if (p[0] == '>')
          col += 1;
        else if (p[0] == '/' && p[1] == '>')
          col += 2;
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
  bool validating = false;
  bool autoValidation = false;
  bool sawDoctype = false;
  bool inDTD = false;
  bool loadExternal = true;
  bool inStartTag = false;
  bool namespaces = true;
  bool prefixes = false;
  XMLSize_t errorCount = 0;
  std::exception_ptr failure;
  std::unique_ptr<SAXParseException> firstFatal;
  std::u16string systemId;
  std::u16string publicId;

  // Reused conversion buffers.
  std::u16string text;
  std::u16string attrValues;
  std::u16string scratch;
  SaxAttributes attributes;
  std::unordered_map<const void *, CachedName> names;
  std::unordered_map<std::pair<const void *, const void *>, CachedName, PairHash> qnames;
  std::vector<const xmlChar *> prefixStack;
  std::vector<int> prefixCounts;

  // Declared attribute types: element name -> (attribute name, type), first wins.
  std::unordered_map<std::string, std::vector<std::pair<std::string, const XMLCh *>>> attrTypes;
  std::string keyScratch;
  std::string attrScratch;

  xmlParserCtxtPtr locatingContext() const {
    if (cur != nullptr && cur->input != nullptr && cur->input->filename != nullptr)
      return cur;
    return main;
  }

  void reset() {
    main = cur = nullptr;
    stopped = false;
    sawDoctype = false;
    inDTD = false;
    errorCount = 0;
    failure = nullptr;
    firstFatal.reset();
    names.clear();
    qnames.clear();
    prefixStack.clear();
    prefixCounts.clear();
    attrTypes.clear();
    attributes.entries.clear();
  }

  // ---- names ---------------------------------------------------------------

  // libxml2 hands out names from its dictionary, so the same pointer comes back for
  // the same name; the check of the bytes keeps a reused address from lying.
  const XMLCh *name(const xmlChar *n) {
    if (n == nullptr)
      return kEmpty;
    CachedName &c = names[n];
    if (c.utf8 != cstr(n)) {
      c.utf8 = cstr(n);
      c.text.clear();
      appendUtf8(c.text, c.utf8.data(), c.utf8.size());
    }
    return c.text.c_str();
  }

  const XMLCh *qname(const xmlChar *prefix, const xmlChar *local) {
    if (prefix == nullptr)
      return name(local);
    CachedName &c = qnames[{prefix, local}];
    const std::size_t pl = std::strlen(cstr(prefix));
    const std::size_t ll = std::strlen(cstr(local));
    if (c.utf8.size() != pl + 1 + ll || c.utf8.compare(0, pl, cstr(prefix)) != 0 ||
        c.utf8.compare(pl + 1, ll, cstr(local)) != 0) {
      c.utf8.assign(cstr(prefix), pl);
      c.utf8 += ':';
      c.utf8.append(cstr(local), ll);
      c.text.clear();
      appendUtf8(c.text, c.utf8.data(), c.utf8.size());
    }
    return c.text.c_str();
  }

  // "xmlns" or "xmlns:p", cached under the prefix with a marker key.
  const XMLCh *xmlnsName(const xmlChar *prefix) {
    if (prefix == nullptr)
      return XMLUni::fgXMLNSString;
    static const char marker = 0;
    CachedName &c = qnames[{&marker, prefix}];
    const std::size_t pl = std::strlen(cstr(prefix));
    if (c.utf8.size() != pl + 6 || c.utf8.compare(6, pl, cstr(prefix)) != 0) {
      c.utf8 = "xmlns:";
      c.utf8.append(cstr(prefix), pl);
      c.text.clear();
      appendUtf8(c.text, c.utf8.data(), c.utf8.size());
    }
    return c.text.c_str();
  }

  const XMLCh *convertText(const xmlChar *s, int len) {
    text.clear();
    appendUtf8(text, s, static_cast<XMLSize_t>(len));
    return text.c_str();
  }

  const XMLCh *convertText(const xmlChar *s) {
    return s == nullptr ? kEmpty : convertText(s, static_cast<int>(std::strlen(cstr(s))));
  }

  // ---- failure -------------------------------------------------------------

  void stop() {
    stopped = true;
    if (main != nullptr)
      xmlStopParser(main);
    if (cur != nullptr && cur != main)
      xmlStopParser(cur);
  }

  void fail(std::exception_ptr e) {
    if (!failure)
      failure = e;
    stop();
  }

  void reportFatal(const SAXParseException &e) {
    ++errorCount;
    if (!firstFatal)
      firstFatal = std::make_unique<SAXParseException>(e);
    if (owner.errors != nullptr) {
      try {
        owner.errors->fatalError(e);
      } catch (...) {
        fail(std::current_exception());
      }
    }
    stop();
  }

  void reportFatal(const std::string &message) {
    const std::u16string m = fromUtf8(message.c_str());
    reportFatal(SAXParseException(m.c_str(), locator, mm));
  }

  void handleError(const xmlError *err) {
    if (err == nullptr || stopped)
      return;
    if (err->domain == XML_FROM_NAMESPACE && !namespaces)
      return;
    if (err->code == XML_DTD_NO_DTD && autoValidation && !sawDoctype)
      return;
    std::string msg = err->message != nullptr ? err->message : "unknown error";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r'))
      msg.pop_back();
    const std::u16string m = fromUtf8(msg.c_str());
    std::u16string file;
    const XMLCh *sys = locator.getSystemId();
    if (err->file != nullptr)
      file = fromUtf8(err->file);
    else if (sys != nullptr)
      file = sys;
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

  // ---- entities --------------------------------------------------------------

  std::u16string baseOf(xmlParserCtxtPtr ctxt) const {
    if (ctxt != nullptr && ctxt->input != nullptr && ctxt->input->filename != nullptr)
      return fromUtf8(ctxt->input->filename);
    if (main != nullptr && main->input != nullptr && main->input->filename != nullptr)
      return fromUtf8(main->input->filename);
    return systemId;
  }

  xmlParserInputPtr makeInput(xmlParserCtxtPtr ctxt, BinInputStream *stream,
                              const std::u16string &sysId, const XMLCh *encoding);

  xmlParserInputPtr loadEntity(const char *url, const char *id, xmlParserCtxtPtr ctxt) {
    if (stopped || url == nullptr)
      return nullptr;
    if (ctxt != nullptr)
      cur = ctxt;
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
        XMLResourceIdentifier rid(XMLResourceIdentifier::ExternalEntity, raw.c_str(), nullptr,
                                  id != nullptr ? pub.c_str() : nullptr,
                                  base.empty() ? nullptr : base.c_str(), &locator);
        source.reset(owner.xmlResolver->resolveEntity(&rid));
      }
      std::unique_ptr<BinInputStream> stream;
      std::u16string sysId = resolved;
      const XMLCh *encoding = nullptr;
      try {
        if (source) {
          if (source->getSystemId() != nullptr)
            sysId = source->getSystemId();
          encoding = source->getEncoding();
          stream.reset(source->makeStream());
        } else if (schemeLength(resolved) != 0) {
          stream.reset(XMLURL(resolved.c_str(), mm).makeNewStream());
        } else {
          auto *file = new (mm) BinFileInputStream(resolved.c_str(), mm);
          stream.reset(file);
          if (!file->getIsOpen())
            stream.reset();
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
      xmlParserInputPtr in = makeInput(ctxt, stream.release(), sysId, encoding);
      return in;
    } catch (...) {
      fail(std::current_exception());
      return nullptr;
    }
  }

  // ---- events ------------------------------------------------------------------

  void startElement(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri,
                    int nbNamespaces, const xmlChar **ns, int nbAttributes, const xmlChar **attrs) {
    if (namespaces) {
      for (int i = 0; i < nbNamespaces; ++i)
        prefixStack.push_back(ns[2 * i]);
      prefixCounts.push_back(nbNamespaces);
    }
    ContentHandler *ch = owner.content;
    if (ch == nullptr)
      return;
    if (namespaces) {
      for (int i = 0; i < nbNamespaces; ++i)
        ch->startPrefixMapping(name(ns[2 * i]), name(ns[2 * i + 1]));
    }
    const XMLCh *elemUri = namespaces ? name(uri) : kEmpty;
    const XMLCh *elemLocal = namespaces ? name(localname) : kEmpty;
    const XMLCh *elemQName = qname(prefix, localname);

    auto &entries = attributes.entries;
    entries.clear();
    if (prefixes || !namespaces) {
      for (int i = 0; i < nbNamespaces; ++i) {
        const xmlChar *p = ns[2 * i];
        entries.push_back({namespaces ? XMLUni::fgXMLNSURIName : kEmpty,
                           namespaces ? (p != nullptr ? name(p) : XMLUni::fgXMLNSString) : kEmpty,
                           xmlnsName(p), XMLUni::fgCDATAString, name(ns[2 * i + 1]), 0});
      }
    }
    const std::vector<std::pair<std::string, const XMLCh *>> *declared = nullptr;
    if (nbAttributes > 0 && !attrTypes.empty()) {
      keyScratch.clear();
      if (prefix != nullptr) {
        keyScratch += cstr(prefix);
        keyScratch += ':';
      }
      keyScratch += cstr(localname);
      auto it = attrTypes.find(keyScratch);
      if (it != attrTypes.end())
        declared = &it->second;
    }
    attrValues.clear();
    const std::size_t firstAttr = entries.size();
    for (int i = 0; i < nbAttributes; ++i) {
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
        for (const auto &d : *declared)
          if (d.first == attrScratch) {
            type = d.second;
            break;
          }
      }
      entries.push_back({namespaces ? name(a[2]) : kEmpty, namespaces ? name(a[0]) : kEmpty,
                         qname(a[1], a[0]), type, nullptr, offset});
    }
    // Values live in one buffer that may move while it grows: point into it last.
    for (std::size_t i = firstAttr; i < entries.size(); ++i)
      entries[i].value = attrValues.c_str() + entries[i].valueOffset;
    struct StartTag {
      bool &flag;
      ~StartTag() { flag = false; }
    } startTag{inStartTag};
    inStartTag = true;
    ch->startElement(elemUri, elemLocal, elemQName, attributes);
  }

  void endElement(const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri) {
    ContentHandler *ch = owner.content;
    if (ch != nullptr)
      ch->endElement(namespaces ? name(uri) : kEmpty, namespaces ? name(localname) : kEmpty,
                     qname(prefix, localname));
    if (namespaces && !prefixCounts.empty()) {
      int n = prefixCounts.back();
      prefixCounts.pop_back();
      for (; n > 0; --n) {
        const xmlChar *p = prefixStack.back();
        prefixStack.pop_back();
        if (ch != nullptr)
          ch->endPrefixMapping(name(p));
      }
    }
  }

  void recordAttributeDecl(const xmlChar *elem, const xmlChar *fullname, int type) {
    auto &list = attrTypes[cstr(elem)];
    for (const auto &d : list)
      if (d.first == cstr(fullname))
        return;
    list.emplace_back(cstr(fullname), attributeTypeName(type));
  }
};

namespace {

thread_local XmlParseDriver::State *tActive = nullptr;
xmlExternalEntityLoader gPreviousLoader = nullptr;
bool gHooksInstalled = false;

struct IoContext {
  BinInputStream *stream;
  XmlParseDriver::State *state;
};

int ioRead(void *context, char *buffer, int len) {
  auto *io = static_cast<IoContext *>(context);
  if (io->state->stopped)
    return -1;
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
  auto *io = static_cast<IoContext *>(context);
  delete io->stream;
  delete io;
  return 0;
}

XmlParseDriver::State *active() { return tActive; }

// Each callback finds the parse through the thread's active parse (callbacks run
// synchronously on the parsing thread, nested parses stack) and records the
// context it came from so that the locator answers for the entity being read.
#define TOVRA_SAX_ENTER(ctx)                                                                       \
  XmlParseDriver::State *s = active();                                                             \
  if (s == nullptr || s->stopped)                                                                  \
    return;                                                                                        \
  s->cur = static_cast<xmlParserCtxtPtr>(ctx);                                                     \
  try {
#define TOVRA_SAX_LEAVE                                                                            \
  }                                                                                                \
  catch (...) {                                                                                    \
    s->fail(std::current_exception());                                                             \
  }

void onStartDocument(void *ctx) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2StartDocument(ctx);
  if (s->cur == s->main && s->owner.content != nullptr)
    s->owner.content->startDocument();
  TOVRA_SAX_LEAVE
}

void onEndDocument(void *ctx) {
  TOVRA_SAX_ENTER(ctx)
  xmlSAX2EndDocument(ctx);
  if (s->cur == s->main && s->owner.content != nullptr)
    s->owner.content->endDocument();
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
  if ((externalId != nullptr || systemId != nullptr) && (s->loadExternal || s->validating)) {
    static const XMLCh dtdName[] = u"[dtd]";
    if (s->owner.lexical != nullptr)
      s->owner.lexical->startEntity(dtdName);
    xmlSAX2ExternalSubset(ctx, name, externalId, systemId);
    if (s->stopped)
      return;
    s->cur = static_cast<xmlParserCtxtPtr>(ctx);
    if (s->owner.lexical != nullptr)
      s->owner.lexical->endEntity(dtdName);
  }
  s->inDTD = false;
  if (s->owner.lexical != nullptr)
    s->owner.lexical->endDTD();
  TOVRA_SAX_LEAVE
}

int onIsStandalone(void *ctx) { return xmlSAX2IsStandalone(ctx); }
int onHasInternalSubset(void *ctx) { return xmlSAX2HasInternalSubset(ctx); }
int onHasExternalSubset(void *ctx) { return xmlSAX2HasExternalSubset(ctx); }

xmlParserInputPtr onResolveEntity(void *ctx, const xmlChar *publicId, const xmlChar *systemId) {
  XmlParseDriver::State *s = active();
  if (s == nullptr)
    return nullptr;
  return s->loadEntity(cstr(systemId), cstr(publicId), static_cast<xmlParserCtxtPtr>(ctx));
}

xmlEntityPtr onGetEntity(void *ctx, const xmlChar *name) {
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->inSubset == 0) {
    xmlEntityPtr predefined = xmlGetPredefinedEntity(name);
    if (predefined != nullptr)
      return predefined;
  }
  xmlEntityPtr ent = ctxt->myDoc != nullptr ? xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
  XmlParseDriver::State *s = active();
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
  if (known || s->owner.decl == nullptr || s->stopped)
    return;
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
  if (known || s->owner.dtd == nullptr || s->stopped)
    return;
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
  if (s->owner.dtd == nullptr || s->stopped)
    return;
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
    if (e != tree)
      out += u'|';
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
  s->cur = static_cast<xmlParserCtxtPtr>(ctx);
  try {
    std::u16string typeText;
    if (s->owner.decl != nullptr) {
      if (type == XML_ATTRIBUTE_ENUMERATION)
        typeText = enumerationText(tree);
      else if (type == XML_ATTRIBUTE_NOTATION)
        typeText = u"NOTATION " + enumerationText(tree);
      else
        typeText = attributeTypeName(type);
    }
    bool first = true;
    {
      auto &list = s->attrTypes[cstr(elem)];
      for (const auto &d : list)
        if (d.first == cstr(fullname))
          first = false;
    }
    s->recordAttributeDecl(elem, fullname, type);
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
    if (tree != nullptr)
      xmlFreeEnumeration(tree);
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
          model.back() != u'*')
        model += u'*';
    }
    const std::u16string n = fromUtf8(cstr(name));
    xmlSAX2ElementDecl(ctx, name, type, content);
    if (!s->stopped)
      s->owner.decl->elementDecl(n.c_str(), model.c_str());
    return;
  }
  xmlSAX2ElementDecl(ctx, name, type, content);
  TOVRA_SAX_LEAVE
}

void onStartElementNs(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                      const xmlChar *uri, int nbNamespaces, const xmlChar **namespaces,
                      int nbAttributes, int nbDefaulted, const xmlChar **attributes) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating)
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
  if (!s->stopped)
    s->startElement(localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, attributes);
  TOVRA_SAX_LEAVE
}

void onEndElementNs(void *ctx, const xmlChar *localname, const xmlChar *prefix,
                    const xmlChar *uri) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating)
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
  if (!s->stopped)
    s->endElement(localname, prefix, uri);
  TOVRA_SAX_LEAVE
}

void onCharacters(void *ctx, const xmlChar *ch, int len) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating)
    xmlSAX2Characters(ctx, ch, len);
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(ch, len);
    s->owner.content->characters(text, s->text.size());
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
  if (!elementContent && s->validating)
    xmlSAX2Characters(ctx, ch, len);
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(ch, len);
    if (elementContent)
      s->owner.content->ignorableWhitespace(text, s->text.size());
    else
      s->owner.content->characters(text, s->text.size());
  }
  TOVRA_SAX_LEAVE
}

void onCdataBlock(void *ctx, const xmlChar *value, int len) {
  TOVRA_SAX_ENTER(ctx)
  if (s->validating)
    xmlSAX2CDataBlock(ctx, value, len);
  if (s->owner.lexical != nullptr)
    s->owner.lexical->startCDATA();
  if (s->owner.content != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(value, len);
    s->owner.content->characters(text, s->text.size());
  }
  if (s->owner.lexical != nullptr && !s->stopped)
    s->owner.lexical->endCDATA();
  TOVRA_SAX_LEAVE
}

void onComment(void *ctx, const xmlChar *value) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (s->validating && ctxt->inSubset == 0)
    xmlSAX2Comment(ctx, value);
  if (s->owner.lexical != nullptr && !s->stopped) {
    const XMLCh *text = s->convertText(value);
    s->owner.lexical->comment(text, s->text.size());
  }
  TOVRA_SAX_LEAVE
}

// Instructions inside the DTD are not part of the document's content, so they are
// not reported.
void onProcessingInstruction(void *ctx, const xmlChar *target, const xmlChar *data) {
  TOVRA_SAX_ENTER(ctx)
  auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (ctxt->inSubset != 0 || s->inDTD)
    return;
  if (s->validating)
    xmlSAX2ProcessingInstruction(ctx, target, data);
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
  if (s != nullptr)
    s->handleError(error);
}

xmlParserInputPtr entityLoader(const char *url, const char *id, xmlParserCtxtPtr ctxt) {
  XmlParseDriver::State *s = active();
  if (s == nullptr)
    return gPreviousLoader != nullptr ? gPreviousLoader(url, id, ctxt) : nullptr;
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

xmlParserInputPtr XmlParseDriver::State::makeInput(xmlParserCtxtPtr ctxt, BinInputStream *stream,
                                                   const std::u16string &sysId,
                                                   const XMLCh *encoding) {
  auto *io = new IoContext{stream, this};
  xmlParserInputBufferPtr buf =
      xmlParserInputBufferCreateIO(ioRead, ioClose, io, XML_CHAR_ENCODING_NONE);
  if (buf == nullptr) {
    ioClose(io);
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

void XmlParseDriver::parse(const InputSource &source) {
  State &s = *fState;
  if (s.parsing)
    throw RuntimeException(__FILE__, __LINE__, XMLExcepts::Gen_ParseInProgress,
                           "a parse is already running on this parser", fManager);
  s.reset();
  s.namespaces = namespaces;
  s.prefixes = namespacePrefixes;
  s.validating = validation != Validation::Never;
  s.autoValidation = validation == Validation::Auto;
  s.loadExternal = loadExternalDTD;
  s.systemId = source.getSystemId() != nullptr ? source.getSystemId() : u"";
  s.publicId = source.getPublicId() != nullptr ? source.getPublicId() : u"";

  if (errors != nullptr)
    errors->resetErrors();
  if (dtd != nullptr)
    dtd->resetDocType();

  struct Activation {
    State &s;
    explicit Activation(State &st) : s(st) {
      s.previous = tActive;
      tActive = &s;
      s.parsing = true;
    }
    ~Activation() {
      tActive = s.previous;
      s.parsing = false;
      s.main = s.cur = nullptr;
    }
  } activation(s);

  std::unique_ptr<BinInputStream> stream;
  try {
    stream.reset(source.makeStream());
  } catch (const XMLException &e) {
    s.reportFatal("The document '" + toUtf8(s.systemId.c_str()) +
                  "' could not be loaded: " + toUtf8(e.getMessage()));
  }
  if (!stream && !s.firstFatal && !s.failure)
    s.reportFatal("The document '" + toUtf8(s.systemId.c_str()) + "' could not be loaded");
  if (s.failure)
    std::rethrow_exception(s.failure);
  if (s.firstFatal)
    throw SAXParseException(*s.firstFatal);

  static xmlSAXHandler handler = makeHandler();
  auto *io = new IoContext{stream.release(), &s};
  xmlParserCtxtPtr ctxt =
      xmlCreateIOParserCtxt(&handler, nullptr, ioRead, ioClose, io, XML_CHAR_ENCODING_NONE);
  if (ctxt == nullptr)
    throw RuntimeException(__FILE__, __LINE__, XMLExcepts::Gen_Internal,
                           "the parser could not be created", fManager);
  struct ContextGuard {
    xmlParserCtxtPtr c;
    ~ContextGuard() {
      if (c->myDoc != nullptr) {
        xmlFreeDoc(c->myDoc);
        c->myDoc = nullptr;
      }
      xmlFreeParserCtxt(c);
    }
  } guard{ctxt};
  ctxt->_private = &s;
  s.main = ctxt;
  s.cur = ctxt;
  int options = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_DTDATTR | XML_PARSE_DTDLOAD;
  if (s.validating)
    options |= XML_PARSE_DTDVALID;
  xmlCtxtUseOptions(ctxt, options);
  if (ctxt->input != nullptr && !s.systemId.empty()) {
    const std::string u = toUtf8(s.systemId.c_str());
    if (ctxt->input->filename != nullptr)
      xmlFree(const_cast<char *>(ctxt->input->filename));
    ctxt->input->filename =
        reinterpret_cast<const char *>(xmlStrdup(reinterpret_cast<const xmlChar *>(u.c_str())));
  }
  if (source.getEncoding() != nullptr && source.getEncoding()[0] != 0) {
    xmlCharEncodingHandlerPtr enc = findEncoding(source.getEncoding());
    if (enc == nullptr) {
      s.reportFatal("The encoding '" + toUtf8(source.getEncoding()) + "' is not supported");
      if (s.failure)
        std::rethrow_exception(s.failure);
      throw SAXParseException(*s.firstFatal);
    }
    xmlSwitchToEncoding(ctxt, enc);
  }

  if (content != nullptr)
    content->setDocumentLocator(&s.locator);
  xmlParseDocument(ctxt);
  const bool wellFormed = ctxt->wellFormed != 0;

  if (s.failure)
    std::rethrow_exception(s.failure);
  if (s.firstFatal)
    throw SAXParseException(*s.firstFatal);
  if (!wellFormed) {
    SAXParseException e(u"The document is not well-formed", s.locator, fManager);
    s.reportFatal(e);
    if (s.failure)
      std::rethrow_exception(s.failure);
    throw e;
  }
}

void installBackendHooks() {
  if (gHooksInstalled)
    return;
  gPreviousLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(entityLoader);
  gHooksInstalled = true;
}

void removeBackendHooks() {
  if (!gHooksInstalled)
    return;
  if (xmlGetExternalEntityLoader() == entityLoader)
    xmlSetExternalEntityLoader(gPreviousLoader);
  gPreviousLoader = nullptr;
  gHooksInstalled = false;
}

} // namespace tovra::detail
