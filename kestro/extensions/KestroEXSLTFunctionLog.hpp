// The EXSLT math module's log function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// math:log(x): the natural logarithm.
class KestroEXSLTFunctionLog : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
