// Linking operations shared by the builders of the source tree.
#pragma once

#include "kestro/dom/KestroNode.hpp"

namespace kestro {

class KestroSourceTreeDocument;

/// Static operations that link freshly created source-tree nodes into sibling chains and
/// answer questions every source-tree node class shares. Only elements, text, comments and
/// processing instructions take part in sibling chains; anything else is refused with
/// KestroDOMException code 3.
class KestroSourceTreeHelper {
public:
  KestroSourceTreeHelper() = delete;

  /// Appends node at the document level: it becomes *firstChildSlot when that is null,
  /// otherwise the last sibling of the chain starting there. Code 3 for a node kind the
  /// document cannot hold, code 4 for a node of another document.
  static void appendSibling(KestroSourceTreeDocument *document, KestroNode *&firstChildSlot,
                            KestroNode *node);

  /// Appends newNode after the last sibling of node.
  static void appendSibling(KestroNode *node, KestroNode *newNode);

  /// Appends child at the end of parent's child chain (whose head is *firstChildSlot) and
  /// makes parent its parent.
  static void appendSiblingToChild(KestroNode *parent, KestroNode *&firstChildSlot,
                                   KestroNode *child);

  /// The last node of the next-sibling chain that starts at node (node itself when it has
  /// no next sibling); null for null.
  static KestroNode *getLastSibling(KestroNode *node);

  /// The document a node belongs to, found through its parent chain (parent may be an
  /// element, a document fragment or the document itself).
  static KestroDocument *getOwnerDocument(const KestroNode *parent);

  /// True when every unit is XML white space (the four units of the S production); true
  /// for an empty run.
  // Inline: every text run of every parsed document is tested.
  static bool isXMLWhitespace(const KestroDOMChar *units, KestroDOMString::size_type length) {
    for (KestroDOMString::size_type i = 0; i < length; ++i) {
      const KestroDOMChar unit = units[i];
      if (unit != 0x20 && unit != 0x0A && unit != 0x09 && unit != 0x0D) {
        return false;
      }
    }
    return true;
  }

  /// The empty string that nodes answer for absent names and values.
  static const KestroDOMString s_emptyString;

  /// Sets the sibling and parent links of any linkable source-tree node.
  static void setNextSibling(KestroNode *node, KestroNode *next);
  static void setPreviousSibling(KestroNode *node, KestroNode *previous);
  static void setParent(KestroNode *node, KestroNode *parent);
};

} // namespace kestro
