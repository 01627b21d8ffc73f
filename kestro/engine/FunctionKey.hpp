// The XSLT key() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// key(name, value): the nodes of the context node's tree whose key `name` has the
/// value, or, for a node-set `value`, any of the string values of its nodes (the
/// union, in document order). The name is a QName resolved at the expression.
class FunctionKey : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     XObjectPtr arg1, XObjectPtr arg2, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
