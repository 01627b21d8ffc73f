// The XSLT function-available() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// function-available(name): whether a function of that name can be called.
class FunctionFunctionAvailable : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
