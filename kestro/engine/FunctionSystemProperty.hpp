// The XSLT system-property() function.
#pragma once

#include "kestro/xpath/Function.hpp"

namespace kestro {

/// system-property(name): xsl:version, xsl:vendor and xsl:vendor-url; an unprefixed name reads the process environment only when the host allowed that name (anything else gives the empty string, as an unknown property does).
class FunctionSystemProperty : public Function {
public:
  using Function::execute;

  XObjectPtr execute(XPathExecutionContext &executionContext, KestroNode *context, XObjectPtr arg1,
                     const Locator *locator) const override;
  Function *clone(MemoryManager &manager) const override;

protected:
  const KestroDOMString &getError(KestroDOMString &result) const override;
};

} // namespace kestro
