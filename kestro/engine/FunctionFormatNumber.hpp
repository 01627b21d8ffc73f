// The XSLT format-number() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// format-number(number, pattern, decimal-format-name?): the number written by the
/// pattern with the symbols of a decimal format. The function only converts its
/// arguments: the execution context finds the decimal format and lets its installed
/// FormatNumberFunctor write the text (the library's own formatter by default).
class FunctionFormatNumber : public Function {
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
