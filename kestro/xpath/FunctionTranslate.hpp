// The XPath translate() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// translate(a, from, to): maps or drops the units of a that occur in from.
class FunctionTranslate : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, XObjectPtr arg3, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
