/*
 * Runs SAX1 parses on the same driver as the SAX2 reader, by placing an adapter between the
 * driver's SAX2 events and the user's DocumentHandler. Settings and the other handlers go straight
 * into the driver, but the document handler is connected only when a parse begins. The system id
 * overloads build an input source and hand it to the InputSource overload, so that this connection
 * is made for them too. During each start tag the adapter also serves as the attribute list,
 * reading from the SAX2 attributes of that event.
 */
#include "tovra/parsers/SAXParser.hpp"

#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/framework/URLInputSource.hpp"
#include "tovra/framework/XMLValidator.hpp"
#include "tovra/internal/XmlParseDriver.hpp"
#include "tovra/internal/XmlText.hpp"
#include "tovra/util/XMLURL.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/DocumentHandler.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tovra/sax2/ContentHandler.hpp"

#include <memory>
#include <string>

namespace tovra {

namespace detail {

// The SAX1 view of the SAX2 events: elements and attributes by qualified name.
class Sax1Adapter : public ContentHandler, public AttributeList {
public:
  // Set by SAXParser::parse before the driver runs. The forwarding methods use it without a null
  // check, so the adapter must not be installed as content handler while this is null.
  DocumentHandler *handler = nullptr;

  void characters(const XMLCh *const chars, const XMLSize_t length) override {
    handler->characters(chars, length);
  }
  void endDocument() override { handler->endDocument(); }
  // SAX1 has no namespace arguments, so the URI and local name are dropped and the qualified name
  // alone is passed on.
  void endElement(const XMLCh *const, const XMLCh *const, const XMLCh *const qname) override {
    handler->endElement(qname);
  }
  void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) override {
    handler->ignorableWhitespace(chars, length);
  }
  void processingInstruction(const XMLCh *const target, const XMLCh *const data) override {
    handler->processingInstruction(target, data);
  }
  void setDocumentLocator(const Locator *const locator) override {
    handler->setDocumentLocator(locator);
  }
  void startDocument() override { handler->startDocument(); }
  void startElement(const XMLCh *const, const XMLCh *const, const XMLCh *const qname,
                    const Attributes &attrs) override {
    // The attributes are lent only for this callback, and the adapter passes itself as the list
    // that reads them. Once the handler returns, the pointer is cleared, so a list kept for later
    // reports length 0 and null values instead of reading attributes that may be gone.
    fAttrs = &attrs;
    handler->startElement(qname, *this);
    fAttrs = nullptr;
  }
  // These events have no SAX1 counterpart. They are overridden with empty bodies so that the
  // driver can send them without effect.
  void startPrefixMapping(const XMLCh *const, const XMLCh *const) override {}
  void endPrefixMapping(const XMLCh *const) override {}
  void skippedEntity(const XMLCh *const) override {}

  XMLSize_t getLength() const override { return fAttrs != nullptr ? fAttrs->getLength() : 0; }
  const XMLCh *getName(XMLSize_t index) const override {
    // The SAX1 name is the qualified one, prefix included.
    return fAttrs != nullptr ? fAttrs->getQName(index) : nullptr;
  }
  const XMLCh *getType(XMLSize_t index) const override {
    return fAttrs != nullptr ? fAttrs->getType(index) : nullptr;
  }
  const XMLCh *getValue(XMLSize_t index) const override {
    return fAttrs != nullptr ? fAttrs->getValue(index) : nullptr;
  }
  const XMLCh *getType(const XMLCh *name) const override {
    return fAttrs != nullptr ? fAttrs->getType(name) : nullptr;
  }
  const XMLCh *getValue(const XMLCh *name) const override {
    return fAttrs != nullptr ? fAttrs->getValue(name) : nullptr;
  }
  const XMLCh *getValue(const char *name) const override {
    // The name is taken as UTF-8, and the converted copy only has to last for the lookup. Null
    // becomes an empty name.
    const std::u16string n = fromUtf8(name);
    return getValue(n.c_str());
  }

private:
  // Borrowed, and null outside startElement; the list methods test it for that reason.
  const Attributes *fAttrs = nullptr;
};

} // namespace detail

using detail::XmlParseDriver;

SAXParser::SAXParser(XMLValidator *const valToAdopt, MemoryManager *const manager,
                     XMLGrammarPool *const)
    : fMemoryManager(detail::managerOrDefault(manager)), fValidator(valToAdopt),
      fDriver(std::make_unique<XmlParseDriver>(fMemoryManager)),
      fAdapter(std::make_unique<detail::Sax1Adapter>()) {
  // SAX1 reports namespace declarations as ordinary attributes.
  fDriver->namespacePrefixes = true;
  // The driver starts with schema support on, so SAX1 users have to ask for it through
  // setDoSchema.
  fDriver->schema = false;
}

// Defined here because both the driver and the adapter must be complete types when their owners
// delete them.
SAXParser::~SAXParser() = default;

