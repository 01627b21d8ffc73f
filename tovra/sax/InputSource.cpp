/*
 * Keeps an input's encoding and identifiers as private copies, allocated from and freed to one
 * memory manager. Constructors copy the ids they are given, setters replace a copy, and the
 * destructor frees all three. The encoding starts as null and changes only through setEncoding().
 */
#include "tovra/sax/InputSource.hpp"

#include "tovra/internal/XmlText.hpp"

namespace tovra {

using detail::xstrdup;
using detail::xstrfree;

InputSource::InputSource(MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {}

InputSource::InputSource(const XMLCh *const systemId, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  fSystemId = xstrdup(systemId, fMemoryManager);
}

InputSource::InputSource(const XMLCh *const systemId, const XMLCh *const publicId,
                         MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  fSystemId = xstrdup(systemId, fMemoryManager);
  fPublicId = xstrdup(publicId, fMemoryManager);
}

InputSource::InputSource(const char *const systemId, MemoryManager *const manager)
    : fMemoryManager(detail::managerOrDefault(manager)) {
  fSystemId = detail::xstrdupUtf8(systemId, fMemoryManager);
}

InputSource::~InputSource() {
  xstrfree(fEncoding, fMemoryManager);
  xstrfree(fPublicId, fMemoryManager);
  xstrfree(fSystemId, fMemoryManager);
}

XMLCh *InputSource::copy(const XMLCh *s) const { return xstrdup(s, fMemoryManager); }

void InputSource::setEncoding(const XMLCh *const encodingStr) {
  // Copying before freeing keeps the old value if the copy throws, and lets a caller pass in the
  // pointer it got from getEncoding(). The other setters keep the same order for the same reasons.
  XMLCh *n = copy(encodingStr);
  xstrfree(fEncoding, fMemoryManager);
  fEncoding = n;
}

void InputSource::setPublicId(const XMLCh *const publicId) {
  XMLCh *n = copy(publicId);
  xstrfree(fPublicId, fMemoryManager);
  fPublicId = n;
}

void InputSource::setSystemId(const XMLCh *const systemId) {
  XMLCh *n = copy(systemId);
  xstrfree(fSystemId, fMemoryManager);
  fSystemId = n;
}

} // namespace tovra
