// The XSLT generate-id() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// generate-id(node-set?): an identifier for a node, made from its document's serial number and the node's document-order index (never from addresses), so it is a valid name, unique among the nodes of a transform and stable during it.
class FunctionGenerateID : public Function {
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
