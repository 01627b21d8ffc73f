// The XPath normalize-space() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// normalize-space() and normalize-space(a): trims and collapses XML whitespace.
class FunctionNormalizeSpace : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const Locator *locator) const override;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
