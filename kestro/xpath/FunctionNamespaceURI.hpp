// The XPath namespace-uri() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// namespace-uri() and namespace-uri(node-set): the namespace URI of a node.
class FunctionNamespaceURI : public Function {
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
