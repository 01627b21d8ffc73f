// Scoped pushes and settings over an XPathExecutionContext.
#pragma once

#include "kestro/xpath/XPathExecutionContext.hpp"

namespace kestro {

class KestroNode;
class NodeRefListBase;
class PrefixResolver;

/// Keeps a node as the context's current node for the lifetime of the guard.
class CurrentNodeGuard {
public:
  CurrentNodeGuard(XPathExecutionContext &context, KestroNode *node) : m_context(context) {
    m_context.pushCurrentNode(node);
  }
  ~CurrentNodeGuard() { m_context.popCurrentNode(); }
  CurrentNodeGuard(const CurrentNodeGuard &) = delete;
  CurrentNodeGuard &operator=(const CurrentNodeGuard &) = delete;

private:
  XPathExecutionContext &m_context;
};

/// Sets the context's prefix resolver and puts the previous one back at the end.
class PrefixResolverGuard {
public:
  PrefixResolverGuard(XPathExecutionContext &context, const PrefixResolver &resolver)
      : m_context(context), m_saved(context.getPrefixResolver()) {
    m_context.setPrefixResolver(&resolver);
  }
  ~PrefixResolverGuard() { m_context.setPrefixResolver(m_saved); }
  PrefixResolverGuard(const PrefixResolverGuard &) = delete;
  PrefixResolverGuard &operator=(const PrefixResolverGuard &) = delete;

private:
  XPathExecutionContext &m_context;
  const PrefixResolver *m_saved;
};

/// Keeps a list as the context node list for the lifetime of the guard. The list must
/// outlive the guard.
class ContextNodeListGuard {
public:
  ContextNodeListGuard(XPathExecutionContext &context, const NodeRefListBase &list)
      : m_context(context) {
    m_context.pushContextNodeList(list);
  }
  ~ContextNodeListGuard() { m_context.popContextNodeList(); }
  ContextNodeListGuard(const ContextNodeListGuard &) = delete;
  ContextNodeListGuard &operator=(const ContextNodeListGuard &) = delete;

private:
  XPathExecutionContext &m_context;
};

} // namespace kestro
