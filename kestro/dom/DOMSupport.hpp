// How execution contexts reach document order and unparsed entities.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class KestroDocument;
class KestroNode;

/// The document-model questions an execution context asks. Each document family
/// (source tree, wrapped parser DOM) supplies its own answers.
class DOMSupport {
public:
  DOMSupport() = default;
  virtual ~DOMSupport() = default;

  DOMSupport(const DOMSupport &) = delete;
  DOMSupport &operator=(const DOMSupport &) = delete;

  virtual void reset() = 0;
  /// The URI of the unparsed entity name declared in document, or the empty string.
  virtual const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                                      const KestroDocument &document) const = 0;
  /// True when node1 comes after node2 in document order.
  virtual bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const = 0;
};

/// Answers from the node model alone: no unparsed entities, order by DOMServices.
class DOMSupportDefault : public DOMSupport {
public:
  void reset() override {}
  const KestroDOMString &getUnparsedEntityURI(const KestroDOMString &name,
                                              const KestroDocument &document) const override;
  bool isNodeAfter(const KestroNode &node1, const KestroNode &node2) const override;
};

} // namespace kestro
