// What every string value shares.
#pragma once

#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XObjectResultTreeFragProxy.hpp"

namespace kestro {

/// The base of the string values: everything follows from str(), which the derived
/// classes give. The number form is computed once and kept; the value presents
/// itself as a fragment holding one text node.
class XStringBase : public XObject {
public:
  explicit XStringBase(MemoryManager &manager, XPathExecutionContext *executionContext = nullptr);
  XStringBase(const XStringBase &source, MemoryManager &manager);
  ~XStringBase() override;

  const KestroDOMString &getTypeString() const override;
  double num() const override;
  double num(XPathExecutionContext &executionContext) const override;
  bool boolean(XPathExecutionContext &executionContext) const override;
  void str(KestroDOMString &theBuffer) const override;
  void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const override;
  void str(FormatterListener &formatterListener, MemberFunctionPtr function) const override;
  void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
           MemberFunctionPtr function) const override;
  double stringLength(XPathExecutionContext &executionContext) const override;
  const KestroDocumentFragment &rtree() const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override;
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override;

  using XObject::str;

protected:
  /// Forgets the number form, for values whose string changes.
  void resetCachedNumber() noexcept { m_haveCachedNumber = false; }

  XPathExecutionContext *getExecutionContext() const noexcept { return m_executionContext; }

private:
  mutable double m_cachedNumberValue = 0.0;
  mutable bool m_haveCachedNumber = false;
  XObjectResultTreeFragProxy m_resultTreeFrag;
  XPathExecutionContext *m_executionContext;
};

} // namespace kestro
