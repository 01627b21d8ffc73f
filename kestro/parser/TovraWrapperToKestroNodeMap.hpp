// Which wrapper stands for which parser-library DOM node.
#pragma once

#include "kestro/foundation/KestroAllocator.hpp"

#include <unordered_map>

namespace tovra {
class DOMNode;
}

namespace kestro {

class KestroNode;

/// DOM node to wrapper, for one wrapped document. Neither side is owned. Lookups are
/// reads only, so a finished map may be read from several threads.
class TovraWrapperToKestroNodeMap {
public:
  explicit TovraWrapperToKestroNodeMap(MemoryManager &manager);
  TovraWrapperToKestroNodeMap(const TovraWrapperToKestroNodeMap &) = delete;
  TovraWrapperToKestroNodeMap &operator=(const TovraWrapperToKestroNodeMap &) = delete;
  ~TovraWrapperToKestroNodeMap();

  /// Records (or replaces) the wrapper of a DOM node.
  void addAssociation(const tovra::DOMNode *tovraNode, KestroNode *kestroNode);
  /// The wrapper of a DOM node, or null.
  KestroNode *getNode(const tovra::DOMNode *tovraNode) const;
  void clear();
  std::size_t size() const { return m_map.size(); }

private:
  using MapType =
      std::unordered_map<const tovra::DOMNode *, KestroNode *, std::hash<const tovra::DOMNode *>,
                         std::equal_to<const tovra::DOMNode *>,
                         KestroAllocator<std::pair<const tovra::DOMNode *const, KestroNode *>>>;
  MapType m_map;
};

} // namespace kestro
