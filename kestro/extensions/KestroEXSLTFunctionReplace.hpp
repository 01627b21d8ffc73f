// The EXSLT strings module's replace function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// str:replace(text, search, replacement): every occurrence of a search string in
/// text replaced, scanning left to right and trying the longest search string first
/// at each position. search and replacement may be node-sets, pairing the i-th
/// search node's string value with the i-th replacement node's (none: removed).
///
/// The result is a string, not the node-set of text nodes EXSLT describes: it has
/// the same text, and a caller that copies or takes the string value of the result
/// sees no difference. Results longer than s_maxLength are an error.
class KestroEXSLTFunctionReplace : public Function {
public:
  static constexpr KestroDOMString::size_type s_maxLength = 16777216;

  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
