// The fragment through which a string value presents itself as a tree.
#pragma once

#include "kestro/xpath/XObjectResultTreeFragProxyBase.hpp"
#include "kestro/xpath/XObjectResultTreeFragProxyText.hpp"

namespace kestro {

/// A fragment whose one child is a text node holding the value's string form.
/// Embedded in string values; the value must outlive every use of the fragment.
class XObjectResultTreeFragProxy : public XObjectResultTreeFragProxyBase {
public:
  explicit XObjectResultTreeFragProxy(const XObject &value) : m_text(value, *this) {}
  ~XObjectResultTreeFragProxy() override;

protected:
  size_type getChildCount() const override;
  KestroNode *getChild(size_type index) const override;

private:
  XObjectResultTreeFragProxyText m_text;
};

} // namespace kestro
