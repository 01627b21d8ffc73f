// The compiled form of an XPath expression or match pattern.
#pragma once

#include "kestro/foundation/KestroDOMString.hpp"
#include "kestro/foundation/KestroVector.hpp"
#include "kestro/foundation/KestroXPathException.hpp"

#include <cstdint>
#include <iosfwd>

namespace tovra {
class Locator;
class MemoryManager;
} // namespace tovra

namespace kestro {

/// An XPath expression or an XSLT match pattern compiled into a flat array of integers
/// (the op map, the syntax tree in prefix order), the queue of its source tokens and
/// the list of its number literals. The parser builds it once; the evaluator walks the
/// op map by position and never sees the source text again. The object owns its
/// vectors; the token texts and the source text are pooled strings owned by the
/// construction context that compiled it, which must outlive the expression.
class XPathExpression {
public:
  using MemoryManager = tovra::MemoryManager;
  using OpCodeMapValueType = int;
  using OpCodeMapSizeType = int;
  using OpCodeMapPositionType = int;
  using TokenQueueSizeType = int;
  using TokenQueuePositionType = int;

  /// The op codes. Their numeric values are shared between the compiler and the
  /// evaluator and must not change.
  enum eOpCodes {
    opNameWildcard = -3,
    opNameEmpty = -2,
    opEnd = -1,
    opXPath = 1,
    opOr = 2,
    opAnd = 3,
    opNotEquals = 4,
    opEquals = 5,
    opLessOrEqual = 6,
    opLess = 7,
    opGreaterOrEqual = 8,
    opGreater = 9,
    opPlus = 10,
    opMinus = 11,
    opMult = 12,
    opDiv = 13,
    opMod = 14,
    opNeg = 15,
    opReserved16 = 16,
    opUnion = 17,
    opLiteral = 18,
    opVariable = 19,
    opGroup = 20,
    opNumberLiteral = 21,
    opReserved22 = 22,
    opExtFunction = 23,
    opFunction = 24,
    opLocationPath = 25,
    opPredicate = 26,
    opNodeTypeComment = 27,
    opNodeTypeText = 28,
    opNodeTypePI = 29,
    opNodeTypeNode = 30,
    opNodeName = 31,
    opNodeTypeRoot = 32,
    opNodeTypeAnyElement = 33,
    opAxisAncestor = 34,
    opAxisAncestorOrSelf = 35,
    opAxisAttribute = 36,
    opAxisChild = 37,
    opAxisDescendant = 38,
    opAxisDescendantOrSelf = 39,
    opAxisFollowing = 40,
    opAxisFollowingSibling = 41,
    opAxisParent = 42,
    opAxisPreceding = 43,
    opAxisPrecedingSibling = 44,
    opAxisSelf = 45,
    opAxisNamespace = 46,
    opAxisRoot = 47,
    opMatchPattern = 48,
    opLocationPathPattern = 49,
    opMatchAttribute = 50,
    opMatchAnyAncestor = 51,
    opMatchImmediateAncestor = 52,
    opMatchAnyAncestorFromRoot = 53,
    opMatchAnyAncestorAfterIdKey = 54,
    opPredicatePositional = 55,
    opFuncPosition = 56,
    opFuncLast = 57,
    opFuncCount = 58,
    opFuncNot = 59,
    opFuncTrue = 60,
    opFuncFalse = 61,
    opFuncBoolean = 62,
    opFuncName0 = 63,
    opFuncName1 = 64,
    opFuncLocalName0 = 65,
    opFuncLocalName1 = 66,
    opFuncFloor = 67,
    opFuncCeiling = 68,
    opFuncRound = 69,
    opFuncNumber0 = 70,
    opFuncNumber1 = 71,
    opFuncString0 = 72,
    opFuncString1 = 73,
    opFuncStringLength0 = 74,
    opFuncStringLength1 = 75,
    opFuncNamespaceUri0 = 76,
    opFuncNamespaceUri1 = 77,
    opFuncSum = 78,
    opReserved79 = 79,
    eOpCodeCount = 80
  };

  /// Position of the op map entry that holds the op map's length.
  enum { s_opCodeMapLengthIndex = 1 };

  enum eRelativeDirection { eRelativeBackward = 0, eRelativeForward = 1 };

  /// One token of the source text: a pooled text, its value as a number (NaN when the
  /// text is not a number) and whether it stands for a string. The parser rewrites
  /// some tokens in place: a prefix becomes its namespace URI, a literal loses its
  /// quotes, a number takes its canonical string form.
  class XToken {
  public:
    XToken(const KestroDOMString &text, double number, bool isString)
        : m_text(pack(text, isString)), m_number(number) {}

    const KestroDOMString &str() const {
      return *reinterpret_cast<const KestroDOMString *>(m_text & ~s_stringBit);
    }
    double num() const { return m_number; }
    bool isString() const { return (m_text & s_stringBit) != 0; }

    void set(const KestroDOMString &text, double number, bool isString) {
      m_text = pack(text, isString);
      m_number = number;
    }

