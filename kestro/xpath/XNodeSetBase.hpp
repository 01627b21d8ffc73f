// What every node-set value shares.
#pragma once

#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XNodeSetResultTreeFragProxy.hpp"
#include "kestro/xpath/XObject.hpp"

namespace kestro {

/// The base of the node-set values: the derived classes give the node list, and
/// everything else follows from it. The string form (the string value of the first
/// node) and the number form are computed once and kept, apart for contexts that
/// strip whitespace text and for those that do not.
class XNodeSetBase : public XObject {
public:
  explicit XNodeSetBase(MemoryManager &manager);
  XNodeSetBase(const XNodeSetBase &source, MemoryManager &manager);
  ~XNodeSetBase() override;

  const KestroDOMString &getTypeString() const override;
  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  /// Streams the first node's text, piece by piece, unless the string form is kept
  /// already; nothing is sent for an empty string.
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  const KestroDOMString &str() const override;
  const KestroDOMString &str(XPathExecutionContext &executionContext) const override;
  /// Counts the first node's text without building it, unless it is kept already.
  double stringLength(XPathExecutionContext &executionContext) const override;
  /// A fragment whose children are the set's nodes.
  const KestroDocumentFragment &rtree() const override;
  const NodeRefListBase &nodeset() const override = 0;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

  virtual KestroNode *item(NodeRefListBase::size_type index) const;
  virtual NodeRefListBase::size_type getLength() const;

protected:
  /// Forgets the string and number forms, for values whose nodes change.
  void clearCachedValues();

private:
  /// Whether the kept string form is the one asked for.
  bool cacheFits(bool stripped) const;
  bool cacheFits(XPathExecutionContext &executionContext) const;

  XNodeSetResultTreeFragProxy m_proxy;
  mutable KestroDOMString m_cachedStringValue;
  mutable double m_cachedNumberValue = 0.0;
  mutable bool m_haveCachedString = false;
  mutable bool m_haveCachedNumber = false;
  // Whether the kept forms leave out stripped text: a form kept for one kind of
  // context is not handed to the other.
  mutable bool m_stringStripped = false;
  mutable bool m_numberStripped = false;
};

} // namespace kestro
