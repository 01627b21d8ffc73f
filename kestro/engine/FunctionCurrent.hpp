// The XSLT current() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// current(): the node that was current when the outermost expression began (not the context node of a step).
class FunctionCurrent : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
