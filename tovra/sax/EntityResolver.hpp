// Host hook that supplies the bytes of external entities and DTDs.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra {

class InputSource;

/// Asked before the parser opens any external entity, the external DTD subset or an
/// external parameter entity. `systemId` is absolute (resolved against the referring
/// entity). Returning null lets the parser open the entity itself (local files only);
/// a returned source is adopted by the parser and deleted after use.
class EntityResolver {
public:
  virtual ~EntityResolver() = default;

  virtual InputSource *resolveEntity(const XMLCh *const publicId, const XMLCh *const systemId) = 0;

protected:
  EntityResolver() = default;
  EntityResolver(const EntityResolver &) = default;
  EntityResolver &operator=(const EntityResolver &) = default;
};

} // namespace tovra
