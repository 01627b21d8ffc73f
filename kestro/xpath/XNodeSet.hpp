// The node-set value over a node list borrowed from the execution context.
#pragma once

#include "kestro/xpath/XNodeSetBase.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

class MutableNodeRefList;

/// A node-set whose nodes are held in a list borrowed from the execution context:
/// the value takes the list over from the guard that borrowed it and gives it back
/// to that context when it is released or destroyed. The context must outlive the
/// value.
class XNodeSet : public XNodeSetBase {
public:
  XNodeSet(XPathExecutionContext::GetCachedNodeList &value, MemoryManager &manager);
  XNodeSet(const XNodeSet &) = delete;
  XNodeSet &operator=(const XNodeSet &) = delete;
  ~XNodeSet() override;

  const NodeRefListBase &nodeset() const override;
  KestroNode *item(NodeRefListBase::size_type index) const override;
  NodeRefListBase::size_type getLength() const override;

  /// Gives the list back to its context and forgets the string and number forms;
  /// the set is empty afterwards.
  void release();
  /// Gives a recycled value a new list, taken over from `value`.
  void set(XPathExecutionContext::GetCachedNodeList &value);

private:
  XPathExecutionContext *m_context;
  MutableNodeRefList *m_list;
};

} // namespace kestro
