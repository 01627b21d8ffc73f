/*
 * Turns an input's system id into the URI a parsed source reports, trying it as an absolute URL
 * first and as a file path second.
 */
#include "kestro/api/KestroParsedSource.hpp"

#include "tovra/sax/InputSource.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"

#include <memory>

namespace kestro {

KestroParsedSource::~KestroParsedSource() = default;

KestroDOMString &KestroParsedSource::makeURI(const tovra::InputSource &input, KestroDOMString &uri) {
  uri.clear();
  const tovra::XMLCh *systemId = input.getSystemId();
  if (systemId == nullptr || *systemId == 0) {
    return uri;
  }
  try {
    tovra::XMLURL url(&uri.getMemoryManager());
    if (tovra::XMLURL::parse(systemId, url) && !url.isRelative()) {
      uri.assign(url.getURLText());
      return uri;
    }
    MemoryManager &manager = uri.getMemoryManager();
    const auto release = [&manager](tovra::XMLCh *p) { manager.deallocate(p); };
    // The path was allocated from the string's manager, so the deleter returns it there, even when
    // building fileURL throws.
    const std::unique_ptr<tovra::XMLCh, decltype(release)> fullPath(
        tovra::XMLPlatformUtils::getFullPath(systemId, &manager), release);
    const tovra::XMLURL fileURL(fullPath.get(), &manager);
    uri.assign(fileURL.getURLText());
  } catch (const tovra::XMLException &) {
    // Reached when a URL or path step throws; the raw id then stands in for the URL.
    uri.assign(systemId);
  }
  return uri;
}

} // namespace kestro
