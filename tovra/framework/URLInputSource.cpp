/*
 * Names an input by URL: the constructors build fURL, and makeStream leaves the opening to it. The
 * system id is then taken from fURL, so it and the opened resource agree.
 */
#include "tovra/framework/URLInputSource.hpp"

#include "tovra/internal/XmlText.hpp"

namespace tovra {

URLInputSource::URLInputSource(const XMLURL &urlId, MemoryManager *const manager)
    : InputSource(manager), fURL(urlId) {
  // This has to wait for the body: the base class is constructed before fURL, so its initialiser
  // could not use the URL's text.
  setSystemId(fURL.getURLText());
}

URLInputSource::URLInputSource(const XMLCh *const baseId, const XMLCh *const systemId,
                               MemoryManager *const manager)
    : InputSource(manager), fURL(baseId, systemId, manager) {
  setSystemId(fURL.getURLText());
}

URLInputSource::URLInputSource(const XMLCh *const baseId, const XMLCh *const systemId,
                               const XMLCh *const publicId, MemoryManager *const manager)
    : InputSource(nullptr, publicId, manager), fURL(baseId, systemId, manager) {
  setSystemId(fURL.getURLText());
}

URLInputSource::URLInputSource(const XMLCh *const baseId, const char *const systemId,
                               MemoryManager *const manager)
    : InputSource(manager), fURL(baseId, systemId, manager) {
  setSystemId(fURL.getURLText());
}

URLInputSource::~URLInputSource() = default;

BinInputStream *URLInputSource::makeStream() const { return fURL.makeNewStream(); }

} // namespace tovra
