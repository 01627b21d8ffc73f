// The EXSLT strings module's concat function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:concat(ns): the string values of the nodes joined.
class KestroEXSLTFunctionConcat : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
