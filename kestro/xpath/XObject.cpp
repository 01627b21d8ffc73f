/*
 * Carries out the XPath comparisons and conversions that the value types share. The six public
 * comparisons pass an operator to compareValues(), which settles unknown and null values, sends
 * node-sets to the node-set helpers and compares the rest as numbers, booleans or strings. The
 * node-set helpers look for one node or pair that satisfies the operator, reading node text
 * through a walker with a borrowed scratch string. The type names and boolean words are shared
 * statics, so initialize() has to run before they are used and terminate() after their last use.
 */
#include "kestro/xpath/XObject.hpp"

#include "kestro/dom/DOMServices.hpp"
#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XObjectResultTreeFragProxyText.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"

#include <algorithm>

namespace kestro {

namespace {

// The public references further down are bound to these objects, which initialize() fills and
// terminate() empties in place. The references therefore never need rebinding, but text read
// through them is gone after terminate().
KestroDOMString s_boolean;
KestroDOMString s_false;
KestroDOMString s_nodeset;
KestroDOMString s_number;
KestroDOMString s_resultTreeFragment;
KestroDOMString s_string;
KestroDOMString s_true;

const KestroDOMChar s_invalidConversionType[] = u"XObjectInvalidConversionException";

MemoryManager &exceptionManagerOf(MemoryManager &manager) {
  MemoryManager *const exceptionManager = manager.getExceptionMemoryManager();
  // A manager that names no exception manager serves for the exception's storage itself.
  return exceptionManager != nullptr ? *exceptionManager : manager;
}

// Returns the finished text by value so that the exception's constructor can build it within its
// initializer list, before the base class takes it.
KestroDOMString invalidConversionMessage(const KestroDOMString &fromType,
                                         const KestroDOMString &toType, MemoryManager &manager) {
  KestroDOMString message(manager);
  KestroMessageLoader::getMessage(message, KestroMessages::CannotConvert_2Param, fromType, toType);
  return message;
}

// --- comparisons ---------------------------------------------------------------------------

enum class Operator {
  equals,
  notEquals,
  lessThan,
  lessThanOrEquals,
  greaterThan,
  greaterThanOrEquals
};

// Separates the two operators that may compare strings from the four ordering ones, which compare
// numbers.
bool isEquality(Operator op) { return op == Operator::equals || op == Operator::notEquals; }

/// The operator that gives the same answer with the operands exchanged.
Operator mirrored(Operator op) {
  // Exchanging operands is not negation: 3 < x becomes x > 3, not x >= 3. Equality and inequality
  // are symmetric and pass through unchanged.
  switch (op) {
  case Operator::lessThan:
    return Operator::greaterThan;
  case Operator::lessThanOrEquals:
    return Operator::greaterThanOrEquals;
  case Operator::greaterThan:
    return Operator::lessThan;
  case Operator::greaterThanOrEquals:
    return Operator::lessThanOrEquals;
  default:
    return op;
  }
}

// The numeric comparisons of this file all come through here, which leaves the treatment of NaN to
// DoubleSupport alone.
bool compareNumbers(double lhs, double rhs, Operator op) {
  switch (op) {
  case Operator::equals:
    return DoubleSupport::equal(lhs, rhs);
  case Operator::notEquals:
    return DoubleSupport::notEqual(lhs, rhs);
  case Operator::lessThan:
    return DoubleSupport::lessThan(lhs, rhs);
  case Operator::lessThanOrEquals:
    return DoubleSupport::lessThanOrEqual(lhs, rhs);
  case Operator::greaterThan:
    return DoubleSupport::greaterThan(lhs, rhs);
  case Operator::greaterThanOrEquals:
    return DoubleSupport::greaterThanOrEqual(lhs, rhs);
  }
  return false;
}

/// Walks the string values of a node list, one node at a time, in one scratch
/// string borrowed from the context.
class NodeStrings {
public:
  NodeStrings(const NodeRefListBase &nodes, XPathExecutionContext &executionContext)
      : m_nodes(nodes), m_context(executionContext), m_scratch(executionContext) {}

