// The library's hasSameNodes() extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// hasSameNodes(a, b): true when the two node-sets hold exactly the same nodes.
class FunctionHasSameNodes : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};
} // namespace kestro
