/*
 * Adds a position to a SAX error: line, column and owned copies of the public and system ids.
 * Constructors and assignment fill the ids through copyIds(), while assignment and destruction
 * release them through freeIds(). Both use the manager held by the base class, which is
 * constructed before and destroyed after this part.
 */
#include "tovra/sax/SAXParseException.hpp"

#include "tovra/internal/XmlText.hpp"
#include "tovra/sax/Locator.hpp"

namespace tovra {

SAXParseException::SAXParseException(const XMLCh *const message, const Locator &locator,
                                     MemoryManager *const manager)
    : SAXException(message, manager), fColumnNumber(locator.getColumnNumber()),
      fLineNumber(locator.getLineNumber()) {
  // The position is read and copied now because the locator's answers change as the parse moves
  // on.
  copyIds(locator.getPublicId(), locator.getSystemId());
}

SAXParseException::SAXParseException(const XMLCh *const message, const XMLCh *const publicId,
                                     const XMLCh *const systemId, const XMLFileLoc lineNumber,
                                     const XMLFileLoc columnNumber, MemoryManager *const manager)
    : SAXException(message, manager), fColumnNumber(columnNumber), fLineNumber(lineNumber) {
  copyIds(publicId, systemId);
}

SAXParseException::SAXParseException(const SAXParseException &other)
    : SAXException(other), fColumnNumber(other.fColumnNumber), fLineNumber(other.fLineNumber) {
  copyIds(other.fPublicId, other.fSystemId);
}

SAXParseException &SAXParseException::operator=(const SAXParseException &other) {
  // Without this check, self-assignment would free the very ids that copyIds() reads next.
  if (this != &other) {
    SAXException::operator=(other);
    fColumnNumber = other.fColumnNumber;
    fLineNumber = other.fLineNumber;
    freeIds();
    copyIds(other.fPublicId, other.fSystemId);
  }
  return *this;
}

SAXParseException::~SAXParseException() { freeIds(); }

void SAXParseException::copyIds(const XMLCh *publicId, const XMLCh *systemId) {
  fPublicId = detail::xstrdup(publicId, fMemoryManager);
  try {
    fSystemId = detail::xstrdup(systemId, fMemoryManager);
  } catch (...) {
    // An object whose constructor throws gets no destructor call, so the first copy must be freed
    // here. Nulling it keeps the destructor from freeing it again after a failed assignment.
    detail::xstrfree(fPublicId, fMemoryManager);
    fPublicId = nullptr;
    throw;
  }
}

void SAXParseException::freeIds() {
  detail::xstrfree(fPublicId, fMemoryManager);
  detail::xstrfree(fSystemId, fMemoryManager);
  fPublicId = nullptr;
  fSystemId = nullptr;
}

} // namespace tovra
