// The XPath value: boolean, number, string, node-set or result tree fragment.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroReferenceCountedObject.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/serializer/FormatterListener.hpp"

namespace kestro {

class KestroDocumentFragment;
class KestroNode;
class NodeRefListBase;
class XObjectFactory;
class XObjectTypeCallback;
class XPathExecutionContext;

/// An XPath value. Values are reference counted (see XObjectPtr) and made by an
/// XObjectFactory, which gets each one back when its last reference goes; a value
/// made outside a factory is never returned anywhere. Every value can give its
/// boolean, number and string forms; node-sets and result tree fragments also give
/// themselves as node lists or fragments. Conversions are computed lazily and, where
/// they cost something, cached in the value. Values belong to one thread.
class XObject : public KestroReferenceCountedObject {
public:
  /// The public types (0-6) and the real types the factory tells apart (8-13).
  enum eObjectType {
    eTypeNull = 0,
    eTypeUnknown = 1,
    eTypeBoolean = 2,
    eTypeNumber = 3,
    eTypeString = 4,
    eTypeNodeSet = 5,
    eTypeResultTreeFrag = 6,
    eTypeUserDefined = 7,
    eTypeStringReference = 8,
    eTypeStringAdapter = 9,
    eTypeStringCached = 10,
    eTypeXTokenNumberAdapter = 11,
    eTypeXTokenStringAdapter = 12,
    eTypeNodeSetNodeProxy = 13,
    eUnknown
  };

  using MemberFunctionPtr = FormatterListener::MemberFunctionPtr;
  using size_type = KestroDOMString::size_type;

  /// The error of a conversion a value does not have.
  class XObjectException : public KestroXPathException {
  public:
    XObjectException(const KestroDOMString &message, MemoryManager &manager);
  };

  /// nodeset() of a value that is no node-set, rtree() of one that has no fragment.
  class XObjectInvalidConversionException : public XObjectException {
  public:
    /// "Cannot convert '<fromType>' to '<toType>'.", in storage from `manager`
    /// (an exception memory manager).
    XObjectInvalidConversionException(const KestroDOMString &fromType,
                                      const KestroDOMString &toType, MemoryManager &manager);
    const KestroDOMChar *getType() const override;
  };

  /// Makes the type strings (and the fragment proxies' node names); library start.
  static void initialize(MemoryManager &manager);
  static void terminate();

  static const KestroDOMString &s_booleanString;            ///< "boolean"
  static const KestroDOMString &s_falseString;              ///< "false"
  static const KestroDOMString &s_nodesetString;            ///< "node-set"
  static const KestroDOMString &s_numberString;             ///< "number"
  static const KestroDOMString &s_resultTreeFragmentString; ///< "result tree fragment"
  static const KestroDOMString &s_stringString;             ///< "string"
  static const KestroDOMString &s_trueString;               ///< "true"

  XObject(eObjectType objectType, MemoryManager &manager);
  /// A copy is a new value: no references, no factory.
  XObject(const XObject &source);
  XObject &operator=(const XObject &) = delete;
  ~XObject() override;

  /// Does nothing: the factory keeps no count of its own.
  void referenced() override;
  /// The last reference went: back to the factory, if there is one.
  void dereferenced() override;
  unsigned int getReferenceCount() const noexcept override;

  virtual const KestroDOMString &getTypeString() const = 0;

  /// The number form without a context; by default the number of str().
  virtual double num() const;
  virtual double num(XPathExecutionContext &executionContext) const;
  virtual bool boolean(XPathExecutionContext &executionContext) const = 0;

  /// Appends the string form.
  virtual void str(KestroDOMString &theBuffer) const = 0;
  virtual void str(XPathExecutionContext &executionContext, KestroDOMString &theBuffer) const = 0;
  /// Passes the string form in one (units, length) call of `function` on
  /// `formatterListener`; nothing is passed for an empty string.
  virtual void str(FormatterListener &formatterListener, MemberFunctionPtr function) const = 0;
  virtual void str(XPathExecutionContext &executionContext, FormatterListener &formatterListener,
                   MemberFunctionPtr function) const = 0;
  /// The string form, valid while the value lives and is not changed.
  virtual const KestroDOMString &str() const = 0;
  virtual const KestroDOMString &str(XPathExecutionContext &executionContext) const = 0;
  /// The length of the string form in UTF-16 units.
  virtual double stringLength(XPathExecutionContext &executionContext) const = 0;

