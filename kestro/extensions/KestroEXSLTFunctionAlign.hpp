// The EXSLT strings module's align function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:align(s, padding, alignment?): s aligned within the padding string.
class KestroEXSLTFunctionAlign : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
