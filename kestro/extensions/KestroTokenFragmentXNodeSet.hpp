// A node-set of `token` elements built for it, in a fragment of its own.
#pragma once

#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XNodeSetBase.hpp"

namespace kestro {

class KestroSourceTreeDocument;
class KestroSourceTreeDocumentFragment;

/// The result of str:tokenize and str:split: one `token` element per piece of
/// text, each holding its piece as one text node (none for an empty piece), as
/// children of a document fragment, in document order.
///
/// The value owns the small document the elements live in. It is no factory's
/// value: create() builds it in storage from the given manager, and it destroys
/// itself and its document when its last reference goes. The functions that make
/// it have the value factory hold a reference until its reset, since paths over
/// the set keep its nodes after the set itself is dropped.
class KestroTokenFragmentXNodeSet : public XNodeSetBase {
public:
  /// Starts an empty set; add the pieces with addToken(), then call finish().
  static KestroTokenFragmentXNodeSet *create(MemoryManager &manager);

  explicit KestroTokenFragmentXNodeSet(MemoryManager &manager);
  ~KestroTokenFragmentXNodeSet() override;

  KestroTokenFragmentXNodeSet(const KestroTokenFragmentXNodeSet &) = delete;
  KestroTokenFragmentXNodeSet &operator=(const KestroTokenFragmentXNodeSet &) = delete;

  /// Appends a `token` element holding `length` units from `units`.
  void addToken(const KestroDOMChar *units, KestroDOMString::size_type length);
  /// Makes the elements added so far the set's nodes, in the order they were added.
  void finish();

  const NodeRefListBase &nodeset() const override { return m_nodes; }
  KestroNode *item(NodeRefListBase::size_type index) const override { return m_nodes.item(index); }
  NodeRefListBase::size_type getLength() const override { return m_nodes.getLength(); }

protected:
  /// The last reference went: the document and the value's own storage go back.
  void dereferenced() override;

private:
  static KestroSourceTreeDocumentFragment *createFragment(MemoryManager &manager,
                                                          KestroSourceTreeDocument &document);

  KestroSourceTreeDocument *m_document;
  KestroSourceTreeDocumentFragment *m_fragment;
  // One builder for all the tokens, so that each is appended at the end it knows.
  FormatterToSourceTree m_builder;
  MutableNodeRefList m_nodes;
};

} // namespace kestro
