// Arena storage for names that live as long as a compiled stylesheet.
#pragma once

#include "kestro/foundation/ArenaAllocator.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"

namespace kestro {

/// Makes KestroQNameByValue objects in blocks, one allocation per block instead of one
/// per name. Every name lives until reset() or the allocator's destruction. The names
/// are bound to the allocator's memory manager.
class KestroQNameByValueAllocator {
public:
  using ArenaAllocatorType = ArenaAllocator<KestroQNameByValue>;
  using size_type = ArenaAllocatorType::size_type;
  using NamespacesStackType = KestroQName::NamespacesStackType;

  KestroQNameByValueAllocator(MemoryManager &manager, size_type blockCount);
  ~KestroQNameByValueAllocator();

  KestroQNameByValueAllocator(const KestroQNameByValueAllocator &) = delete;
  KestroQNameByValueAllocator &operator=(const KestroQNameByValueAllocator &) = delete;

  KestroQNameByValue *create(const KestroQNameByValue &value);
  KestroQNameByValue *create(const KestroDOMString &theNamespace, const KestroDOMString &localPart);
  /// Resolves as the matching KestroQNameByValue constructor does, and throws as it does.
  KestroQNameByValue *create(const KestroDOMString &qname, const NamespacesStackType &namespaces,
                             const Locator *locator = nullptr, bool useDefault = false);
  KestroQNameByValue *create(const KestroDOMString &qname, const PrefixResolver *resolver = nullptr,
                             const Locator *locator = nullptr);

  void reset() { m_allocator.reset(); }
  size_type getBlockCount() const { return static_cast<size_type>(m_allocator.getBlockCount()); }
  size_type getBlockSize() const { return m_allocator.getBlockSize(); }
  MemoryManager &getMemoryManager() const { return m_allocator.getMemoryManager(); }

private:
  template <class... Args> KestroQNameByValue *make(Args &&...args);

  ArenaAllocatorType m_allocator;
};

} // namespace kestro
