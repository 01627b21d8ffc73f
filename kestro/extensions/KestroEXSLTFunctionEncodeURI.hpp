// The EXSLT strings module's encode-uri function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:encode-uri(text, escape-reserved, encoding?): text with the characters a URI may not hold
/// escaped as UTF-8 octets.
class KestroEXSLTFunctionEncodeURI : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