  /// The value as a result tree fragment; throws XObjectInvalidConversionException
  /// for values that have none.
  virtual const KestroDocumentFragment &rtree() const;
  /// The value as a node list; throws XObjectInvalidConversionException for values
  /// that are no node-sets.
  virtual const NodeRefListBase &nodeset() const;

  /// Calls the callback's visit operation for this value's type.
  virtual void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const = 0;
  virtual void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) = 0;

  eObjectType getType() const noexcept { return m_objectType; }
  XObjectFactory *getFactory() const noexcept { return m_factory; }
  MemoryManager &getMemoryManager() const noexcept { return m_memoryManager; }

  // The XPath comparisons, with `this` on the left. No comparison takes a short
  // cut for a value compared with itself: an empty node-set is not equal to
  // itself, and a node-set may differ from itself.
  bool equals(const XObject &other, XPathExecutionContext &executionContext) const;
  bool notEquals(const XObject &other, XPathExecutionContext &executionContext) const;
  bool lessThan(const XObject &other, XPathExecutionContext &executionContext) const;
  bool lessThanOrEquals(const XObject &other, XPathExecutionContext &executionContext) const;
  bool greaterThan(const XObject &other, XPathExecutionContext &executionContext) const;
  bool greaterThanOrEquals(const XObject &other, XPathExecutionContext &executionContext) const;

  // --- conversions shared by the engine ----------------------------------------------------

  /// False for NaN and both zeros.
  static bool boolean(double number);
  static bool boolean(const KestroDOMString &string);
  static bool boolean(const NodeRefListBase &nodes);

  /// "true" or "false".
  static const KestroDOMString &string(bool value);
  static void string(bool value, KestroDOMString &theBuffer);
  static void string(bool value, FormatterListener &formatterListener, MemberFunctionPtr function);
  /// The XPath string form of a number, appended.
  static void string(double number, KestroDOMString &theBuffer);
  static void string(double number, FormatterListener &formatterListener,
                     MemberFunctionPtr function);
  /// The string value of a node, appended. With a context that has whitespace
  /// stripping rules, text nodes the context strips are left out.
  static void string(const KestroNode &node, KestroDOMString &theBuffer);
  static void string(const KestroNode &node, XPathExecutionContext &executionContext,
                     KestroDOMString &theBuffer);
  static void string(const KestroNode &node, FormatterListener &formatterListener,
                     MemberFunctionPtr function);
  static void string(const KestroNode &node, XPathExecutionContext &executionContext,
                     FormatterListener &formatterListener, MemberFunctionPtr function);
  /// The string value of the first node; nothing for an empty list.
  static void string(const NodeRefListBase &nodes, KestroDOMString &theBuffer);
  static void string(const NodeRefListBase &nodes, XPathExecutionContext &executionContext,
                     KestroDOMString &theBuffer);

  static double number(bool value) { return value ? 1.0 : 0.0; }
  static double number(const KestroDOMString &string, MemoryManager &manager);
  /// The number of the node's string value.
  static double number(XPathExecutionContext &executionContext, const KestroNode &node);
  /// The number of the first node; NaN for an empty list.
  static double number(XPathExecutionContext &executionContext, const NodeRefListBase &nodes);

protected:
  /// The type the factory files the object under.
  virtual eObjectType getRealType() const;

  /// Throws XObjectInvalidConversionException from this value's type to `toType`.
  [[noreturn]] void throwInvalidConversion(const KestroDOMString &toType) const;

private:
  friend class XObjectFactory;

  void setFactory(XObjectFactory *factory) noexcept { m_factory = factory; }

  const eObjectType m_objectType;
  XObjectFactory *m_factory = nullptr;
  MemoryManager &m_memoryManager;
};

} // namespace kestro
