// One piece of an attribute value template.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"

namespace kestro {

class KestroNode;
class PrefixResolver;
class XPathExecutionContext;

/// A literal run or an expression of an attribute value template; evaluating it
/// appends its text to the result.
class AVTPart {
public:
  virtual ~AVTPart();
  virtual void evaluate(KestroDOMString &result, KestroNode *contextNode,
                        const PrefixResolver &resolver,
                        XPathExecutionContext &executionContext) const = 0;

protected:
  AVTPart() = default;
  AVTPart(const AVTPart &) = default;
  AVTPart &operator=(const AVTPart &) = default;
};

} // namespace kestro
