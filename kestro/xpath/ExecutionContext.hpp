// The part of every execution context that node string values depend on.
#pragma once

#include "kestro/foundation/ProblemListenerBase.hpp"
#include "tovra/util/MemoryManager.hpp"

namespace kestro {

using tovra::MemoryManager;

class KestroText;

/// Base of the XPath and XSLT execution contexts: the memory manager they allocate
/// through, the whitespace-stripping question that string values of source nodes
/// depend on, and problem reporting (the two `problem` operations), so that whoever
/// holds any execution context, a parser liaison say, can report to it. When
/// hasPreserveOrStripSpaceConditions() is false, string values are computed without
/// consulting shouldStripSourceNode at all.
class ExecutionContext : public ProblemListenerBase {
public:
  explicit ExecutionContext(MemoryManager &manager) : m_memoryManager(manager) {}
  virtual ~ExecutionContext() = default;

  ExecutionContext(const ExecutionContext &) = delete;
  ExecutionContext &operator=(const ExecutionContext &) = delete;

  /// True when the given whitespace-only source text node is stripped by the
  /// stylesheet's strip-space/preserve-space rules.
  virtual bool shouldStripSourceNode(const KestroText &node) = 0;

  bool hasPreserveOrStripSpaceConditions() const { return m_hasPreserveOrStripConditions; }

  MemoryManager &getMemoryManager() const { return m_memoryManager; }
  MemoryManager &getExceptionMemoryManager() const {
    return *m_memoryManager.getExceptionMemoryManager();
  }

protected:
  void setHasPreserveOrStripSpaceConditions(bool value) { m_hasPreserveOrStripConditions = value; }

private:
  MemoryManager &m_memoryManager;
  bool m_hasPreserveOrStripConditions = false;
};

} // namespace kestro
