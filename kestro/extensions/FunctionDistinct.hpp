// The library's distinct() extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// distinct(a): the first node of a for each string value, in document order.
class FunctionDistinct : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};
} // namespace kestro
