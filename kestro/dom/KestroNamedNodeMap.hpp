// A set of nodes reachable by name, such as the attributes of an element.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

#include <cstdint>

namespace kestro {

class KestroNode;

/// Read-only nodes by position and by name; the order is the implementation's (for
/// attributes: the order the element stores them in).
class KestroNamedNodeMap {
public:
  using size_type = std::uint32_t;

  virtual ~KestroNamedNodeMap();

  /// Null when index is out of range.
  virtual KestroNode *item(size_type index) const = 0;
  /// The first node whose node name is name, or null.
  virtual KestroNode *getNamedItem(const KestroDOMString &name) const = 0;
  virtual size_type getLength() const = 0;
  /// The first node with that namespace URI and local name, or null.
  virtual KestroNode *getNamedItemNS(const KestroDOMString &namespaceURI,
                                     const KestroDOMString &localName) const = 0;

protected:
  KestroNamedNodeMap() = default;
  KestroNamedNodeMap(const KestroNamedNodeMap &) = default;
  KestroNamedNodeMap &operator=(const KestroNamedNodeMap &) = default;
};

} // namespace kestro
