/*
 * Holds a node list lent by an execution context: the constructor and set() take it from a guard,
 * and release() hands it back. While no list is held, the accessors present an empty set.
 */
#include "kestro/xpath/XNodeSet.hpp"

#include "kestro/xpath/MutableNodeRefList.hpp"

namespace kestro {

namespace {

/// What a released set presents.
class EmptyNodeList : public NodeRefListBase {
public:
  KestroNode *item(size_type) const override { return nullptr; }
  size_type getLength() const override { return 0; }
  size_type indexOf(const KestroNode *) const override { return npos; }
};

const EmptyNodeList s_emptyList;

} // namespace

XNodeSet::XNodeSet(XPathExecutionContext::GetCachedNodeList &value, MemoryManager &manager)
    : XNodeSetBase(manager), m_context(value.getExecutionContext()), m_list(value.release()) {}

XNodeSet::~XNodeSet() { release(); }

const NodeRefListBase &XNodeSet::nodeset() const {
  if (m_list == nullptr) {
    return s_emptyList;
  }
  return *m_list;
}

KestroNode *XNodeSet::item(NodeRefListBase::size_type index) const {
  return m_list == nullptr ? nullptr : m_list->item(index);
}

NodeRefListBase::size_type XNodeSet::getLength() const {
  return m_list == nullptr ? 0 : m_list->getLength();
}

void XNodeSet::release() {
  MutableNodeRefList *const list = m_list;
  // Dropped first, so a repeated release(), such as the destructor's, returns nothing twice.
  m_list = nullptr;
  if (list != nullptr && m_context != nullptr) {
    m_context->returnMutableNodeRefList(list);
  }
  clearCachedValues();
}

void XNodeSet::set(XPathExecutionContext::GetCachedNodeList &value) {
  // Must precede the new context, since the old list belongs to the old one.
  release();
  m_context = value.getExecutionContext();
  m_list = value.release();
}

} // namespace kestro
