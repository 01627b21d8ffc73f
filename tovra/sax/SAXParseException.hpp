// A problem in a document, with where it was found.
#pragma once

#include "tovra/sax/SAXException.hpp"

namespace tovra {

class Locator;

/// A well-formedness, namespace or validity problem (or a warning) at a position in
/// an entity. Identifiers may be null; line and column are 1-based, 0 when unknown.
class SAXParseException : public SAXException {
public:
  SAXParseException(const XMLCh *const message, const Locator &locator,
                    MemoryManager *const manager = nullptr);
  SAXParseException(const XMLCh *const message, const XMLCh *const publicId,
                    const XMLCh *const systemId, const XMLFileLoc lineNumber,
                    const XMLFileLoc columnNumber, MemoryManager *const manager = nullptr);
  SAXParseException(const SAXParseException &other);
  SAXParseException &operator=(const SAXParseException &other);
  ~SAXParseException() override;

  XMLFileLoc getColumnNumber() const { return fColumnNumber; }
  XMLFileLoc getLineNumber() const { return fLineNumber; }
  const XMLCh *getPublicId() const { return fPublicId; }
  const XMLCh *getSystemId() const { return fSystemId; }

private:
  void copyIds(const XMLCh *publicId, const XMLCh *systemId);
  void freeIds();

  XMLFileLoc fColumnNumber;
  XMLFileLoc fLineNumber;
  XMLCh *fPublicId = nullptr;
  XMLCh *fSystemId = nullptr;
};

} // namespace tovra
