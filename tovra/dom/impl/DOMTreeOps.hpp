// Tree surgery and name rules shared by the DOM node classes.
#pragma once

#include "tovra/util/TovraDefs.hpp"

#include <cstddef>

namespace tovra {
class DOMNode;
}

namespace tovra::impl {

/// The W3C insertion rules, sibling linking and the namespace checks, kept in
/// one place so that insertBefore, replaceChild, the attribute setters and the
/// parser all apply the same ones.
class DOMTreeOps {
public:
  static const XMLCh kXMLNamespace[];
  static const XMLCh kXMLNSNamespace[];
  /// A document type made before its document sits in its own block from the
  /// manager, behind a header that records the manager.
  static constexpr std::size_t kStandaloneHeader = alignof(std::max_align_t);

  /// Throws the DOMException that inserting `child` under `parent` deserves;
  /// `replaced` is a child that the insertion will take the place of.
  static void checkInsert(const DOMNode *parent, const DOMNode *child, const DOMNode *replaced);
  /// Links `child` (already detached) before `ref`, or at the end when `ref` is null.
  static void link(DOMNode *parent, DOMNode *child, DOMNode *ref);
  /// Detaches `child` from its parent, if it has one.
  static void unlink(DOMNode *child);
  /// Inserts after the checks: a fragment's children move one by one, a
  /// document type without owner document joins the parent's document.
  static void insert(DOMNode *parent, DOMNode *child, DOMNode *ref);

  /// The next node in document order inside the subtree of `root` (not
  /// counting attributes), or null after the last one.
  static const DOMNode *next(const DOMNode *node, const DOMNode *root);
  static DOMNode *next(DOMNode *node, const DOMNode *root) {
    return const_cast<DOMNode *>(next(static_cast<const DOMNode *>(node), root));
  }

  /// Validates a qualified name for createElementNS/createAttributeNS and the
  /// namespace constraints of DOM Level 3 (INVALID_CHARACTER_ERR, NAMESPACE_ERR).
  /// `namespaceURI` must already be null for "no namespace".
  static void checkQualifiedName(const XMLCh *namespaceURI, const XMLCh *qualifiedName,
                                 bool attribute);
  /// Checks an XML 1.0 name (INVALID_CHARACTER_ERR).
  static void checkName(const XMLCh *name);

  /// Marks a subtree read-only (entity reference expansions); later changes
  /// through the W3C operations throw NO_MODIFICATION_ALLOWED_ERR.
  static void setReadOnly(DOMNode *root);
  static bool isReadOnly(const DOMNode *node);

  DOMTreeOps() = delete;
};

} // namespace tovra::impl
