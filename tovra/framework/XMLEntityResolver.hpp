// Host hook that supplies external resources, told more than an EntityResolver.
#pragma once

namespace tovra {

class InputSource;
class XMLResourceIdentifier;

/// Used only when no EntityResolver is set. Returning null lets the parser open the
/// resource itself (local files only); a returned source is adopted.
class XMLEntityResolver {
public:
  virtual ~XMLEntityResolver() = default;

  virtual InputSource *resolveEntity(XMLResourceIdentifier *resourceIdentifier) = 0;

protected:
  XMLEntityResolver() = default;
  XMLEntityResolver(const XMLEntityResolver &) = default;
  XMLEntityResolver &operator=(const XMLEntityResolver &) = default;
};

} // namespace tovra