  private:
    // The string flag rides in the low bit of the text's address (strings are
    // aligned), which keeps a token at 16 bytes: a large stylesheet holds tens of
    // thousands of them.
    static constexpr std::uintptr_t s_stringBit = 1;
    static_assert(alignof(KestroDOMString) > 1, "no room for the string flag");

    static std::uintptr_t pack(const KestroDOMString &text, bool isString) {
      return reinterpret_cast<std::uintptr_t>(&text) | (isString ? s_stringBit : 0);
    }

    std::uintptr_t m_text;
    double m_number;
  };

  using OpCodeMapType = KestroVector<OpCodeMapValueType>;
  using TokenQueueType = KestroVector<XToken>;
  using NumberLiteralMapType = KestroVector<double>;

  /// Base of the internal errors that guard the op map's structure.
  class XPathExpressionException : public KestroXPathException {
  public:
    XPathExpressionException(const KestroDOMString &message, MemoryManager &manager);
  };

  class InvalidOpCodeException : public XPathExpressionException {
  public:
    InvalidOpCodeException(OpCodeMapValueType opCode, KestroDOMString &buffer);
  };

  class InvalidArgumentCountException : public XPathExpressionException {
  public:
    InvalidArgumentCountException(OpCodeMapValueType opCode, OpCodeMapValueType expectedCount,
                                  OpCodeMapValueType suppliedCount, KestroDOMString &buffer);
  };

  class InvalidArgumentException : public XPathExpressionException {
  public:
    InvalidArgumentException(OpCodeMapValueType opCode, OpCodeMapValueType value,
                             KestroDOMString &buffer);
  };

  explicit XPathExpression(MemoryManager &manager);
  XPathExpression(const XPathExpression &other, MemoryManager &manager);
  XPathExpression(const XPathExpression &other);
  XPathExpression &operator=(const XPathExpression &other);
  ~XPathExpression();

  MemoryManager &getMemoryManager() const { return m_opMap.getMemoryManager(); }

  /// Empties the op map and the token queue. The token position and the number
  /// literals are left as they are.
  void reset();

  /// Empties everything, the token position and number literals too, keeping the
  /// arrays' capacity for the next expression built here.
  void clear();

  /// Gives back the op map's spare capacity.
  void shrink();

  // --- op map access ------------------------------------------------------------

  OpCodeMapSizeType opCodeMapSize() const { return static_cast<OpCodeMapSizeType>(m_opMap.size()); }

  /// The number of meaningful entries: the value at position 1 once it exists.
  OpCodeMapValueType opCodeMapLength() const {
    const OpCodeMapSizeType size = opCodeMapSize();
    return size < 2 ? size : m_opMap[s_opCodeMapLengthIndex];
  }

  bool isValidOpCodePosition(OpCodeMapPositionType position) const {
    return position >= 0 && position < opCodeMapSize();
  }

  bool isValidOpCodePosition(const OpCodeMapValueType *position) const {
    return position >= begin() && position < end();
  }

  const OpCodeMapValueType *begin() const { return m_opMap.begin(); }
  const OpCodeMapValueType *end() const { return m_opMap.end(); }

  OpCodeMapPositionType getPosition(const OpCodeMapValueType *p) const {
    return static_cast<OpCodeMapPositionType>(p - begin());
  }

  OpCodeMapValueType getOpCodeMapValue(OpCodeMapPositionType position) const {
    return m_opMap[position];
  }

  void setOpCodeMapValue(OpCodeMapPositionType position, OpCodeMapValueType value) {
    m_opMap[position] = value;
  }

  /// The number of node-test entries of the step at `step`.
  static OpCodeMapValueType getOpCodeArgumentLength(const OpCodeMapValueType *step) {
    return step[2] - 3;
  }

  OpCodeMapValueType getOpCodeArgumentLength(OpCodeMapPositionType position) const {
    return getOpCodeArgumentLength(begin() + position);
  }

  OpCodeMapPositionType getNextOpCodePosition(OpCodeMapPositionType position) const {
    return position + m_opMap[position + 1];
  }

  static const OpCodeMapValueType *getNextOpCodePosition(const OpCodeMapValueType *p) {
    return p + p[1];
  }

  /// 0 for the single-value op codes, the stored extent for every other one.
  OpCodeMapValueType getOpCodeLengthFromOpMap(OpCodeMapPositionType position) const;
  OpCodeMapValueType getOpCodeLengthFromOpMap(const OpCodeMapValueType *p) const;

  /// True for the step op codes whose node test the parser builds (34-46, 50-52).
  static bool isNodeTestOpCode(OpCodeMapValueType opCode);

  /// The fixed length of an op code (op code, extent and fixed arguments); 0 for a
  /// value that is not an op code.
  static OpCodeMapValueType getOpCodeLength(OpCodeMapValueType opCode);

  double getNumberLiteral(int index) const { return m_numberLiterals[index]; }
  int numberLiteralCount() const { return static_cast<int>(m_numberLiterals.size()); }

  OpCodeMapPositionType getLastOpCodeIndex() const { return m_lastOpCodeIndex; }

