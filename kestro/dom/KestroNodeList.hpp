// An ordered list of nodes.
#pragma once

#include <cstdint>

namespace kestro {

class KestroNode;

/// A read-only, ordered list of nodes owned by whatever handed it out.
class KestroNodeList {
public:
  using size_type = std::uint32_t;

  virtual ~KestroNodeList();

  /// Null when index is out of range.
  virtual KestroNode *item(size_type index) const = 0;
  virtual size_type getLength() const = 0;

protected:
  KestroNodeList() = default;
  KestroNodeList(const KestroNodeList &) = default;
  KestroNodeList &operator=(const KestroNodeList &) = default;
};

} // namespace kestro
