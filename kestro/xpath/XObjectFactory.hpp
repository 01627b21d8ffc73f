// The interface through which every XPath value is made.
#pragma once

#include "kestro/xpath/XObjectPtr.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "kestro/xpath/XPathExpression.hpp"

namespace kestro {

/// Makes XPath values and gets them back when their last reference goes. Every
/// value made here records the factory as its owner; reset() ends all of them at
/// once. A factory serves one execution context at a time.
class XObjectFactory {
public:
  using XToken = XPathExpression::XToken;
  using size_type = KestroDOMString::size_type;

  explicit XObjectFactory(MemoryManager &manager) : m_memoryManager(manager) {}
  XObjectFactory(const XObjectFactory &) = delete;
  XObjectFactory &operator=(const XObjectFactory &) = delete;
  virtual ~XObjectFactory();

  /// Ends every value this factory made and every reference it holds.
  virtual void reset() = 0;

  virtual XObjectPtr createBoolean(bool value) = 0;
  /// A node-set of the one node; an empty set for null. The node is borrowed.
  virtual XObjectPtr createNodeSet(KestroNode *node) = 0;
  /// Takes the borrowed list over; the value gives it back to its context.
  virtual XObjectPtr createNodeSet(XPathExecutionContext::GetCachedNodeList &nodes) = 0;
  /// Presents the token's number; the token must outlive the value.
  virtual XObjectPtr createNumber(const XToken &token) = 0;
  virtual XObjectPtr createNumber(double value) = 0;
  /// Takes the borrowed string over; the value gives it back to its context.
  virtual XObjectPtr createString(XPathExecutionContext::GetCachedString &text) = 0;
  /// Presents the token's text; the token must outlive the value.
  virtual XObjectPtr createString(const XToken &token) = 0;
  virtual XObjectPtr createString(const KestroDOMChar *units, size_type length) = 0;
  virtual XObjectPtr createString(const KestroDOMChar *units) = 0;
  virtual XObjectPtr createString(const KestroDOMString &text) = 0;
  /// Refers to `text` without copying it; the string must outlive the value.
  virtual XObjectPtr createStringReference(const KestroDOMString &text) = 0;
  /// Presents the string form of another value.
  virtual XObjectPtr createStringAdapter(const XObjectPtr &value,
                                         XPathExecutionContext &executionContext) = 0;
  /// The value of an undefined variable called `name`.
  virtual XObjectPtr createUnknown(const KestroDOMString &name) = 0;
  /// Keeps `value` alive until reset().
  virtual void holdReference(XObjectPtr value) = 0;

  /// Called by a value whose last reference went; true when this factory took it.
  bool returnObject(XObject *object) { return doReturnObject(object, false); }

  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  /// True while reset() destroys the values: values that refer to values of the
  /// same factory must not release them then, as those may be gone already.
  bool inReset() const noexcept { return m_inReset; }

protected:
  void setInReset(bool inReset) noexcept { m_inReset = inReset; }

  virtual bool doReturnObject(XObject *object, bool inReset = false) = 0;

  static XObject::eObjectType getRealType(const XObject &object) { return object.getRealType(); }
  /// Marks `object` as made by `factory`.
  static void setFactory(XObject &object, XObjectFactory *factory) noexcept {
    object.setFactory(factory);
  }
  /// Destroys an object built in storage from this factory's memory manager.
  void deleteObject(const XObject *object) const noexcept;

private:
  MemoryManager &m_memoryManager;
  bool m_inReset = false;
};

} // namespace kestro
