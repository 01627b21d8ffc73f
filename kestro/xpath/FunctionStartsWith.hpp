// The XPath starts-with() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// starts-with(a, b): whether the string form of a begins with that of b.
class FunctionStartsWith : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
