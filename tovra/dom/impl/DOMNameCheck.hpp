// XML 1.0 name and namespace QName checks for the DOM factory methods.
#pragma once

#include "tovra/util/TovraDefs.hpp"

namespace tovra::impl {

class DOMNameCheck {
public:
  /// The XML 1.0 (fifth edition) Name production.
  static bool isName(const XMLCh *name);
  /// Namespaces in XML: NCName, or NCName ':' NCName.
  static bool isQName(const XMLCh *name);
  static bool isNCName(const XMLCh *name, const XMLCh *end);

  DOMNameCheck() = delete;

private:
  static bool isNameStart(char32_t c);
  static bool isNameChar(char32_t c);
};

} // namespace tovra::impl
