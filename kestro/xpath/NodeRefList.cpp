/*
 * Keeps node pointers in a vector. Copies between two lists of this class take the vector as it
 * stands, while copies from another kind of list go item by item through copyNonNull. That path
 * asks makeRoomFor for space first, and ensureAllocation puts a floor under what is reserved.
 */
#include "kestro/xpath/NodeRefList.hpp"

#include <algorithm>

namespace kestro {

namespace {
constexpr NodeRefList::NodeListVectorType::size_type s_minimumAllocation = 100;
} // namespace

NodeRefList::NodeRefList(MemoryManager &manager) : m_nodeList(manager) {}

NodeRefList::NodeRefList(const NodeRefList &source)
    : NodeRefListBase(source), m_nodeList(source.m_nodeList, source.getMemoryManager()) {}

NodeRefList::NodeRefList(const NodeRefList &source, MemoryManager &manager)
    : NodeRefListBase(source), m_nodeList(source.m_nodeList, manager) {}

NodeRefList::NodeRefList(const NodeRefListBase &source, MemoryManager &manager)
    : NodeRefListBase(source), m_nodeList(manager) {
  copyNonNull(source);
}

NodeRefList::~NodeRefList() = default;

NodeRefList &NodeRefList::operator=(const NodeRefList &other) {
  if (this != &other) {
    m_nodeList = other.m_nodeList;
  }
  return *this;
}

NodeRefList &NodeRefList::operator=(const NodeRefListBase &other) {
  if (this != &other) {
    m_nodeList.clear();
    copyNonNull(other);
  }
  return *this;
}

NodeRefList::size_type NodeRefList::indexOf(const KestroNode *node) const {
  // Compares pointers, not node contents, front to back.
  const auto found = std::find(m_nodeList.begin(), m_nodeList.end(), node);
  return found == m_nodeList.end() ? npos : static_cast<size_type>(found - m_nodeList.begin());
}

void NodeRefList::ensureAllocation(NodeListVectorType::size_type count) {
  m_nodeList.reserve(std::max(count, s_minimumAllocation));
}

// With 100 of 100 slots used and extra = 1, needed is 101 and max(101, 200) reserves 200. An
// unallocated list asked for 5 reserves 100; asked for 0 it allocates nothing.
void NodeRefList::makeRoomFor(NodeListVectorType::size_type extra) {
  const auto needed = m_nodeList.size() + extra;
  if (needed <= m_nodeList.capacity()) {
    return;
  }
  // Geometric growth: lists filled by many small appends must not reallocate on each.
  ensureAllocation(std::max(needed, m_nodeList.capacity() * 2));
}

void NodeRefList::copyNonNull(const NodeRefListBase &source) {
  const size_type length = source.getLength();
  // Reserves for the full length, so skipped nulls leave spare room.
  makeRoomFor(length);
  for (size_type i = 0; i < length; ++i) {
    if (KestroNode *node = source.item(i)) {
      m_nodeList.push_back(node);
    }
  }
}

} // namespace kestro
