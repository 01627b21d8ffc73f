// The EXSLT strings module's decode-uri function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:decode-uri(text, encoding?): text with its %-escaped UTF-8 octets decoded.
class KestroEXSLTFunctionDecodeURI : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  /// The octet of the %-triplet at `index`, or -1 when there is none; a triplet
  /// whose digits are not hexadecimal is the error "Invalid URI.".
  static int octetAt(XPathExecutionContext &executionContext, const KestroDOMString &text,
                     KestroDOMString::size_type index, const KestroNode *context,
                     const Locator *locator);

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
