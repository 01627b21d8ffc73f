// The error of a call to a name that is not an XPath function.
#pragma once

#include "kestro/foundation/KestroXPathException.hpp"

namespace kestro {

/// Thrown for a function name that the XPath function library does not know.
class XPathExceptionFunctionNotSupported : public KestroXPathException {
public:
  XPathExceptionFunctionNotSupported(const KestroDOMChar *functionName, MemoryManager &manager,
                                     const Locator *locator = nullptr);
  XPathExceptionFunctionNotSupported(const XPathExceptionFunctionNotSupported &other);
  ~XPathExceptionFunctionNotSupported() override;

  /// "XPathExceptionFunctionNotSupported".
  const KestroDOMChar *getType() const override;

  /// The message for `functionName`, into `result`.
  static const KestroDOMString &formatMessage(const KestroDOMChar *functionName,
                                              KestroDOMString &result);
};

} // namespace kestro
