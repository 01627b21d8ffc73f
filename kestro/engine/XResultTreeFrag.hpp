// A result tree fragment value.
#pragma once

#include "kestro/xpath/XObject.hpp"

#include <memory>

namespace kestro {

class KestroSourceTreeDocument;
class KestroSourceTreeDocumentFragment;

/// The value of a variable or parameter given by content: a small tree of its own.
/// The value owns its document and fragment; it is shared through XObjectPtr and
/// deletes itself when the last reference goes, so a fragment has exactly one owner
/// whatever copies of the handle exist.
///
/// A fragment of text alone (most are) is kept as its text: the tree of one text node
/// (or none, for empty text) is built the first time something asks for the tree, and
/// what the value says of itself does not change with that.
class XResultTreeFrag : public XObject {
public:
  /// The string pools of a fragment's document start at these sizes: fragments are
  /// many and mostly small, and the pools grow their tables as needed.
  static constexpr std::size_t s_poolBlockSize = 8;
  static constexpr std::size_t s_poolBuckets = 13;
  static constexpr std::size_t s_poolBucketSize = 5;

  /// A new, empty document sized for a fragment.
  static std::unique_ptr<KestroSourceTreeDocument> createDocument(MemoryManager &manager);

  /// A fragment whose whole content is `text`, as one text node (none when empty).
  XResultTreeFrag(KestroDOMString &&text, MemoryManager &manager);

  /// Takes ownership of `document`, whose fragment `fragment` holds the content.
  XResultTreeFrag(std::unique_ptr<KestroSourceTreeDocument> document,
                  std::unique_ptr<KestroSourceTreeDocumentFragment> fragment,
                  MemoryManager &manager);
  ~XResultTreeFrag() override;

  void dereferenced() override;

  const KestroDOMString &getTypeString() const override;
  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;
  const KestroDocumentFragment &rtree() const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

  /// The content when it is text alone and has no tree yet, else null; copying such a
  /// fragment is writing that text.
  const KestroDOMString *unbuiltText() const { return m_fragment == nullptr ? &m_text : nullptr; }

private:
  void buildTree() const;

  mutable std::unique_ptr<KestroSourceTreeDocument> m_document;
  mutable std::unique_ptr<KestroSourceTreeDocumentFragment> m_fragment;
  mutable KestroDOMString m_text;
  mutable bool m_hasText = false;
};

} // namespace kestro
