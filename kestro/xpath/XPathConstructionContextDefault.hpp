// The construction context of stand-alone XPath compilation.
#pragma once

#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/xpath/XPathConstructionContext.hpp"

namespace kestro {

/// Pools the token texts of the expressions compiled through it (the pool lives as
/// long as the context, so compiled expressions must not outlive it) and lends
/// scratch strings. Problems are written to the standard error stream; an error
/// throws XPathParserException.
class XPathConstructionContextDefault : public XPathConstructionContext {
public:
  explicit XPathConstructionContextDefault(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~XPathConstructionContextDefault() override;

  /// A context in storage from `manager`; destroy it with destroy().
  static XPathConstructionContextDefault *create(MemoryManager &manager);
  static void destroy(XPathConstructionContextDefault *context) noexcept;

  /// Resets the scratch-string cache only: pooled strings stay, because compiled
  /// expressions may still point into the pool.
  void reset() override;

  const KestroDOMString &getPooledString(const KestroDOMString &text) override;
  const KestroDOMString &
  getPooledString(const KestroDOMChar *text,
                  KestroDOMString::size_type length = KestroDOMString::npos) override;

  KestroDOMString &getCachedString() override;
  bool releaseCachedString(KestroDOMString &text) override;

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override;
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override;

  /// The number of strings in the pool (for tests and diagnostics).
  KestroDOMStringPool::size_type getPooledStringCount() const { return m_stringPool.size(); }

private:
  KestroDOMStringPool m_stringPool;
  KestroDOMStringCache m_stringCache;
};

} // namespace kestro
