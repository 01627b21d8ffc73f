#include "kestro/parser/TovraWrapperToKestroNodeMap.hpp"

namespace kestro {

TovraWrapperToKestroNodeMap::TovraWrapperToKestroNodeMap(MemoryManager &manager)
    : m_map(0, std::hash<const tovra::DOMNode *>(), std::equal_to<const tovra::DOMNode *>(),
            KestroAllocator<std::pair<const tovra::DOMNode *const, KestroNode *>>(manager)) {}

TovraWrapperToKestroNodeMap::~TovraWrapperToKestroNodeMap() = default;

void TovraWrapperToKestroNodeMap::addAssociation(const tovra::DOMNode *tovraNode,
                                                 KestroNode *kestroNode) {
  m_map[tovraNode] = kestroNode;
}

KestroNode *TovraWrapperToKestroNodeMap::getNode(const tovra::DOMNode *tovraNode) const {
  const auto found = m_map.find(tovraNode);
  return found == m_map.end() ? nullptr : found->second;
}

void TovraWrapperToKestroNodeMap::clear() { m_map.clear(); }

} // namespace kestro
