// The EXSLT sets module's trailing function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// set:trailing(a, b): the nodes of a after the first node of b.
class KestroEXSLTFunctionTrailing : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
