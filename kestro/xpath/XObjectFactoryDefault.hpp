// The value factory used by the execution contexts.
#pragma once

#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/ReusableArenaAllocator.hpp"
#include "kestro/xpath/XBoolean.hpp"
#include "kestro/xpath/XNodeSet.hpp"
#include "kestro/xpath/XNodeSetNodeProxy.hpp"
#include "kestro/xpath/XNumber.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XString.hpp"
#include "kestro/xpath/XStringAdapter.hpp"
#include "kestro/xpath/XStringCached.hpp"
#include "kestro/xpath/XStringReference.hpp"
#include "kestro/xpath/XTokenNumberAdapter.hpp"
#include "kestro/xpath/XTokenStringAdapter.hpp"

#include <cstdint>

namespace kestro {

/// Makes values in per-class arenas and recycles them. Up to 40 returned numbers,
/// strings and node-sets are kept for reuse; true and false are two shared objects
/// that are never allocated. reset() (and the destructor) ends every value the
/// factory made, whether or not references to it remain: values must not outlive
/// the factory's reset.
class XObjectFactoryDefault : public XObjectFactory {
public:
  using BlockSizeType = std::uint16_t;

  /// How many returned values of each recycled kind are kept.
  static constexpr std::size_t s_freeListMax = 40;

  enum {
    eDefaultStringBlockSize = 10,
    eDefaultNumberBlockSize = 10,
    eDefaultNodeSetBlockSize = 10,
    eDefaultNodeSetNodeProxyBlockSize = 5
  };

  /// A factory built in storage from `manager`; destroy it with destroy().
  static XObjectFactoryDefault *
  create(MemoryManager &manager, BlockSizeType stringBlockSize = eDefaultStringBlockSize,
         BlockSizeType numberBlockSize = eDefaultNumberBlockSize,
         BlockSizeType nodeSetBlockSize = eDefaultNodeSetBlockSize,
         BlockSizeType nodeSetNodeProxyBlockSize = eDefaultNodeSetNodeProxyBlockSize);
  /// Destroys a factory made by create(). Null is ignored.
  static void destroy(XObjectFactoryDefault *factory) noexcept;

  explicit XObjectFactoryDefault(
      MemoryManager &manager, BlockSizeType stringBlockSize = eDefaultStringBlockSize,
      BlockSizeType numberBlockSize = eDefaultNumberBlockSize,
      BlockSizeType nodeSetBlockSize = eDefaultNodeSetBlockSize,
      BlockSizeType nodeSetNodeProxyBlockSize = eDefaultNodeSetNodeProxyBlockSize);
  ~XObjectFactoryDefault() override;

  void reset() override;

  XObjectPtr createBoolean(bool value) override;
  XObjectPtr createNodeSet(KestroNode *node) override;
  XObjectPtr createNodeSet(XPathExecutionContext::GetCachedNodeList &nodes) override;
  XObjectPtr createNumber(const XToken &token) override;
  XObjectPtr createNumber(double value) override;
  XObjectPtr createString(XPathExecutionContext::GetCachedString &text) override;
  XObjectPtr createString(const XToken &token) override;
  XObjectPtr createString(const KestroDOMChar *units, size_type length) override;
  XObjectPtr createString(const KestroDOMChar *units) override;
  XObjectPtr createString(const KestroDOMString &text) override;
  XObjectPtr createStringReference(const KestroDOMString &text) override;
  XObjectPtr createStringAdapter(const XObjectPtr &value,
                                 XPathExecutionContext &executionContext) override;
  XObjectPtr createUnknown(const KestroDOMString &name) override;
  void holdReference(XObjectPtr value) override;

  // For tests and diagnostics: what is kept for reuse, and what is held.
  std::size_t getNumberFreeListSize() const noexcept { return m_xnumberCache.size(); }
  std::size_t getStringFreeListSize() const noexcept { return m_xstringCache.size(); }
  std::size_t getNodeSetFreeListSize() const noexcept { return m_xnodesetCache.size(); }
  std::size_t getHeldReferenceCount() const noexcept { return m_heldReferences.size(); }
  std::size_t getOtherObjectCount() const noexcept { return m_otherObjects.size(); }

protected:
  bool doReturnObject(XObject *object, bool inReset = false) override;

private:
  template <class T> using Allocator = ReusableArenaAllocator<T>;
  template <class T> using PointerVector = KestroVector<T *, MemoryManagedConstructionTraits<T *>>;

  /// Builds a T in `allocator` and makes this factory its owner.
  template <class T, class... Args> XObjectPtr make(Allocator<T> &allocator, Args &&...args);
  XObjectPtr adopt(XObject *object);

  Allocator<XStringAdapter> m_xstringAdapterAllocator;
  Allocator<XString> m_xstringAllocator;
  Allocator<XStringCached> m_xstringCachedAllocator;
  Allocator<XStringReference> m_xstringReferenceAllocator;
  Allocator<XNumber> m_xnumberAllocator;
  Allocator<XNodeSet> m_xnodesetAllocator;
  Allocator<XNodeSetNodeProxy> m_xnodesetNodeProxyAllocator;
  Allocator<XTokenNumberAdapter> m_xtokenNumberAdapterAllocator;
  Allocator<XTokenStringAdapter> m_xtokenStringAdapterAllocator;

  PointerVector<XObject> m_otherObjects;
  PointerVector<XNumber> m_xnumberCache;
  PointerVector<XNodeSet> m_xnodesetCache;
  PointerVector<XString> m_xstringCache;

  XBoolean m_xbooleanFalse;
  XBoolean m_xbooleanTrue;

  KestroVector<XObjectPtr, MemoryManagedConstructionTraits<XObjectPtr>> m_heldReferences;
};

} // namespace kestro
