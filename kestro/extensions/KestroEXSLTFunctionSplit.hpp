// The EXSLT strings module's split function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:split(text, pattern?): a node-set of `token` elements holding the pieces of
/// text between occurrences of pattern (by default one space); empty pieces make no
/// token. With an empty pattern every character is a token, a surrogate pair being
/// one character.
class KestroEXSLTFunctionSplit : public Function {
public:
  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
