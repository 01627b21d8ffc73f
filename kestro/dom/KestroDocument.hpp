// A document node: the root of a tree, and the owner of every node and string in it.
#pragma once

#include "kestro/dom/KestroNode.hpp"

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

  /// Hands out the next document number of the process; starts at 1, never repeats.
  static std::uint64_t allocateDocumentNumber();

protected:
  KestroDocument() = default;
  KestroDocument(const KestroDocument &) = default;
  KestroDocument &operator=(const KestroDocument &) = default;
};

} // namespace kestro
