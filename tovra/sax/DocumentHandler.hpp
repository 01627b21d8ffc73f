// SAX1 document events.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

class AttributeList;
class Locator;

/// Receives the content of a document from the SAX1 parser, in document order.
/// Character arrays are not terminated and are valid only during the call.
class DocumentHandler {
public:
  virtual ~DocumentHandler() = default;

  virtual void characters(const XMLCh *const chars, const XMLSize_t length) = 0;
  virtual void endDocument() = 0;
  virtual void endElement(const XMLCh *const name) = 0;
  virtual void ignorableWhitespace(const XMLCh *const chars, const XMLSize_t length) = 0;
  virtual void processingInstruction(const XMLCh *const target, const XMLCh *const data) = 0;
  virtual void resetDocument() = 0;
  virtual void setDocumentLocator(const Locator *const locator) = 0;
  virtual void startDocument() = 0;
  virtual void startElement(const XMLCh *const name, AttributeList &attrs) = 0;

protected:
  DocumentHandler() = default;
  DocumentHandler(const DocumentHandler &) = default;
  DocumentHandler &operator=(const DocumentHandler &) = default;
};

} // namespace tovra
