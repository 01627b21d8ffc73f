// The XSLT unparsed-entity-uri() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// unparsed-entity-uri(name): the URI of the unparsed entity of that name declared by the context node's document, or the empty string.
class FunctionUnparsedEntityURI : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
