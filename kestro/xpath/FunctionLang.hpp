// The XPath lang() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// lang(a): whether the language of the context node, given by the nearest
/// xml:lang attribute on it or its ancestors, is a or a sublanguage of a.
class FunctionLang : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

  /// Makes the attribute name; counted, so that nested initialisations are harmless.
  static void initialize(MemoryManager &manager);
  static void terminate();

  /// "lang", the local name of xml:lang.
  static const KestroDOMString &s_attributeName;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
