// The XPath face of a function a stylesheet defines with func:function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

class ElemEXSLTFunction;

/// Calls the body of one func:function. It lives inside its element (and so as long
/// as the compiled stylesheet); it is found through the running stylesheet, never
/// through the installed function tables, so two stylesheets may define the same
/// name differently. It runs only in a transform: the execution context must be the
/// stylesheet's.
class FunctionEXSLTUserFunction : public Function {
public:
  explicit FunctionEXSLTUserFunction(const ElemEXSLTFunction &element) : m_element(element) {}
  FunctionEXSLTUserFunction(const FunctionEXSLTUserFunction &other) = default;
  ~FunctionEXSLTUserFunction() override;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;
  /// The text of a call outside a transform.
  const KestroDOMString &getError(KestroDOMString &result) const override;

private:
  const ElemEXSLTFunction &m_element;
};

} // namespace kestro
