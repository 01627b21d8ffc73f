// The XPath factory that makes expressions in blocks.
#pragma once

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/ReusableArenaAllocator.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathFactory.hpp"

namespace kestro {

/// Makes XPath objects in an arena, a block of `blockSize` at a time: cheap when a
/// stylesheet compiles many expressions that all live as long as it does.
class XPathFactoryBlock : public XPathFactory {
public:
  enum { eDefaultBlockSize = 10 };

  explicit XPathFactoryBlock(MemoryManager &manager = KestroMemMgrs::getDefault(),
                             std::size_t blockSize = eDefaultBlockSize);
  ~XPathFactoryBlock() override;

  void reset() override;
  XPath *create() override;

  MemoryManager &getMemoryManager() const { return m_memoryManager; }

protected:
  bool doReturnObject(const XPath *path, bool inReset) override;

private:
  MemoryManager &m_memoryManager;
  ReusableArenaAllocator<XPath> m_allocator;
};

} // namespace kestro
