// The EXSLT math module's exp function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// math:exp(x).
class KestroEXSLTFunctionExp : public Function {
public:
  using Function::execute;
  // Overriding one execute would hide any other overloads of the base class; the using declaration
  // above keeps them callable on this type.
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
