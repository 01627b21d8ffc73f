// Document-model answers for documents of a TovraParserLiaison.
#pragma once

#include "kestro/dom/DOMSupport.hpp"

namespace kestro {

class TovraParserLiaison;

/// The DOMSupport of wrapped parser DOMs: unparsed entities come from the DOM's document
/// type, document order from DOMServices (an index comparison in build mode, a tree walk
/// in mapping mode). The liaison is borrowed.
class TovraDOMSupport : public DOMSupport {
public:
  explicit TovraDOMSupport(TovraParserLiaison &liaison) : m_liaison(liaison) {}
  ~TovraDOMSupport() override;

  void reset() override;
  /// The system identifier of the unparsed entity name (its public identifier when it has
  /// no system identifier), pooled in the document; the empty string when the document is
  /// not the liaison's or declares no such unparsed entity.
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                              const KestroDocument &document) const override;
  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override;

private:
  TovraParserLiaison &m_liaison;
};

} // namespace kestro
