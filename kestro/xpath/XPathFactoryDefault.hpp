// The XPath factory that allocates each expression on its own.
#pragma once

#include "kestro/foundation/KestroMap.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/xpath/XPathFactory.hpp"

namespace kestro {

/// Allocates every XPath from the memory manager and records it, so that returning an
/// object the factory did not make is refused instead of freeing foreign memory.
class XPathFactoryDefault : public XPathFactory {
public:
  using CollectionType = KestroMap<const XPath *, bool>;

  explicit XPathFactoryDefault(MemoryManager &manager = KestroMemMgrs::getDefault());
  ~XPathFactoryDefault() override;

  /// A factory in storage from `manager`; destroy it with destroy().
  static XPathFactoryDefault *create(MemoryManager &manager);
  static void destroy(XPathFactoryDefault *factory) noexcept;

  void reset() override;
  XPath *create() override;

  /// The number of XPath objects the factory owns now.
  CollectionType::size_type getInstanceCount() const { return m_xpaths.size(); }

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

protected:
  bool doReturnObject(const XPath *path, bool inReset) override;

private:
  MemoryManager &m_memoryManager;
  CollectionType m_xpaths;
};

} // namespace kestro
