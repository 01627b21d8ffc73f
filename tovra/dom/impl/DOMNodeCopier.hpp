// Copies of nodes for cloneNode and importNode.
#pragma once

namespace tovra {
class DOMAttr;
class DOMDocumentType;
class DOMNode;
class DOMDocument;
} // namespace tovra

namespace tovra::impl {

/// Copies nodes into a document without recursion, so that deep trees copy
/// as safely as shallow ones. Attributes keep their specified and ID marks.
class DOMNodeCopier {
public:
  /// A copy of `source` owned by `target`, unattached. `clone` is true for
  /// cloneNode (document types may be copied) and false for importNode.
  static DOMNode *copy(const DOMNode &source, DOMDocument &target, bool deep, bool clone);
  /// Copies a document's properties and (when deep) its children, document
  /// type included, into the empty document `target`.
  static void copyDocument(const DOMDocument &source, DOMDocument &target, bool deep);

  DOMNodeCopier() = delete;

private:
  static DOMNode *copyOne(const DOMNode &source, DOMDocument &target, bool clone);
  static DOMAttr *copyAttr(const DOMAttr &a, DOMDocument &target, bool keepMarks);
  static DOMDocumentType *copyDoctype(const DOMDocumentType &d, DOMDocument &target);
};

} // namespace tovra::impl
