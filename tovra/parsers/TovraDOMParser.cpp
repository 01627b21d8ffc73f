/*
 * Drives a SAX2 reader whose events feed a DOM tree builder, so that a successful parse() leaves
 * one document owned by the parser. Setters only store their values; configure() hands them to the
 * reader at the start of each parse. The parse() overloads share run(), which releases the old
 * document, configures the reader, starts the builder, parses, and takes the finished tree only if
 * nothing was thrown.
 */
#include "tovra/parsers/TovraDOMParser.hpp"

#include "tovra/dom/DOMDocument.hpp"
#include "tovra/framework/XMLValidator.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/sax/InputSource.hpp"
#include "tovra/util/XMLUni.hpp"

namespace tovra {

// Defined here because delete needs the complete type, and the header only forward-declares the
// class.
void TovraDOMParser::ReaderDeleter::operator()(SAX2XMLReaderImpl *reader) const { delete reader; }
void TovraDOMParser::ValidatorDeleter::operator()(XMLValidator *validator) const {
  delete validator;
}

// fMemoryManager is declared first in the class, so the fallback for a null manager is settled
// before the builder and the strings take it.
TovraDOMParser::TovraDOMParser(XMLValidator *const valToAdopt, MemoryManager *const manager,
                               XMLGrammarPool *const gramPool)
    : fMemoryManager(manager != nullptr ? manager : XMLPlatformUtils::fgMemoryManager),
      fValidator(valToAdopt), fBuilder(fMemoryManager),
      fSchemaLocation(impl::DOMManagerAllocator<XMLCh>(fMemoryManager)),
      fNoNamespaceSchemaLocation(impl::DOMManagerAllocator<XMLCh>(fMemoryManager)) {
  fOptions.namespaces = false;
  fReader.reset(new (fMemoryManager) SAX2XMLReaderImpl(fMemoryManager, gramPool));
}

TovraDOMParser::~TovraDOMParser() { resetDocument(); }

DOMDocument *TovraDOMParser::adoptDocument() {
  DOMDocument *doc = fDocument;
  // Keeps the next parse or the destructor from releasing a tree the caller now owns.
  fDocument = nullptr;
  return doc;
}

void TovraDOMParser::resetDocument() {
  if (fDocument != nullptr) {
    fDocument->release();
  }
  fDocument = nullptr;
}

// An empty stored location is reported as null, which is also what configure() then passes on. The
// pointer refers to the parser's own string, so a later set can invalidate it.
const XMLCh *TovraDOMParser::getExternalSchemaLocation() const {
  return fSchemaLocation.empty() ? nullptr : fSchemaLocation.c_str();
}

void TovraDOMParser::setExternalSchemaLocation(const XMLCh *const locations) {
  fSchemaLocation.assign(locations == nullptr ? u"" : locations);
}

const XMLCh *TovraDOMParser::getExternalNoNamespaceSchemaLocation() const {
  return fNoNamespaceSchemaLocation.empty() ? nullptr : fNoNamespaceSchemaLocation.c_str();
}

void TovraDOMParser::setExternalNoNamespaceSchemaLocation(const XMLCh *const location) {
  fNoNamespaceSchemaLocation.assign(location == nullptr ? u"" : location);
}

XMLSize_t TovraDOMParser::getErrorCount() const { return fReader->getErrorCount(); }

void TovraDOMParser::configure() {
  SAX2XMLReaderImpl &r = *fReader;
  r.setFeature(XMLUni::fgSAX2CoreNameSpaces, fOptions.namespaces);
  // Namespace declarations are attributes of the DOM.
  r.setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);
  // Two flags carry the three schemes: Val_Never gives false and false, Val_Always true and false,
  // Val_Auto true and true.
  r.setFeature(XMLUni::fgSAX2CoreValidation, fValidation != Val_Never);
  r.setFeature(XMLUni::fgTovraDynamic, fValidation == Val_Auto);
  r.setFeature(XMLUni::fgTovraSchema, fDoSchema);
  r.setFeature(XMLUni::fgTovraLoadExternalDTD, fLoadExternalDTD);
  r.setFeature(XMLUni::fgTovraLoadExternalEntities, fLoadExternalEntities);
  r.setExitOnFirstFatalError(fExitOnFirstFatalError);
  r.setProperty(XMLUni::fgTovraSchemaExternalSchemaLocation,
                const_cast<XMLCh *>(getExternalSchemaLocation()));
  r.setProperty(XMLUni::fgTovraSchemaExternalNoNameSpaceSchemaLocation,
                const_cast<XMLCh *>(getExternalNoNamespaceSchemaLocation()));
  r.setErrorHandler(fErrorHandler);
  r.setEntityResolver(fEntityResolver);
  r.setXMLEntityResolver(fXMLEntityResolver);
  r.setContentHandler(&fBuilder);
  r.setLexicalHandler(&fBuilder);
  r.setDTDHandler(&fBuilder);
  r.setDeclarationHandler(&fBuilder);
}

template <class Parse> void TovraDOMParser::run(const XMLCh *documentURI, Parse &&parse) {
  // Pointers from an earlier getDocument() are dead from here on, even if this parse fails.
  resetDocument();
  configure();
  fBuilder.begin(fOptions, documentURI);
  try {
    parse(*fReader);
  } catch (...) {
    // Also reached when a host handler throws; fDocument is still null from resetDocument(), so no
    // document is left.
    fBuilder.abandon();
    throw;
  }
  fDocument = fBuilder.finish();
}

void TovraDOMParser::parse(const InputSource &source) {
  run(source.getSystemId(), [&](SAX2XMLReaderImpl &r) { r.parse(source); });
}

void TovraDOMParser::parse(const XMLCh *const systemId) {
  run(systemId, [&](SAX2XMLReaderImpl &r) { r.parse(systemId); });
}

void TovraDOMParser::parse(const char *const systemId) {
  // run() takes only XMLCh text, so the builder starts with a null document URI here.
  run(nullptr, [&](SAX2XMLReaderImpl &r) { r.parse(systemId); });
}

} // namespace tovra