  // --- building the op map ---------------------------------------------------------

  OpCodeMapPositionType appendOpCode(OpCodeMapValueType opCode);
  OpCodeMapPositionType appendOpCode(OpCodeMapValueType opCode,
                                     const KestroVector<OpCodeMapValueType> &args);
  OpCodeMapValueType insertOpCode(OpCodeMapValueType opCode, OpCodeMapPositionType position);
  /// Opens a gap of `count` entries (holding opEnd) at `position` and adds `count` to
  /// the op map length, for a caller that writes several op codes there at once:
  /// one shift instead of one per op code keeps long operator chains linear.
  void insertOpCodeSlots(OpCodeMapPositionType position, OpCodeMapSizeType count);
  void replaceOpCode(OpCodeMapPositionType position, OpCodeMapValueType oldOpCode,
                     OpCodeMapValueType newOpCode);
  void setOpCodeArgs(OpCodeMapValueType opCode, OpCodeMapPositionType position,
                     const KestroVector<OpCodeMapValueType> &args);
  /// Convenience for the fixed arguments the parser writes (one or two values).
  void setOpCodeArgs(OpCodeMapValueType opCode, OpCodeMapPositionType position,
                     std::initializer_list<OpCodeMapValueType> args);
  void updateOpCodeLength(OpCodeMapPositionType position);
  void updateOpCodeLength(OpCodeMapValueType opCode, OpCodeMapPositionType position);
  void updateShiftedOpCodeLength(OpCodeMapValueType opCode, OpCodeMapPositionType fromPosition,
                                 OpCodeMapPositionType toPosition);
  void updateOpCodeLengthAfterNodeTest(OpCodeMapPositionType position);
  void pushValueOnOpCodeMap(OpCodeMapValueType value);
  void pushArgumentOnOpCodeMap(const XToken &token);
  void pushArgumentOnOpCodeMap(const KestroDOMString &text);
  void pushArgumentOnOpCodeMap(double number, const KestroDOMString &text);
  void pushNumberLiteralOnOpCodeMap(double number);
  void pushCurrentTokenOnOpCodeMap();

  // --- token queue -------------------------------------------------------------------

  void pushToken(const KestroDOMString &text);
  void pushToken(double number, const KestroDOMString &text);
  void insertToken(const KestroDOMString &text);
  void insertToken(double number, const KestroDOMString &text);
  void replaceRelativeToken(TokenQueueSizeType offset, eRelativeDirection direction,
                            const KestroDOMString &text);

  TokenQueueSizeType tokenQueueSize() const {
    return static_cast<TokenQueueSizeType>(m_tokenQueue.size());
  }
  bool hasMoreTokens() const { return m_currentPosition < tokenQueueSize(); }
  bool isValidTokenQueuePosition(TokenQueueSizeType index) const {
    return index >= 0 && index < tokenQueueSize();
  }
  TokenQueuePositionType getTokenPosition() const { return m_currentPosition; }
  void resetTokenPosition() { m_currentPosition = 0; }
  void setTokenPosition(TokenQueuePositionType position) { m_currentPosition = position; }

  /// The token at `index`, or null outside the queue.
  const XToken *getToken(TokenQueuePositionType index) const {
    return isValidTokenQueuePosition(index) ? &m_tokenQueue[index] : nullptr;
  }

  const XToken *getNextToken();
  const XToken *getPreviousToken();
  const XToken *getRelativeToken(TokenQueuePositionType offset, eRelativeDirection direction) const;

  void setCurrentPattern(const KestroDOMString &pattern) { m_currentPattern = &pattern; }
  /// The source text (empty until the parser records it).
  const KestroDOMString &getCurrentPattern() const;

  // --- diagnostics -------------------------------------------------------------------

  /// Each op map entry from `start` on as ` 'value'`.
  void dumpOpCodeMap(std::ostream &stream, OpCodeMapPositionType start = 0) const;
  void dumpOpCodeMap(KestroDOMString &result, OpCodeMapPositionType start = 0) const;

  /// Each token text from `start` on as ` 'text'`; the string form leaves out the
  /// space before the first token of the queue (the form error messages use).
  void dumpTokenQueue(std::ostream &stream, TokenQueuePositionType start = 0) const;
  void dumpTokenQueue(KestroDOMString &result, TokenQueuePositionType start = 0) const;

  /// " Remaining tokens are:  (" the tokens from the current position ")".
  void dumpRemainingTokenQueue(std::ostream &stream) const;
  void dumpRemainingTokenQueue(KestroDOMString &result) const;

private:
  void checkOpCode(OpCodeMapValueType opCode) const;
  void throwInvalidOpCode(OpCodeMapValueType opCode) const;
  const XToken &lastHandedOutToken() const;
  XToken &lastHandedOutToken();

  OpCodeMapType m_opMap;
  OpCodeMapPositionType m_lastOpCodeIndex;
  TokenQueueType m_tokenQueue;
  TokenQueuePositionType m_currentPosition;
  const KestroDOMString *m_currentPattern;
  NumberLiteralMapType m_numberLiterals;
};

} // namespace kestro
