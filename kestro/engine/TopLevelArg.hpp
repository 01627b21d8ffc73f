// A stylesheet parameter given by the host.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/XObjectPtr.hpp"

namespace kestro {

/// One host parameter for a transform: its expanded name and either an XPath
/// expression (evaluated against the source root when the transform starts) or a
/// ready value. An expression, when not empty, wins over the value.
class TopLevelArg {
public:
  TopLevelArg(const KestroQName &name, const KestroDOMString &expression,
              MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_name(name, manager), m_expression(expression, manager) {}
  TopLevelArg(const KestroQName &name, const XObjectPtr &value,
              MemoryManager &manager = KestroMemMgrs::getDefault())
      : m_name(name, manager), m_expression(manager), m_value(value) {}

  const KestroQName &getName() const { return m_name; }
  const KestroDOMString &getExpression() const { return m_expression; }
  const XObjectPtr &getXObject() const { return m_value; }

private:
  KestroQNameByValue m_name;
  KestroDOMString m_expression;
  XObjectPtr m_value;
};

} // namespace kestro
