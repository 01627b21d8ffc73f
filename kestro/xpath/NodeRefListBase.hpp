// The read-only view of a node-set.
#pragma once

#include <cstdint>

namespace kestro {

class KestroNode;

/// An ordered list of node pointers, read-only. Node-set values, context node lists
/// and function arguments are all consumed through this interface. A list never owns
/// its nodes: they belong to their documents, which must outlive the list.
class NodeRefListBase {
public:
  using size_type = std::uint32_t;

  /// What indexOf answers for a node that is not in the list.
  static constexpr size_type npos = 0xFFFFFFFFu;

  virtual ~NodeRefListBase();

  /// The node at `index`; the caller keeps index < getLength().
  virtual KestroNode *item(size_type index) const = 0;
  virtual size_type getLength() const = 0;
  /// The position of the first occurrence of `node`, or npos.
  virtual size_type indexOf(const KestroNode *node) const = 0;

protected:
  NodeRefListBase() = default;
  NodeRefListBase(const NodeRefListBase &) = default;
  NodeRefListBase &operator=(const NodeRefListBase &) = default;
};

} // namespace kestro
