// The XPath substring() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// substring(a, start [, length]) with the rounding and infinity rules of XPath.
class FunctionSubstring : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, const Locator *locator) const override;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, XObjectPtr arg3, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
