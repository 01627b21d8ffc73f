// The EXSLT sets module's has-same-node function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// set:has-same-node(a, b): true when the two node-sets share a node.
class KestroEXSLTFunctionHasSameNode : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
