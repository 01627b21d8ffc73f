// The library's evaluate() extension function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

class PrefixResolver;

/// evaluate(text): compiles the string value of its argument as an XPath expression
/// and evaluates it at the context node. Prefixes are those of the calling
/// expression's resolver, or else those in scope at the context node's nearest
/// element. Nothing is cached: every call compiles anew.
///
/// An expression text can call evaluate() again, directly or through a variable
/// whose value is its own text; such nesting is cut at s_maxNestingDepth levels per
/// thread with an error, instead of running the stack out.
class FunctionEvaluate : public Function {
public:
  static constexpr int s_maxNestingDepth = 256;

  using Function::execute;
  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context,
                     const XObjectArgVectorType &args, const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;

  /// Compiles and runs `expression` with `resolver`.
  XObjectPtr evaluateWith(XPathExecutionContext &executionContext, KestroNode *context,
                          const KestroDOMString &expression, const PrefixResolver &resolver,
                          const Locator *locator) const;
  /// Evaluates the argument, the check of the argument count done.
  XObjectPtr evaluateArgument(XPathExecutionContext &executionContext, KestroNode *context,
                              const XObjectPtr &argument, const Locator *locator) const;
};

} // namespace kestro
