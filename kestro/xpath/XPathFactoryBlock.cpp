/*
 * Makes and frees XPath objects through an arena allocator, to which reset and returns are passed
 * straight on.
 */
#include "kestro/xpath/XPathFactoryBlock.hpp"

#include <new>

namespace kestro {

XPathFactoryBlock::XPathFactoryBlock(MemoryManager &manager, std::size_t blockSize)
    : m_memoryManager(manager),
      m_allocator(manager, static_cast<ReusableArenaAllocator<XPath>::size_type>(blockSize)) {}

XPathFactoryBlock::~XPathFactoryBlock() = default;

void XPathFactoryBlock::reset() { m_allocator.reset(); }

XPath *XPathFactoryBlock::create() {
  XPath *const storage = m_allocator.allocateBlock();
  // If this constructor throws, commitAllocation is not reached and the block stays uncommitted.
  XPath *const path = new (storage) XPath(m_memoryManager);
  m_allocator.commitAllocation(path);
  return path;
}

bool XPathFactoryBlock::doReturnObject(const XPath *path, bool) {
  return m_allocator.destroyObject(const_cast<XPath *>(path));
}

} // namespace kestro