EntityResolver *SAXParser::getEntityResolver() const { return fDriver->resolver; }
XMLEntityResolver *SAXParser::getXMLEntityResolver() const { return fDriver->xmlResolver; }
ErrorHandler *SAXParser::getErrorHandler() const { return fDriver->errors; }
DTDHandler *SAXParser::getDTDHandler() const { return fDriver->dtd; }
bool SAXParser::getDoNamespaces() const { return fDriver->namespaces; }
bool SAXParser::getDoSchema() const { return fDriver->schema; }
bool SAXParser::getExitOnFirstFatalError() const { return fDriver->exitOnFirstFatal; }
const XMLCh *SAXParser::getExternalSchemaLocation() const {
  // An empty location reads as null. Otherwise the pointer leads into the driver's string and
  // lasts until the location is set again or the parser is destroyed.
  return fDriver->schemaLocation.empty() ? nullptr : fDriver->schemaLocation.c_str();
}
const XMLCh *SAXParser::getExternalNoNamespaceSchemaLocation() const {
  return fDriver->noNamespaceSchemaLocation.empty() ? nullptr
                                                    : fDriver->noNamespaceSchemaLocation.c_str();
}
XMLSize_t SAXParser::getErrorCount() const { return fDriver->errorCount(); }
bool SAXParser::getLoadExternalEntities() const { return fDriver->loadExternalEntities; }
void SAXParser::setLoadExternalEntities(const bool newState) {
  // Settings are read as a parse starts, so a change made from a callback waits for the next
  // parse.
  fDriver->loadExternalEntities = newState;
}

void SAXParser::setEntityResolver(EntityResolver *const resolver) { fDriver->resolver = resolver; }
void SAXParser::setXMLEntityResolver(XMLEntityResolver *const resolver) {
  fDriver->xmlResolver = resolver;
}
void SAXParser::setErrorHandler(ErrorHandler *const handler) { fDriver->errors = handler; }
void SAXParser::setDTDHandler(DTDHandler *const handler) { fDriver->dtd = handler; }
void SAXParser::setDoNamespaces(const bool newState) { fDriver->namespaces = newState; }
void SAXParser::setValidationScheme(const ValSchemes newScheme) {
  // The public scheme is kept as given, then translated for the driver straight away, so the two
  // stay in step.
  fValScheme = newScheme;
  applyValidation();
}
void SAXParser::setDoSchema(const bool newState) { fDriver->schema = newState; }
void SAXParser::setExitOnFirstFatalError(const bool newState) {
  fDriver->exitOnFirstFatal = newState;
}
void SAXParser::setExternalSchemaLocation(const XMLCh *const schemaLocation) {
  // The text is copied, and null clears the location.
  fDriver->schemaLocation = schemaLocation != nullptr ? schemaLocation : u"";
}
void SAXParser::setExternalNoNamespaceSchemaLocation(const XMLCh *const location) {
  fDriver->noNamespaceSchemaLocation = location != nullptr ? location : u"";
}

void SAXParser::applyValidation() {
  // Maps the public enum onto the driver's own. A value outside these three would leave the
  // driver's validation as it was.
  switch (fValScheme) {
  case Val_Never:
    fDriver->validation = XmlParseDriver::Validation::Never;
    break;
  case Val_Always:
    fDriver->validation = XmlParseDriver::Validation::Always;
    break;
  case Val_Auto:
    fDriver->validation = XmlParseDriver::Validation::Auto;
    break;
  }
}

void SAXParser::parse(const InputSource &source) {
  // Done anew for each parse, so the document handler in place at this moment is the one that gets
  // the events.
  fAdapter->handler = fDocHandler;
  // Without a document handler the driver gets no content handler at all, which keeps the adapter
  // from forwarding to null. A parse can still run for its errors alone.
  fDriver->content = fDocHandler != nullptr ? fAdapter.get() : nullptr;
  // The handler is reset before the driver can send startDocument. A nested call made from a
  // callback skips the reset, since it would wipe the state of the document still being parsed.
  if (fDocHandler != nullptr && !fDriver->isParsing()) {
    fDocHandler->resetDocument();
  }
  fDriver->parse(source);
}

void SAXParser::parse(const XMLCh *const systemId) {
  std::unique_ptr<InputSource> source;
  if (XMLURL::isURLReference(systemId)) {
    source.reset(new (fMemoryManager) URLInputSource(nullptr, systemId, fMemoryManager));
  } else {
    source.reset(new (fMemoryManager) LocalFileInputSource(systemId, fMemoryManager));
  }
  // Goes through the overload above rather than straight to the driver; otherwise the adapter
  // would not be connected and the handler would not be reset. The source is released when this
  // returns or throws.
  parse(*source);
}

void SAXParser::parse(const char *const systemId) {
  // The id is read as UTF-8, and null is passed on as an empty id.
  const std::u16string id = detail::fromUtf8(systemId);
  parse(id.c_str());
}

} // namespace tovra
