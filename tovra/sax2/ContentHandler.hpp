// SAX2 document content events.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

class Attributes;
class Locator;

/// Receives the content of a document, synchronously and in document order.
/// Namespace-less names come with an empty (not null) URI; with the namespaces
/// feature off, URI and local name are both empty and only the qualified name is
/// given. White space is reported as ignorable only while validating against a DTD
/// that declares the element with element content. Character arrays are not
/// terminated and are valid only during the call; a run of text may arrive in
/// several calls. Processing instructions inside the DTD are not reported (they are
/// not document content); comments are reported to the lexical handler.
class ContentHandler {
public:
  virtual ~ContentHandler() = default;

  virtual void characters(const XMLCh *const chars, const XMLSize_t length) = 0;
  virtual void endDocument() = 0;
  virtual void endElement(const XMLCh *const uri, const XMLCh *const localname,
                          const XMLCh *const qname) = 0;
  virtual void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) = 0;
  /// `data` is empty (not null) when the instruction has none.
  virtual void processingInstruction(const XMLCh *const target, const XMLCh *const data) = 0;
  virtual void setDocumentLocator(const Locator *const locator) = 0;
  virtual void startDocument() = 0;
  virtual void startElement(const XMLCh *const uri, const XMLCh *const localname,
                            const XMLCh *const qname, const Attributes &attrs) = 0;
  /// The default namespace has the empty prefix.
  virtual void startPrefixMapping(const XMLCh *const prefix, const XMLCh *const uri) = 0;
  virtual void endPrefixMapping(const XMLCh *const prefix) = 0;
  virtual void skippedEntity(const XMLCh *const name) = 0;

protected:
  ContentHandler() = default;
  ContentHandler(const ContentHandler &) = default;
  ContentHandler &operator=(const ContentHandler &) = default;
};

} // namespace tovra
