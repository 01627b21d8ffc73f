// A document fragment seen as a node-set of one node.
#pragma once

#include "kestro/xpath/NodeRefListBase.hpp"

namespace kestro {

class KestroDocumentFragment;

/// Presents a result tree fragment's root as a node list holding just that node,
/// for code that consumes node-sets. The fragment is borrowed.
class KestroDocumentFragmentNodeRefListBaseProxy : public NodeRefListBase {
public:
  explicit KestroDocumentFragmentNodeRefListBaseProxy(const KestroDocumentFragment &fragment)
      : m_fragment(fragment) {}
  ~KestroDocumentFragmentNodeRefListBaseProxy() override;

  /// The fragment, whatever the index.
  KestroNode *item(size_type index) const override;
  size_type getLength() const override;
  size_type indexOf(const KestroNode *node) const override;

private:
  const KestroDocumentFragment &m_fragment;
};

} // namespace kestro
