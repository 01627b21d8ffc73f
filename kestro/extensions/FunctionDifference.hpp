// The library's difference() extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// difference(a, b): the nodes of a that are not in b, in document order.
class FunctionDifference : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};
} // namespace kestro
