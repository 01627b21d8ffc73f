// The EXSLT strings module's tokenize function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:tokenize(text, delimiters?): a node-set of `token` elements, one for each
/// maximal run of characters that are not delimiters (by default tab, line feed,
/// carriage return and space). With empty delimiters every character is a token.
/// Characters are code points: a surrogate pair is never split.
class KestroEXSLTFunctionTokenize : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
