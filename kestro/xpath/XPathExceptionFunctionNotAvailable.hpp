// The error of a call to an extension function that nobody installed.
#pragma once

#include "kestro/foundation/KestroXPathException.hpp"

namespace kestro {

/// Thrown when an expression calls a function, by namespace and name, that is in
/// neither the local nor the global table of the environment. The message names the
/// function as "namespace:name" (only the name for an empty namespace).
class XPathExceptionFunctionNotAvailable : public KestroXPathException {
public:
  /// `result` is the buffer the message is built in; it must outlive the constructor
  /// call only.
  XPathExceptionFunctionNotAvailable(const KestroDOMString &functionName, KestroDOMString &result,
                                     const Locator *locator);
  XPathExceptionFunctionNotAvailable(const XPathExceptionFunctionNotAvailable &other);
  ~XPathExceptionFunctionNotAvailable() override;

  /// "XPathExceptionFunctionNotAvailable".
  const KestroDOMChar *getType() const override;

  /// The message for `functionName`, into `result`.
  static const KestroDOMString &formatMessage(const KestroDOMString &functionName,
                                              KestroDOMString &result);
};

} // namespace kestro
