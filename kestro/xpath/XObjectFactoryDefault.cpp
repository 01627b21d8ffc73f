/*
 * Builds XPath values in per-class arenas and takes them back when their last reference goes. Most
 * create calls run through make(), which constructs in an arena and lets adopt() record the owner;
 * numbers, strings from a KestroDOMString and node-sets from a list first try a free list. A
 * dropped value arrives at doReturnObject(), which keeps it in its free list, destroys it in its
 * arena or turns it away. Kept objects still live in their arenas, so reset() must empty the free
 * lists along with the arenas, and no value may be used after it.
 */
#include "kestro/xpath/XObjectFactoryDefault.hpp"

#include "kestro/xpath/XUnknown.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace kestro {

XObjectFactoryDefault *XObjectFactoryDefault::create(MemoryManager &manager,
                                                     BlockSizeType stringBlockSize,
                                                     BlockSizeType numberBlockSize,
                                                     BlockSizeType nodeSetBlockSize,
                                                     BlockSizeType nodeSetNodeProxyBlockSize) {
  void *storage = manager.allocate(sizeof(XObjectFactoryDefault));
  // Placement new does not give the storage back when the constructor throws, so the handler does
  // it before passing the exception on.
  try {
    return ::new (storage) XObjectFactoryDefault(manager, stringBlockSize, numberBlockSize,
                                                 nodeSetBlockSize, nodeSetNodeProxyBlockSize);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
}

void XObjectFactoryDefault::destroy(XObjectFactoryDefault *factory) noexcept {
  if (factory == nullptr) {
    return;
  }
  // The manager is read out first because the factory that refers to it is gone after the
  // destructor call.
  MemoryManager &manager = factory->getMemoryManager();
  factory->~XObjectFactoryDefault();
  manager.deallocate(factory);
}

// The string block size serves five arenas (plain, cached, reference, adapter and token strings)
// and the number block size serves two; the node-set and node-proxy arenas each have their own.
XObjectFactoryDefault::XObjectFactoryDefault(MemoryManager &manager, BlockSizeType stringBlockSize,
                                             BlockSizeType numberBlockSize,
                                             BlockSizeType nodeSetBlockSize,
                                             BlockSizeType nodeSetNodeProxyBlockSize)
    : XObjectFactory(manager), m_xstringAdapterAllocator(manager, stringBlockSize),
      m_xstringAllocator(manager, stringBlockSize),
      m_xstringCachedAllocator(manager, stringBlockSize),
      m_xstringReferenceAllocator(manager, stringBlockSize),
      m_xnumberAllocator(manager, numberBlockSize), m_xnodesetAllocator(manager, nodeSetBlockSize),
      m_xnodesetNodeProxyAllocator(manager, nodeSetNodeProxyBlockSize),
      m_xtokenNumberAdapterAllocator(manager, numberBlockSize),
      m_xtokenStringAdapterAllocator(manager, stringBlockSize), m_otherObjects(manager),
      m_xnumberCache(manager), m_xnodesetCache(manager), m_xstringCache(manager),
      m_xbooleanFalse(false, manager), m_xbooleanTrue(true, manager), m_heldReferences(manager) {
  // The shared booleans are members, not arena objects, so they get their owner here instead of
  // through adopt().
  setFactory(m_xbooleanFalse, this);
  setFactory(m_xbooleanTrue, this);
}

XObjectFactoryDefault::~XObjectFactoryDefault() {
  try {
    // Runs in the destructor body because the arenas and lists it empties are members and must
    // still be alive. The virtual call resolves to this class's version here.
    reset();
  } catch (...) {
    // Only a context refusing a borrowed string or list back can throw here; the
    // values are gone either way and a destructor must not throw.
  }
}

// The block is committed only after the constructor has finished, so a constructor that throws
// never leaves a half-built object counted as live in the arena.
template <class T, class... Args>
XObjectPtr XObjectFactoryDefault::make(Allocator<T> &allocator, Args &&...args) {
  T *const storage = allocator.allocateBlock();
  T *const object = ::new (static_cast<void *>(storage)) T(std::forward<Args>(args)...);
  allocator.commitAllocation(object);
  return adopt(object);
}

XObjectPtr XObjectFactoryDefault::adopt(XObject *object) {
  // The owner must be set before the handle can drop the value, since doReturnObject() refuses
  // objects whose factory is not this one.
  setFactory(*object, this);
  return XObjectPtr(object);
}

void XObjectFactoryDefault::reset() {
  // Held references first, last first: they may hand values back normally.
  while (!m_heldReferences.empty()) {
    // The handle is emptied before it is popped. The in-reset flag is still off, so a value that
    // loses its last reference here can take the ordinary way back into a free list or arena.
    m_heldReferences.back().release();
    m_heldReferences.pop_back();
  }

  // From here on, values dropped by other values are refused by doReturnObject(), because the
  // arenas are already ending them.
  setInReset(true);
  m_xstringAdapterAllocator.reset();
  m_xstringAllocator.reset();
  m_xstringCachedAllocator.reset();
  m_xstringReferenceAllocator.reset();
  m_xnumberAllocator.reset();
  m_xnodesetAllocator.reset();
  m_xnodesetNodeProxyAllocator.reset();
  m_xtokenNumberAdapterAllocator.reset();
  m_xtokenStringAdapterAllocator.reset();
  for (XObject *object : m_otherObjects) {
    // Passing true gets past the in-reset refusal and leaves the list unchanged, which keeps this
    // loop's iterators valid; the list is cleared afterwards.
    doReturnObject(object, true);
  }
  m_otherObjects.clear();
  // The objects in the free lists ended with their arenas above. Dropping the pointers keeps a
  // later create call from handing out a dead object.
  m_xnumberCache.clear();
  m_xnodesetCache.clear();
  m_xstringCache.clear();
  setInReset(false);
}

XObjectPtr XObjectFactoryDefault::createBoolean(bool value) {
  // Nothing is allocated: each call adds a reference to one of the two members, and
  // doReturnObject() leaves them alone when the count falls to zero.
  return XObjectPtr(value ? &m_xbooleanTrue : &m_xbooleanFalse);
}

XObjectPtr XObjectFactoryDefault::createNodeSet(KestroNode *node) {
  // Node proxies have no free list: a returned one is destroyed in its arena and the next call
  // builds another.
  return make(m_xnodesetNodeProxyAllocator, node, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createNodeSet(XPathExecutionContext::GetCachedNodeList &nodes) {
  if (!m_xnodesetCache.empty()) {
    XNodeSet *const recycled = m_xnodesetCache.back();
    m_xnodesetCache.pop_back();
    recycled->set(nodes);
    return XObjectPtr(recycled);
  }
  // Room for the set to be kept when it comes back: returning must not allocate.
  m_xnodesetCache.reserve(s_freeListMax);
  return make(m_xnodesetAllocator, nodes, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createNumber(const XToken &token) {
  return make(m_xtokenNumberAdapterAllocator, token, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createNumber(double value) {
  // A kept number already has this factory as owner, so it needs only its new value and a fresh
  // handle, not adopt().
  if (!m_xnumberCache.empty()) {
    XNumber *const recycled = m_xnumberCache.back();
    m_xnumberCache.pop_back();
    recycled->set(value);
    return XObjectPtr(recycled);
  }
  m_xnumberCache.reserve(s_freeListMax);
  return make(m_xnumberAllocator, value, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createString(XPathExecutionContext::GetCachedString &text) {
  return make(m_xstringCachedAllocator, text, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createString(const XToken &token) {
  return make(m_xtokenStringAdapterAllocator, token, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createString(const KestroDOMChar *units, size_type length) {
  // This overload does not take from the free list, but its strings go back to it, so room is
  // reserved here too.
  m_xstringCache.reserve(s_freeListMax);
  return make(m_xstringAllocator, units, length, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createString(const KestroDOMChar *units) {
  m_xstringCache.reserve(s_freeListMax);
  return make(m_xstringAllocator, units, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createString(const KestroDOMString &text) {
  if (!m_xstringCache.empty()) {
    XString *const recycled = m_xstringCache.back();
    // The text is set while the string is still in the free list: if copying throws, the string
    // stays there for a later call.
    recycled->set(text);
    m_xstringCache.pop_back();
    return XObjectPtr(recycled);
  }
  m_xstringCache.reserve(s_freeListMax);
  return make(m_xstringAllocator, text, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createStringReference(const KestroDOMString &text) {
  return make(m_xstringReferenceAllocator, text, getMemoryManager());
}

XObjectPtr XObjectFactoryDefault::createStringAdapter(const XObjectPtr &value,
                                                      XPathExecutionContext &executionContext) {
  return make(m_xstringAdapterAllocator, value, getMemoryManager(), &executionContext);
}

XObjectPtr XObjectFactoryDefault::createUnknown(const KestroDOMString &name) {
  MemoryManager &manager = getMemoryManager();
  // Makes room before anything is built, so the push_back below cannot fail and leave an object
  // that nobody tracks. With 3 objects listed, this asks for room for 4.
  m_otherObjects.reserve(m_otherObjects.size() + 1);
  void *const storage = manager.allocate(sizeof(XUnknown));
  XUnknown *object = nullptr;
  try {
    object = ::new (storage) XUnknown(name, manager);
  } catch (...) {
    manager.deallocate(storage);
    throw;
  }
  m_otherObjects.push_back(object);
  return adopt(object);
}

void XObjectFactoryDefault::holdReference(XObjectPtr value) {
  // The handle is moved, so the count does not change. A value passed in twice is held twice, and
  // both references go at reset().
  m_heldReferences.push_back(std::move(value));
}

namespace {

/// Keeps a returned object for reuse while the free list has room; otherwise
/// destroys it in its arena.
template <class T, class List, class Alloc>
bool keepOrDestroy(T *object, List &freeList, Alloc &allocator, std::size_t limit) {
  // Checking the capacity as well as the limit means push_back never reallocates while a value is
  // being returned. With the limit of 40 and 40 slots reserved, the 40th object is kept and the
  // 41st is destroyed; with no room reserved, even the first is destroyed.
  if (freeList.size() < limit && freeList.size() < freeList.capacity()) {
    freeList.push_back(object);
    return true;
  }
  return allocator.destroyObject(object);
}

} // namespace

// Returns true when the object was kept or destroyed here, false when it was left alone. Only
// reset() passes inReset as true, for the objects it ends one by one.
bool XObjectFactoryDefault::doReturnObject(XObject *object, bool inReset) {
  if (object == nullptr || object->getFactory() != this) {
    return false; // not one of ours: never keep or destroy it
  }
  if (this->inReset() && !inReset) {
    // reset() is destroying everything: the object goes with its arena.
    return false;
  }
  // The casts below are unchecked, so each type must lead to the class and arena that made()
  // objects of that type came from.
  switch (getRealType(*object)) {
  case XObject::eTypeNumber:
    return keepOrDestroy(static_cast<XNumber *>(object), m_xnumberCache, m_xnumberAllocator,
                         s_freeListMax);
  case XObject::eTypeString:
    return keepOrDestroy(static_cast<XString *>(object), m_xstringCache, m_xstringAllocator,
                         s_freeListMax);
  case XObject::eTypeNodeSet: {
    XNodeSet *const nodeSet = static_cast<XNodeSet *>(object);
    if (m_xnodesetCache.size() < s_freeListMax &&
        m_xnodesetCache.size() < m_xnodesetCache.capacity()) {
      // A kept set lets go of its borrowed list now; otherwise the list would stay tied up until
      // the set was reused or the factory reset.
      nodeSet->release();
      m_xnodesetCache.push_back(nodeSet);
      return true;
    }
    return m_xnodesetAllocator.destroyObject(nodeSet);
  }
  case XObject::eTypeStringReference:
    return m_xstringReferenceAllocator.destroyObject(static_cast<XStringReference *>(object));
  case XObject::eTypeStringAdapter:
    return m_xstringAdapterAllocator.destroyObject(static_cast<XStringAdapter *>(object));
  case XObject::eTypeStringCached:
    return m_xstringCachedAllocator.destroyObject(static_cast<XStringCached *>(object));
  case XObject::eTypeXTokenNumberAdapter:
    return m_xtokenNumberAdapterAllocator.destroyObject(static_cast<XTokenNumberAdapter *>(object));
  case XObject::eTypeXTokenStringAdapter:
    return m_xtokenStringAdapterAllocator.destroyObject(static_cast<XTokenStringAdapter *>(object));
  case XObject::eTypeNodeSetNodeProxy:
    return m_xnodesetNodeProxyAllocator.destroyObject(static_cast<XNodeSetNodeProxy *>(object));
  // The booleans are members of the factory and must never be destroyed or put in a free list.
  case XObject::eTypeBoolean:
  case XObject::eTypeNull:
    return false;
  default: {
    // Values built outside the arenas, such as those of createUnknown(), are found by a linear
    // search; an object not listed is left untouched.
    const auto found = std::find(m_otherObjects.begin(), m_otherObjects.end(), object);
    if (found == m_otherObjects.end()) {
      return false;
    }
    if (!inReset) {
      // Outside reset() the entry must go before the object does, or reset() would later destroy
      // it a second time.
      m_otherObjects.erase(found);
    }
    deleteObject(object);
    return true;
  }
  }
}

} // namespace kestro
