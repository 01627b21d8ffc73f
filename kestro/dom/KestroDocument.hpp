// A document node: the root of a tree, and the owner of every node and string in it.
#pragma once

#include "kestro/dom/KestroNode.hpp"

#include <cstddef>

namespace kestro {

class KestroElement;

/// A document node: the root of a tree, and the owner of every node and string in it.
class KestroDocument : public KestroNode {
public:
  ~KestroDocument() override;

  virtual KestroElement *getDocumentElement() const = 0;
  /// The element whose ID-typed attribute has the value id, or null.
  virtual KestroElement *getElementById(const KestroDOMString &id) const = 0;
  /// A number that no other document of this process has had (see allocateDocumentNumber);
  /// with a node's index it gives a stable, address-free identity for generate-id.
  virtual std::uint64_t getDocumentNumber() const = 0;

  /// The XPath namespace nodes of `element`, one of this document's elements: one per
  /// namespace in scope there (the xml namespace included), in document order. They
  /// are made on first demand and live as long as the document. False when the
  /// document has no namespace nodes of its own; the declaring attributes then stand
  /// for them.
  virtual bool getNamespaceNodes(const KestroElement &element, KestroNode *const *&nodes,
                                 std::size_t &count) const;

  /// Hands out the next document number of the process; starts at 1, never repeats.
  static std::uint64_t allocateDocumentNumber();

protected:
  KestroDocument() = default;
  KestroDocument(const KestroDocument &) = default;
  KestroDocument &operator=(const KestroDocument &) = default;
};

} // namespace kestro
