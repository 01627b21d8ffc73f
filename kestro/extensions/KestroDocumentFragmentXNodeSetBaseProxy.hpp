// A value whose result tree fragment is presented as a node-set of one node.
#pragma once

#include "kestro/xpath/KestroDocumentFragmentNodeRefListBaseProxy.hpp"
#include "kestro/xpath/XNodeSetBase.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

/// The node-set that `nodeset()`/`node-set()` make of a result tree fragment (or of
/// a string, seen as a fragment with one text node): the one node is the wrapped
/// value's fragment. It keeps the wrapped value alive through its reference.
///
/// It is no factory's value: create() builds it in storage from the given manager,
/// and it destroys itself there when its last reference goes. Over a string, the
/// function that makes it has the value factory hold a reference until its reset,
/// since paths over the set keep the string's fragment nodes after the set is
/// dropped. Like every value it must not outlive the factory of the value it wraps.
class KestroDocumentFragmentXNodeSetBaseProxy : public XNodeSetBase {
public:
  static KestroDocumentFragmentXNodeSetBaseProxy *create(MemoryManager &manager,
                                                         const XObjectPtr &value);

  KestroDocumentFragmentXNodeSetBaseProxy(MemoryManager &manager, const XObjectPtr &value);
  ~KestroDocumentFragmentXNodeSetBaseProxy() override;

  KestroDocumentFragmentXNodeSetBaseProxy(const KestroDocumentFragmentXNodeSetBaseProxy &) = delete;
  KestroDocumentFragmentXNodeSetBaseProxy &
  operator=(const KestroDocumentFragmentXNodeSetBaseProxy &) = delete;

  const NodeRefListBase &nodeset() const override { return m_list; }
  KestroNode *item(NodeRefListBase::size_type index) const override { return m_list.item(index); }
  NodeRefListBase::size_type getLength() const override { return m_list.getLength(); }

  const XObjectPtr &getWrappedValue() const { return m_value; }

protected:
  /// The last reference went: the proxy gives its own storage back.
  void dereferenced() override;

private:
  const XObjectPtr m_value;
  const KestroDocumentFragmentNodeRefListBaseProxy m_list;
};

} // namespace kestro
