// The XPath id() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// id(a): the elements whose ID is one of the whitespace-separated tokens of a.
class FunctionID : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
