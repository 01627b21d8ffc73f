// Builds a DOM document from the SAX2 events of one parse.
#pragma once

#include "tovra/dom/impl/DOMManagerAllocator.hpp"
#include "tovra/sax/DTDHandler.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/sax2/DeclHandler.hpp"
#include "tovra/sax2/LexicalHandler.hpp"

#include <string>

namespace tovra {
class DOMCDATASection;
class DOMDocument;
class DOMDocumentType;
class DOMNode;
} // namespace tovra

namespace tovra::impl {

/// The handler behind TovraDOMParser: every event of a parse becomes a node of
/// a new document, with the rules of the XML data model (no text outside the
/// document element, DTD comments and declarations kept out of the tree).
/// Declarations of the internal subset are written back as text for
/// DOMDocumentType::getInternalSubset; the entities and notations of both
/// subsets fill the document type's maps, the first declaration of a name
/// winning. Owns the document it is building until finish() hands it over.
class DOMTreeBuilder : public ContentHandler,
                       public LexicalHandler,
                       public DTDHandler,
                       public DeclHandler {
public:
  struct Options {
    bool namespaces = true;
    bool includeIgnorableWhitespace = true;
    bool createEntityReferenceNodes = false;
    bool createCommentNodes = true;
  };

  explicit DOMTreeBuilder(MemoryManager *manager);
  ~DOMTreeBuilder() override;
  DOMTreeBuilder(const DOMTreeBuilder &) = delete;
  DOMTreeBuilder &operator=(const DOMTreeBuilder &) = delete;

  /// Starts a new document (dropping any unfinished one).
  void begin(const Options &options, const XMLCh *documentURI);
  /// The finished document; the caller owns it from now on.
  DOMDocument *finish();
  /// Releases the document of a parse that failed.
  void abandon();

  // ContentHandler
  void characters(const XMLCh *const chars, const XMLSize_t length) override;
  void endDocument() override {}
  void endElement(const XMLCh *const uri, const XMLCh *const localname,
                  const XMLCh *const qname) override;
  void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) override;
  void processingInstruction(const XMLCh *const target, const XMLCh *const data) override;
  void setDocumentLocator(const Locator *const locator) override { fLocator = locator; }
  void startDocument() override;
  void startElement(const XMLCh *const uri, const XMLCh *const localname, const XMLCh *const qname,
                    const Attributes &attrs) override;
  void startPrefixMapping(const XMLCh *const, const XMLCh *const) override {}
  void endPrefixMapping(const XMLCh *const) override {}
  void skippedEntity(const XMLCh *const) override {}

  // LexicalHandler
  void comment(const XMLCh *const chars, const XMLSize_t length) override;
  void endCDATA() override;
  void endDTD() override;
  void endEntity(const XMLCh *const name) override;
  void startCDATA() override;
  void startDTD(const XMLCh *const name, const XMLCh *const publicId,
                const XMLCh *const systemId) override;
  void startEntity(const XMLCh *const name) override;

  // DTDHandler
  void notationDecl(const XMLCh *const name, const XMLCh *const publicId,
                    const XMLCh *const systemId) override;
  void unparsedEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                          const XMLCh *const systemId, const XMLCh *const notationName) override;
  void resetDocType() override {}

  // DeclHandler
  void elementDecl(const XMLCh *const name, const XMLCh *const model) override;
  void attributeDecl(const XMLCh *const eName, const XMLCh *const aName, const XMLCh *const type,
                     const XMLCh *const mode, const XMLCh *const value) override;
  void internalEntityDecl(const XMLCh *const name, const XMLCh *const value) override;
  void externalEntityDecl(const XMLCh *const name, const XMLCh *const publicId,
                          const XMLCh *const systemId) override;

private:
  using Text = std::basic_string<XMLCh, std::char_traits<XMLCh>, DOMManagerAllocator<XMLCh>>;

  void addText(const XMLCh *chars, XMLSize_t length, bool ignorable);
  bool inInternalSubset() const { return fInDTD && !fInExternalSubset; }
  void writeExternalId(const XMLCh *publicId, const XMLCh *systemId);
  void writeQuoted(const XMLCh *value, bool entityValue);
  void declareEntity(const XMLCh *name, const XMLCh *publicId, const XMLCh *systemId,
                     const XMLCh *notationName);

  MemoryManager *fManager;
  Options fOptions;
  const Locator *fLocator = nullptr;
  DOMDocument *fDocument = nullptr;
  DOMNode *fCurrent = nullptr;
  DOMDocumentType *fDoctype = nullptr;
  DOMCDATASection *fCData = nullptr;
  bool fInCDATA = false;
  bool fInDTD = false;
  bool fInExternalSubset = false;
  Text fSubset;
  /// The last external entity declared, and where its text starts in fSubset:
  /// an unparsed entity may be reported by both declaration handlers.
  Text fLastExternal;
  XMLSize_t fLastExternalAt = 0;
};

} // namespace tovra::impl
