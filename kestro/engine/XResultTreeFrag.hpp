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
class XResultTreeFrag : public XObject {
public:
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

private:
  std::unique_ptr<KestroSourceTreeDocument> m_document;
  std::unique_ptr<KestroSourceTreeDocumentFragment> m_fragment;
  mutable KestroDOMString m_text;
  mutable bool m_hasText = false;
};

} // namespace kestro