  /// Moves to the next non-null node; false at the end.
  bool next() {
    const NodeRefListBase::size_type length = m_nodes.getLength();
    while (m_position < length) {
      // The position moves on before the null test, so a null entry is passed over once and the
      // next call resumes behind the node just returned.
      const KestroNode *const node = m_nodes.item(m_position++);
      if (node != nullptr) {
        KestroDOMString &text = m_scratch.get();
        // string() appends, so without this a node "b" read after a node "a" would come out as
        // "ab".
        text.clear();
        XObject::string(*node, m_context, text);
        return true;
      }
    }
    return false;
  }

  // Meaningful only after next() has returned true. The next call overwrites the same string, so a
  // caller that keeps the text must copy it.
  const KestroDOMString &text() const { return m_scratch.get(); }
  // Converts the current text anew on each call; callers that need the number twice should hold on
  // to it.
  double number() const { return DoubleSupport::toDouble(text(), m_context.getMemoryManager()); }

private:
  const NodeRefListBase &m_nodes;
  XPathExecutionContext &m_context;
  // Each walker has its own scratch string, so one can stay in use while another walks the same
  // list.
  XPathExecutionContext::GetCachedString m_scratch;
  NodeRefListBase::size_type m_position = 0;
};

// True if at least one node satisfies `op`, which makes an empty list false for both operators.
// The nodes "a" and "b" against "a" are true for equals through the first and for notEquals
// through the second.
bool nodeSetWithString(const NodeRefListBase &nodes, const KestroDOMString &value, Operator op,
                       XPathExecutionContext &executionContext) {
  // Anything other than equals is treated as notEquals here, so callers must keep the ordering
  // operators out.
  const bool wantEqual = op == Operator::equals;
  for (NodeStrings strings(nodes, executionContext); strings.next();) {
    if ((strings.text() == value) == wantEqual) {
      return true;
    }
  }
  return false;
}

// Stops at the first node whose number satisfies `op`. The node stays on the left, so a caller
// with the number on the left has to mirror the operator first.
bool nodeSetWithNumber(const NodeRefListBase &nodes, double value, Operator op,
                       XPathExecutionContext &executionContext) {
  for (NodeStrings strings(nodes, executionContext); strings.next();) {
    if (compareNumbers(strings.number(), value, op)) {
      return true;
    }
  }
  return false;
}

/// The smallest and largest numbers of a node list's string values, NaN left out.
struct NumberRange {
  // While this is false the two bounds are mere placeholders and must not be compared: a list with
  // nothing but NaN would otherwise look like one holding 0.
  bool any = false;
  double lowest = 0.0;
  double highest = 0.0;
};

NumberRange numberRange(const NodeRefListBase &nodes, XPathExecutionContext &executionContext) {
  NumberRange range;
  for (NodeStrings strings(nodes, executionContext); strings.next();) {
    const double number = strings.number();
    // NaN satisfies no ordering relation, and as the first bound it would stick, since std::min
    // and std::max keep their first argument when the comparison with NaN fails.
    if (DoubleSupport::isNaN(number)) {
      continue;
    }
    if (!range.any) {
      range.any = true;
      // The first number sets both bounds. Starting from the 0.0 defaults instead would give 5 and
      // 8 a lowest value of 0.
      range.lowest = range.highest = number;
    } else {
      range.lowest = std::min(range.lowest, number);
      range.highest = std::max(range.highest, number);
    }
  }
  return range;
}

bool sameStringEverywhere(const NodeRefListBase &nodes, const KestroDOMString &value,
                          XPathExecutionContext &executionContext) {
  // Searches for a counterexample, so the walk ends at the first node whose text differs.
  return !nodeSetWithString(nodes, value, Operator::notEquals, executionContext);
}

bool nodeSetWithNodeSet(const NodeRefListBase &lhs, const NodeRefListBase &rhs, Operator op,
                        XPathExecutionContext &executionContext) {
  // Each operator needs a pair of nodes, so an empty side makes even notEquals false.
  if (lhs.getLength() == 0 || rhs.getLength() == 0) {
    return false;
  }
  MemoryManager &manager = executionContext.getMemoryManager();
  switch (op) {
  case Operator::equals: {
    // Keep the strings of the smaller set, sorted, and look each string of the
    // other set up once.
    const bool lhsSmaller = lhs.getLength() <= rhs.getLength();
    // With 3 nodes against 1000, three strings are stored and each of the 1000 probes is a short
    // binary search. Equality is symmetric, so exchanging the sides needs no mirrored operator.
    const NodeRefListBase &kept = lhsSmaller ? lhs : rhs;
    const NodeRefListBase &probed = lhsSmaller ? rhs : lhs;
    KestroVector<KestroDOMString> strings(manager);
    // The node count is an upper bound, since the walker leaves null nodes out.
    strings.reserve(kept.getLength());
    for (NodeStrings keptStrings(kept, executionContext); keptStrings.next();) {
      strings.push_back(keptStrings.text());
    }
    // With one string a plain scan does the job without sorting.
    if (strings.size() == 1) {
      return nodeSetWithString(probed, strings.front(), Operator::equals, executionContext);
    }
    // Sorting and searching must share this ordering, because binary_search is only valid on a
    // range sorted by the same predicate.
    const auto less = [](const KestroDOMString &a, const KestroDOMString &b) {
      return a.compare(b) < 0;
    };
    std::sort(strings.begin(), strings.end(), less);
    for (NodeStrings probedStrings(probed, executionContext); probedStrings.next();) {
      if (std::binary_search(strings.begin(), strings.end(), probedStrings.text(), less)) {
        return true;
      }
    }
    return false;
  }
  case Operator::notEquals: {
    // Some pair differs unless every string of both sets is one and the same.
    NodeStrings first(lhs, executionContext);
    // No non-null node on the left means there is no pair to differ.
    if (!first.next()) {
      return false;
    }
    KestroDOMString value(first.text(), manager);
    // The left set's first string is the yardstick for both. {"a"} against {"a", "a"} gives false;
    // against {"a", "b"} the "b" on the right gives true. The right set is walked only if the left
    // one is uniform.
    return !sameStringEverywhere(lhs, value, executionContext) ||
           !sameStringEverywhere(rhs, value, executionContext);
  }
  default: {
    // Some pair satisfies the relation exactly when the extreme values do.
    const NumberRange left = numberRange(lhs, executionContext);
    // Without a usable number on the left no pair can satisfy the relation, so the right set is
    // not walked at all.
    if (!left.any) {
      return false;
    }
    const NumberRange right = numberRange(rhs, executionContext);
    if (!right.any) {
      return false;
    }
    // For the less-than operators the best chance is the lowest left value against the highest
    // right one; for the greater-than operators it is the reverse. With {1, 9} and {4}, `<` tests
    // 1 < 4 and `>` tests 9 > 4, and both hold.
    const bool leftLow = op == Operator::lessThan || op == Operator::lessThanOrEquals;
    return compareNumbers(leftLow ? left.lowest : left.highest,
                          leftLow ? right.highest : right.lowest, op);
  }
  }
}

/// The node-set on the left of `op`, any value on the right.
bool nodeSetWithValue(const NodeRefListBase &nodes, const XObject &value, Operator op,
                      XPathExecutionContext &executionContext) {
  switch (value.getType()) {
  case XObject::eTypeBoolean:
    // Against a boolean the set counts as a whole, by whether it has nodes, and no node text is
    // read. An empty set therefore equals false, and it is also less than true, as 0 < 1.
    return compareNumbers(XObject::number(XObject::boolean(nodes)),
                          XObject::number(value.boolean(executionContext)), op);
  case XObject::eTypeNumber:
    return nodeSetWithNumber(nodes, value.num(executionContext), op, executionContext);
  case XObject::eTypeString:
  case XObject::eTypeResultTreeFrag:
    // A result tree fragment counts as its string value, as a one-node set would.
    if (isEquality(op)) {
      return nodeSetWithString(nodes, value.str(executionContext), op, executionContext);
    }
    // Ordering is numeric even against a string: a node "9" is less than "10", although as text it
    // would sort after it.
    return nodeSetWithNumber(nodes, value.num(executionContext), op, executionContext);
  case XObject::eTypeNodeSet:
    return nodeSetWithNodeSet(nodes, value.nodeset(), op, executionContext);
  default:
    return false;
  }
}

// The order of the tests is the rule of precedence: unknown on the left, null, node-set, then
// boolean before number before string. Moving a test changes answers, because a pair of mixed
// types matches more than one of them.
bool compareValues(const XObject &lhs, const XObject &rhs, Operator op,
                   XPathExecutionContext &executionContext) {
  const XObject::eObjectType lhsType = lhs.getType();
  const XObject::eObjectType rhsType = rhs.getType();
  if (lhsType == XObject::eTypeUnknown) {
    return op == Operator::notEquals;
  }
  // Null equals only null and takes part in no ordering, so the ordering operators give false here
  // even for two nulls.
  if (lhsType == XObject::eTypeNull || rhsType == XObject::eTypeNull) {
    if (op == Operator::equals) {
      return lhsType == rhsType;
    }
    return op == Operator::notEquals && lhsType != rhsType;
  }
  if (lhsType == XObject::eTypeNodeSet) {
    return nodeSetWithValue(lhs.nodeset(), rhs, op, executionContext);
  }
  if (rhsType == XObject::eTypeNodeSet) {
    // The helper wants the node-set on the left, so the operands change places and the operator is
    // mirrored: 3 < nodes is asked as nodes > 3.
    return nodeSetWithValue(rhs.nodeset(), lhs, mirrored(op), executionContext);
  }
  // An unknown value on the right takes part through its forms: false, NaN and
  // its message text.
  if (!isEquality(op)) {
    // Two strings are ordered as numbers too, so "10" < "9" is false.
    return compareNumbers(lhs.num(executionContext), rhs.num(executionContext), op);
  }
  const bool wantEqual = op == Operator::equals;
  // Boolean goes first: true = 2 holds because 2 converts to true, whereas as numbers 1 = 2 would
  // fail.
  if (lhsType == XObject::eTypeBoolean || rhsType == XObject::eTypeBoolean) {
    return (lhs.boolean(executionContext) == rhs.boolean(executionContext)) == wantEqual;
  }
  if (lhsType == XObject::eTypeNumber || rhsType == XObject::eTypeNumber) {
    return compareNumbers(lhs.num(executionContext), rhs.num(executionContext), op);
  }
  // Neither side is a boolean, number or node-set by now, so the string forms decide, character
  // for character.
  return (lhs.str(executionContext) == rhs.str(executionContext)) == wantEqual;
}

} // namespace

// --- statics -------------------------------------------------------------------------------

const KestroDOMString &XObject::s_booleanString = s_boolean;
const KestroDOMString &XObject::s_falseString = s_false;
const KestroDOMString &XObject::s_nodesetString = s_nodeset;
const KestroDOMString &XObject::s_numberString = s_number;
const KestroDOMString &XObject::s_resultTreeFragmentString = s_resultTreeFragment;
const KestroDOMString &XObject::s_stringString = s_string;
const KestroDOMString &XObject::s_trueString = s_true;

// Run this before a value is asked for its type name or a boolean for its text, as both hand out
// references to these strings.
void XObject::initialize(MemoryManager &manager) {
  s_boolean.reset(manager, u"boolean");
  s_false.reset(manager, u"false");
  s_nodeset.reset(manager, u"node-set");
  s_number.reset(manager, u"number");
  s_resultTreeFragment.reset(manager, u"result tree fragment");
  s_string.reset(manager, u"string");
  s_true.reset(manager, u"true");
  XObjectResultTreeFragProxyText::initialize(manager);
}

void XObject::terminate() {
  // Undone in the opposite order to initialize(), with the fragment proxies first.
  XObjectResultTreeFragProxyText::terminate();
  for (KestroDOMString *text :
       {&s_boolean, &s_false, &s_nodeset, &s_number, &s_resultTreeFragment, &s_string, &s_true}) {
    // Swapping with a temporary hands the old storage to an object that dies at once, so no memory
    // is held on to between terminate() and a later initialize().
    KestroDOMString().swap(*text);
  }
}

// --- exceptions ----------------------------------------------------------------------------

XObject::XObjectException::XObjectException(const KestroDOMString &message, MemoryManager &manager)
    : KestroXPathException(message, manager) {}

XObject::XObjectInvalidConversionException::XObjectInvalidConversionException(
    const KestroDOMString &fromType, const KestroDOMString &toType, MemoryManager &manager)
    : XObjectException(invalidConversionMessage(fromType, toType, manager), manager) {}

const KestroDOMChar *XObject::XObjectInvalidConversionException::getType() const {
  return s_invalidConversionType;
}

// --- the object ----------------------------------------------------------------------------

XObject::XObject(eObjectType objectType, MemoryManager &manager)
    : m_objectType(objectType), m_memoryManager(manager) {}

// The factory pointer keeps its null default, so a copy whose last reference goes is not handed to
// the source's factory.
XObject::XObject(const XObject &source)
    : KestroReferenceCountedObject(source), m_objectType(source.m_objectType),
      m_memoryManager(source.m_memoryManager) {}

XObject::~XObject() = default;

void XObject::referenced() {}

void XObject::dereferenced() {
  if (m_factory != nullptr) {
    // The factory may destroy or reuse the object in this call, so no member may be touched after
    // it.
    m_factory->returnObject(this);
  }
}

unsigned int XObject::getReferenceCount() const noexcept {
  return KestroReferenceCountedObject::getReferenceCount();
}

// Goes through the text, which suits string-like values. A type that holds a number overrides
// this, as XNumber does, and avoids the round trip.
double XObject::num() const { return DoubleSupport::toDouble(str(), m_memoryManager); }

double XObject::num(XPathExecutionContext &executionContext) const {
  return DoubleSupport::toDouble(str(executionContext), m_memoryManager);
}

// There is no return statement because throwInvalidConversion() is [[noreturn]]; types that do
// have a fragment override this.
const KestroDocumentFragment &XObject::rtree() const {
  throwInvalidConversion(s_resultTreeFragmentString);
}

const NodeRefListBase &XObject::nodeset() const { throwInvalidConversion(s_nodesetString); }

// The same as getType() unless a derived class overrides it to be filed under a finer type.
XObject::eObjectType XObject::getRealType() const { return m_objectType; }

void XObject::throwInvalidConversion(const KestroDOMString &toType) const {
  // The source name comes from the virtual getTypeString(), so nodeset() on a number reports
  // "number" and "node-set".
  throw XObjectInvalidConversionException(getTypeString(), toType,
                                          exceptionManagerOf(m_memoryManager));
}

// --- comparisons ---------------------------------------------------------------------------

bool XObject::equals(const XObject &other, XPathExecutionContext &executionContext) const {
  return compareValues(*this, other, Operator::equals, executionContext);
}

bool XObject::notEquals(const XObject &other, XPathExecutionContext &executionContext) const {
  // Not the negation of equals(): the nodes "a" and "b" are both equal and not equal to the string
  // "a", and an empty node-set is neither.
  return compareValues(*this, other, Operator::notEquals, executionContext);
}

bool XObject::lessThan(const XObject &other, XPathExecutionContext &executionContext) const {
  return compareValues(*this, other, Operator::lessThan, executionContext);
}

bool XObject::lessThanOrEquals(const XObject &other,
                               XPathExecutionContext &executionContext) const {
  return compareValues(*this, other, Operator::lessThanOrEquals, executionContext);
}

bool XObject::greaterThan(const XObject &other, XPathExecutionContext &executionContext) const {
  return compareValues(*this, other, Operator::greaterThan, executionContext);
}

bool XObject::greaterThanOrEquals(const XObject &other,
                                  XPathExecutionContext &executionContext) const {
  return compareValues(*this, other, Operator::greaterThanOrEquals, executionContext);
}

// --- conversions ---------------------------------------------------------------------------

bool XObject::boolean(double number) { return !DoubleSupport::isNaN(number) && number != 0.0; }

// Only emptiness counts, so the strings "false" and "0" are both true.
bool XObject::boolean(const KestroDOMString &string) { return !string.empty(); }

// Counts entries without looking at them, so one node with empty text already makes the set true.
bool XObject::boolean(const NodeRefListBase &nodes) { return nodes.getLength() != 0; }

const KestroDOMString &XObject::string(bool value) { return value ? s_trueString : s_falseString; }

void XObject::string(bool value, KestroDOMString &theBuffer) { theBuffer.append(string(value)); }

void XObject::string(bool value, FormatterListener &formatterListener, MemberFunctionPtr function) {
  const KestroDOMString &text = string(value);
  (formatterListener.*function)(text.c_str(), text.length());
}

// Adds to what the buffer holds; a caller that wants the number alone must pass an empty buffer.
void XObject::string(double number, KestroDOMString &theBuffer) {
  NumberToDOMString(number, theBuffer);
}

void XObject::string(double number, FormatterListener &formatterListener,
                     MemberFunctionPtr function) {
  DOMStringHelper::NumberToCharacters(number, formatterListener, function);
}

void XObject::string(const KestroNode &node, KestroDOMString &theBuffer) {
  DOMServices::getNodeData(node, theBuffer);
}

void XObject::string(const KestroNode &node, XPathExecutionContext &executionContext,
                     KestroDOMString &theBuffer) {
  // The context matters only for its whitespace rules. If it has none, the node's text is taken
  // whole by the plain overload.
  if (executionContext.hasPreserveOrStripSpaceConditions()) {
    DOMServices::getNodeData(node, executionContext, theBuffer);
  } else {
    DOMServices::getNodeData(node, theBuffer);
  }
}

void XObject::string(const KestroNode &node, FormatterListener &formatterListener,
                     MemberFunctionPtr function) {
  DOMServices::getNodeData(node, formatterListener, function);
}

void XObject::string(const KestroNode &node, XPathExecutionContext &executionContext,
                     FormatterListener &formatterListener, MemberFunctionPtr function) {
  // The same choice as in the buffer form, so both forms of a node's text leave out the same
  // whitespace.
  if (executionContext.hasPreserveOrStripSpaceConditions()) {
    DOMServices::getNodeData(node, executionContext, formatterListener, function);
  } else {
    DOMServices::getNodeData(node, formatterListener, function);
  }
}

void XObject::string(const NodeRefListBase &nodes, KestroDOMString &theBuffer) {
  // The null test guards the dereference below. In either case the buffer keeps its earlier
  // contents, and later nodes never contribute.
  if (nodes.getLength() != 0 && nodes.item(0) != nullptr) {
    string(*nodes.item(0), theBuffer);
  }
}

void XObject::string(const NodeRefListBase &nodes, XPathExecutionContext &executionContext,
                     KestroDOMString &theBuffer) {
  if (nodes.getLength() != 0 && nodes.item(0) != nullptr) {
    string(*nodes.item(0), executionContext, theBuffer);
  }
}

double XObject::number(const KestroDOMString &string, MemoryManager &manager) {
  return DoubleSupport::toDouble(string, manager);
}

double XObject::number(XPathExecutionContext &executionContext, const KestroNode &node) {
  XPathExecutionContext::GetCachedString scratch(executionContext);
  KestroDOMString &text = scratch.get();
  // A borrowed string may still hold earlier text, and string() would append to it: "1" followed
  // by "2" would be read as 12.
  text.clear();
  string(node, executionContext, text);
  return DoubleSupport::toDouble(text, executionContext.getMemoryManager());
}

double XObject::number(XPathExecutionContext &executionContext, const NodeRefListBase &nodes) {
  if (nodes.getLength() == 0 || nodes.item(0) == nullptr) {
    // A set without a first node has no number, and NaN keeps it distinct from a node whose text
    // is "0".
    return DoubleSupport::getNaN();
  }
  // Only the first node counts, so nodes "3" and "5" give 3. Comparisons differ in this, as they
  // consider each node.
  return number(executionContext, *nodes.item(0));
}

} // namespace kestro
