/*
 * Two-argument new allocates and stores the manager in a header ahead of the object; delete steps
 * back by the same kHeader to find both, so the manager must outlive the object.
 */
#include "tovra/util/XMemory.hpp"

#include "tovra/util/PlatformUtils.hpp"

namespace tovra {

namespace {
// Enough room for the manager pointer while keeping the object maximally aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t) > sizeof(MemoryManager *)
                                    ? alignof(std::max_align_t)
                                    : sizeof(MemoryManager *);
} // namespace

void *XMemory::operator new(std::size_t size) {
  return operator new(size, XMLPlatformUtils::fgMemoryManager);
}

void *XMemory::operator new(std::size_t size, MemoryManager *manager) {
  if (manager == nullptr)
    manager = XMLPlatformUtils::fgMemoryManager;
  // With 16-byte maximum alignment and 8-byte pointers, a 40-byte object requests 56 bytes and
  // starts at offset 16.
  auto *block = static_cast<unsigned char *>(manager->allocate(size + kHeader));
  *reinterpret_cast<MemoryManager **>(block) = manager;
  return block + kHeader;
}

void XMemory::operator delete(void *p) noexcept {
  if (p == nullptr)
    return;
  auto *block = static_cast<unsigned char *>(p) - kHeader;
  MemoryManager *manager = *reinterpret_cast<MemoryManager **>(block);
  manager->deallocate(block);
}

// Runs when a constructor throws after new (manager); the header already records the manager used,
// even if null was passed.
void XMemory::operator delete(void *p, MemoryManager *) noexcept { operator delete(p); }

} // namespace tovra
