// Document order and unparsed entities for source-tree documents.
#pragma once

#include "kestro/dom/DOMSupport.hpp"

namespace kestro {

class KestroSourceTreeParserLiaison;

/// The DOMSupport of the source tree: document order is an index comparison, and unparsed
/// entities are looked up in the document behind the liaison that parsed it. The liaison
/// is borrowed; without one no entity is known.
class KestroSourceTreeDOMSupport : public DOMSupport {
public:
  KestroSourceTreeDOMSupport() = default;
  explicit KestroSourceTreeDOMSupport(const KestroSourceTreeParserLiaison &liaison)
      : m_parserLiaison(&liaison) {}
  ~KestroSourceTreeDOMSupport() override;

  void reset() override;
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                              const KestroDocument &document) const override;
  /// Index order when both nodes are indexed; a walk of the tree otherwise (document
  /// fragments and their direct children are not numbered).
  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override;

  const KestroSourceTreeParserLiaison *getParserLiaison() const { return m_parserLiaison; }
  void setParserLiaison(const KestroSourceTreeParserLiaison *liaison) { m_parserLiaison = liaison; }

private:
  const KestroSourceTreeParserLiaison *m_parserLiaison = nullptr;
};

} // namespace kestro
