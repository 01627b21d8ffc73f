// Input named by a URL.
#pragma once

#include "tovra/sax/InputSource.hpp"
#include "tovra/util/XMLURL.hpp"

namespace tovra {

/// Reads the resource a URL names. Only file: URLs are opened; any other scheme
/// fails with a NetAccessorException when the stream is made.
class URLInputSource : public InputSource {
public:
  URLInputSource(const XMLURL &urlId, MemoryManager *const manager = nullptr);
  URLInputSource(const XMLCh *const baseId, const XMLCh *const systemId,
                 MemoryManager *const manager = nullptr);
  URLInputSource(const XMLCh *const baseId, const XMLCh *const systemId,
                 const XMLCh *const publicId, MemoryManager *const manager = nullptr);
  URLInputSource(const XMLCh *const baseId, const char *const systemId,
                 MemoryManager *const manager = nullptr);
  ~URLInputSource() override;

  BinInputStream *makeStream() const override;
  const XMLURL &urlSrc() const { return fURL; }

private:
  XMLURL fURL;
};

} // namespace tovra
