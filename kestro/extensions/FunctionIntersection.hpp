// The library's intersection() extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// intersection(a, b): the nodes of a that are also in b, in document order.
class FunctionIntersection : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};
} // namespace kestro
