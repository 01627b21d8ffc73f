// A literal run of an attribute value template.
#pragma once

#include "kestro/stylesheet/AVTPart.hpp"

namespace kestro {

/// Literal text, with doubled braces already reduced to single ones.
class AVTPartSimple : public AVTPart {
public:
  explicit AVTPartSimple(const KestroDOMString &text) : m_text(text) {}
  void evaluate(KestroDOMString &result, KestroNode *contextNode, const PrefixResolver &resolver,
                XPathExecutionContext &executionContext) const override;

private:
  KestroDOMString m_text;
};

} // namespace kestro
