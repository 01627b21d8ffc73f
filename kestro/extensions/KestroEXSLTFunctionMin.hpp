// The EXSLT math module's min function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// math:min(ns): the least number value of the nodes.
class KestroEXSLTFunctionMin : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
