// An expression of an attribute value template.
#pragma once

#include "kestro/stylesheet/AVTPart.hpp"

namespace kestro {

class XPath;

/// A compiled expression whose string value is appended. The expression belongs to
/// the construction context that compiled it.
class AVTPartXPath : public AVTPart {
public:
  explicit AVTPartXPath(const XPath &path) : m_path(path) {}
  void evaluate(KestroDOMString &result, KestroNode *contextNode, const PrefixResolver &resolver,
                XPathExecutionContext &executionContext) const override;

private:
  const XPath &m_path;
};

} // namespace kestro
