// A process-wide table of the live source-tree documents.
#pragma once

#include <cstdint>

namespace kestro {

class KestroSourceTreeDocument;

/// Gives each live source-tree document a small number, its slot, from which the
/// document is found again in constant time. Elements, comments and processing
/// instructions keep their document's slot in the four bytes their index leaves free,
/// so that a node reaches its document without climbing to the root and without a
/// pointer of its own. Slots of destroyed documents are used again; slot 0 is never
/// given out and stands for "none".
///
/// Documents are made and destroyed on any thread: add and remove lock, get does not
/// (a slot is read only while its document is alive, and filled before any node of
/// it exists).
class KestroSourceTreeDocumentTable {
public:
  using SlotType = std::uint32_t;

  /// A free slot for `document`. Throws std::length_error when every slot is taken.
  static SlotType add(KestroSourceTreeDocument &document);
  /// Frees a slot given by add; 0 is ignored.
  static void remove(SlotType slot) noexcept;
  /// The document in `slot`; null for 0 or a free slot.
  static KestroSourceTreeDocument *get(SlotType slot) noexcept;

  KestroSourceTreeDocumentTable() = delete;
};

} // namespace kestro
