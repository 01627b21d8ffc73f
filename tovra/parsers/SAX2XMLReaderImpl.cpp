/*
 * Puts the SAX2 reader interface in front of an XmlParseDriver, which holds the handlers, the
 * settings and the running parse. Setters write straight into the driver's fields and getters read
 * them back, so there is no second copy to keep in step; the dynamic flag is the one setting kept
 * here. Features and properties are matched by name and must be set before a parse starts. Each
 * parse overload ends in the driver's parse, after a system id has been turned into an input
 * source.
 */
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"

#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/framework/URLInputSource.hpp"
#include "tovra/internal/XmlParseDriver.hpp"
#include "tovra/internal/XmlText.hpp"
#include "tovra/util/XMLURL.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/util/XMLUni.hpp"

#include <memory>
#include <string>

namespace tovra {

using detail::XmlParseDriver;
using detail::xstrequals;


SAX2XMLReaderImpl::SAX2XMLReaderImpl(MemoryManager *const manager, XMLGrammarPool *const)
    : fMemoryManager(detail::managerOrDefault(manager)),
      fDriver(std::make_unique<XmlParseDriver>(fMemoryManager)) {
  fDriver->schema = true;
}

// Defined here, where XmlParseDriver is a complete type, because the unique_ptr member needs that
// to delete it.
SAX2XMLReaderImpl::~SAX2XMLReaderImpl() = default;

ContentHandler *SAX2XMLReaderImpl::getContentHandler() const { return fDriver->content; }
DTDHandler *SAX2XMLReaderImpl::getDTDHandler() const { return fDriver->dtd; }
EntityResolver *SAX2XMLReaderImpl::getEntityResolver() const { return fDriver->resolver; }
XMLEntityResolver *SAX2XMLReaderImpl::getXMLEntityResolver() const { return fDriver->xmlResolver; }
ErrorHandler *SAX2XMLReaderImpl::getErrorHandler() const { return fDriver->errors; }
LexicalHandler *SAX2XMLReaderImpl::getLexicalHandler() const { return fDriver->lexical; }
DeclHandler *SAX2XMLReaderImpl::getDeclarationHandler() const { return fDriver->decl; }

// Handlers are stored as plain pointers and must outlive their use by the driver. Unlike
// setFeature, these setters do not refuse a call made during a parse.
void SAX2XMLReaderImpl::setContentHandler(ContentHandler *const handler) {
  fDriver->content = handler;
}
void SAX2XMLReaderImpl::setDTDHandler(DTDHandler *const handler) { fDriver->dtd = handler; }
void SAX2XMLReaderImpl::setEntityResolver(EntityResolver *const resolver) {
  fDriver->resolver = resolver;
}
void SAX2XMLReaderImpl::setXMLEntityResolver(XMLEntityResolver *const resolver) {
  fDriver->xmlResolver = resolver;
}
void SAX2XMLReaderImpl::setErrorHandler(ErrorHandler *const handler) { fDriver->errors = handler; }
void SAX2XMLReaderImpl::setLexicalHandler(LexicalHandler *const handler) {
  fDriver->lexical = handler;
}
void SAX2XMLReaderImpl::setDeclarationHandler(DeclHandler *const handler) {
  fDriver->decl = handler;
}

void SAX2XMLReaderImpl::setFeature(const XMLCh *const name, const bool value) {
  // The driver reads its settings as a parse starts, so a call from inside a callback is refused
  // rather than left without effect on the current document. The check comes before the name is
  // looked at, so even an unknown name gets this exception during a parse.
  if (fDriver->isParsing()) {
    throw SAXNotSupportedException(u"features cannot be changed while a parse runs",
                                   fMemoryManager);
  }
  XmlParseDriver &d = *fDriver;
  const bool validating = d.validation != XmlParseDriver::Validation::Never;
  const bool dynamic = fDynamic;
  if (xstrequals(name, XMLUni::fgSAX2CoreNameSpaces)) {
    d.namespaces = value;
  } else if (xstrequals(name, XMLUni::fgSAX2CoreNameSpacePrefixes)) {
    d.namespacePrefixes = value;
  } else if (xstrequals(name, XMLUni::fgSAX2CoreValidation)) {
    // Validation and dynamic are two switches folded into one three-way value. Turning validation
    // on gives Auto if dynamic was set earlier and Always otherwise; turning it off leaves
    // fDynamic alone, so the choice returns when validation is switched on again.
    d.validation = !value    ? XmlParseDriver::Validation::Never
                   : dynamic ? XmlParseDriver::Validation::Auto
                             : XmlParseDriver::Validation::Always;
  } else if (xstrequals(name, XMLUni::fgTovraDynamic)) {
    fDynamic = value;
    // With validation off, the flag is only remembered and the driver stays at Never. The order of
    // the two calls therefore does not matter: dynamic then validation, or validation then
    // dynamic, both end at Auto.
    if (validating) {
      d.validation = value ? XmlParseDriver::Validation::Auto : XmlParseDriver::Validation::Always;
    }
  } else if (xstrequals(name, XMLUni::fgTovraSchema)) {
    d.schema = value;
  } else if (xstrequals(name, XMLUni::fgTovraLoadExternalDTD)) {
    d.loadExternalDTD = value;
  } else if (xstrequals(name, XMLUni::fgTovraLoadExternalEntities)) {
    d.loadExternalEntities = value;
  } else if (xstrequals(name, XMLUni::fgTovraContinueAfterFatalError)) {
    // The feature says "continue" while the field says "exit", so the value is inverted here and
    // again in getFeature. setExitOnFirstFatalError writes the same field without inversion.
    d.exitOnFirstFatal = !value;
  } else {
    throw SAXNotRecognizedException(u"unknown feature", fMemoryManager);
  }
}

bool SAX2XMLReaderImpl::getFeature(const XMLCh *const name) const {
  const XmlParseDriver &d = *fDriver;
  if (xstrequals(name, XMLUni::fgSAX2CoreNameSpaces)) {
    return d.namespaces;
  }
  if (xstrequals(name, XMLUni::fgSAX2CoreNameSpacePrefixes)) {
    return d.namespacePrefixes;
  }
  if (xstrequals(name, XMLUni::fgSAX2CoreValidation)) {
    // Auto counts as validating too; the dynamic feature tells it apart from Always.
    return d.validation != XmlParseDriver::Validation::Never;
  }
  if (xstrequals(name, XMLUni::fgTovraDynamic)) {
    return fDynamic;
  }
  if (xstrequals(name, XMLUni::fgTovraSchema)) {
    return d.schema;
  }
  if (xstrequals(name, XMLUni::fgTovraLoadExternalDTD)) {
    return d.loadExternalDTD;
  }
  if (xstrequals(name, XMLUni::fgTovraLoadExternalEntities)) {
    return d.loadExternalEntities;
  }
  if (xstrequals(name, XMLUni::fgTovraContinueAfterFatalError)) {
    return !d.exitOnFirstFatal;
  }
  throw SAXNotRecognizedException(u"unknown feature", fMemoryManager);
}

void SAX2XMLReaderImpl::setProperty(const XMLCh *const name, void *value) {
  if (fDriver->isParsing()) {
    throw SAXNotSupportedException(u"properties cannot be changed while a parse runs",
                                   fMemoryManager);
  }
  // The untyped value must point to a zero-terminated XMLCh string, since nothing here can check
  // its type.
  const auto *text = static_cast<const XMLCh *>(value);
  if (xstrequals(name, XMLUni::fgTovraSchemaExternalSchemaLocation)) {
    // The text is copied into the driver, so the caller may release its buffer afterwards. Null
    // clears the location.
    fDriver->schemaLocation = text != nullptr ? text : u"";
  } else if (xstrequals(name, XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation)) {
    fDriver->noNamespaceSchemaLocation = text != nullptr ? text : u"";
  } else {
    throw SAXNotRecognizedException(u"unknown property", fMemoryManager);
  }
}

void *SAX2XMLReaderImpl::getProperty(const XMLCh *const name) const {
  if (xstrequals(name, XMLUni::fgTovraSchemaExternalSchemaLocation)) {
    // An empty location is reported as null, so one set to u"" reads back like one never set.
    // Otherwise the result points into the driver's own string: it must not be written through or
    // freed, and it stays valid only until that property is set again or the reader is destroyed.
    return fDriver->schemaLocation.empty() ? nullptr
                                           : const_cast<XMLCh *>(fDriver->schemaLocation.c_str());
  }
  if (xstrequals(name, XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation)) {
    return fDriver->noNamespaceSchemaLocation.empty()
               ? nullptr
               : const_cast<XMLCh *>(fDriver->noNamespaceSchemaLocation.c_str());
  }
  throw SAXNotRecognizedException(u"unknown property", fMemoryManager);
}

void SAX2XMLReaderImpl::parse(const InputSource &source) { fDriver->parse(source); }

void SAX2XMLReaderImpl::parse(const XMLCh *const systemId) {
  // Owns the source for the length of the parse and releases it even when the parse throws.
  std::unique_ptr<InputSource> source;
  // Ids recognised as URLs are opened as such, with no base to resolve against; everything else is
  // taken as a local file path.
  if (XMLURL::isURLReference(systemId)) {
    source.reset(new (fMemoryManager) URLInputSource(nullptr, systemId, fMemoryManager));
  } else {
    source.reset(new (fMemoryManager) LocalFileInputSource(systemId, fMemoryManager));
  }
  fDriver->parse(*source);
}

void SAX2XMLReaderImpl::parse(const char *const systemId) {
  // The bytes are read as UTF-8, not in the local code page. A null id becomes an empty string and
  // goes on to the overload above.
  const std::u16string id = detail::fromUtf8(systemId);
  parse(id.c_str());
}

XMLSize_t SAX2XMLReaderImpl::getErrorCount() const { return fDriver->errorCount(); }
bool SAX2XMLReaderImpl::getExitOnFirstFatalError() const { return fDriver->exitOnFirstFatal; }
void SAX2XMLReaderImpl::setExitOnFirstFatalError(const bool newState) {
  fDriver->exitOnFirstFatal = newState;
}

} // namespace tovra
