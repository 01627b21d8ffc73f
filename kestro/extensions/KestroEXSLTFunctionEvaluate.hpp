// The EXSLT dynamic module's evaluate function.
#pragma once

#include "kestro/extensions/FunctionEvaluate.hpp"

namespace kestro {

/// dyn:evaluate(text): as the library's evaluate(), but any error ends in an empty node-set.
class KestroEXSLTFunctionEvaluate : public FunctionEvaluate {
public:
  using FunctionEvaluate::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
