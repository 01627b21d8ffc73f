/*
 * Stores the message of a SAX error as an owned copy. The constructors allocate it from the
 * exception's manager, with an empty string in place of null, and the destructor returns it there.
 * That is why getMessage() can hand out fMsg unchecked.
 */
#include "tovra/sax/SAXException.hpp"

#include "tovra/internal/XmlText.hpp"

namespace tovra {

namespace {
const XMLCh kEmpty[] = {0};
}

SAXException::SAXException(MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)),
      fMsg(detail::xstrdup(kEmpty, fMemoryManager)) {}

SAXException::SAXException(const XMLCh *const msg, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)),
      fMsg(detail::xstrdup(msg != nullptr ? msg : kEmpty, fMemoryManager)) {}

SAXException::SAXException(const char *const msg, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)),
      fMsg(detail::xstrdupUtf8(msg != nullptr ? msg : "", fMemoryManager)) {}

// The copy shares the source's manager, which must therefore outlive both.
SAXException::SAXException(const SAXException &other)
    : XMemory(other), fMemoryManager(other.fMemoryManager),
      fMsg(detail::xstrdup(other.fMsg, fMemoryManager)) {}

SAXException &SAXException::operator=(const SAXException &other) {
  if (this != &other) {
    // The target keeps its own manager; copying first leaves the old message in place if
    // allocation throws.
    XMLCh *n = detail::xstrdup(other.fMsg, fMemoryManager);
    detail::xstrfree(fMsg, fMemoryManager);
    fMsg = n;
  }
  return *this;
}

SAXException::~SAXException() { detail::xstrfree(fMsg, fMemoryManager); }

const XMLCh *SAXException::getMessage() const { return fMsg; }

} // namespace tovra
