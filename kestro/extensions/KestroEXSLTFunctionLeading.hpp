// The EXSLT sets module's leading function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// set:leading(a, b): the nodes of a before the first node of b.
class KestroEXSLTFunctionLeading : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
