// The XSLT element-available() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// element-available(name): whether an instruction of that name can be run here.
class FunctionElementAvailable : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
