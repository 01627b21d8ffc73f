// The XPath substring-before() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// substring-before(a, b): what precedes the first b in a.
class FunctionSubstringBefore : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     XObjectPtr arg2, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
