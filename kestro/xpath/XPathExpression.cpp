/*
 * Builds and edits a flat integer array in which most op codes are followed by their extent and
 * then by arguments or operands; entry 1 doubles as the length of the whole array. A caller takes
 * tokens with getNextToken, appends or inserts op codes, and pushes indexes into the token queue
 * or the literal list as arguments. Appends, inserts and pushes keep entry 1 in step, so the
 * updateOpCodeLength methods can derive an extent from it by subtraction. Order therefore matters:
 * an extent has to be computed after the last entry it covers went in. Failed structural checks
 * throw exceptions with loaded message texts.
 */
#include "kestro/xpath/XPathExpression.hpp"

#include "kestro/foundation/DOMStringHelper.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "kestro/xpath/KestroQName.hpp"

#include <ostream>

namespace kestro {

namespace {

// Fixed lengths of the op codes -3 to 79, indexed by op code + 3. A zero marks a
// value that is not an op code.
constexpr int s_opCodeLengths[] = {
    1, 1, 1,                                                                  // -3 .. -1
    0,                                                                        // 0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,         // 1 .. 22
    4, 4,                                                                     // 23, 24
    2, 2,                                                                     // 25, 26
    1, 1, 1, 1, 1, 1, 1,                                                      // 27 .. 33
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,                                 // 34 .. 47
    2, 2, 2, 2, 2,                                                            // 48 .. 52
    3, 3,                                                                     // 53, 54
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 // 55 .. 79
};

static_assert(sizeof(s_opCodeLengths) / sizeof(s_opCodeLengths[0]) == 83,
              "one length per op code from -3 to 79");

// These bounds have to change together with the table, because getOpCodeLength subtracts the first
// one to get an index. Op code 24 reads entry 24 + 3 = 27, which holds 4.
constexpr int s_firstOpCode = -3;
constexpr int s_lastOpCode = 79;

// Clearing first lets a caller reuse one string for many numbers, as dumpOpCodeMap does for its
// whole loop.
KestroDOMString &numberText(KestroDOMString &result, int value) {
  result.clear();
  NumberToDOMString(static_cast<long long>(value), result);
  return result;
}

const KestroDOMString &buildInvalidOpCode(KestroDOMString &buffer, int opCode) {
  KestroDOMString code(buffer.getMemoryManager());
  numberText(code, opCode);
  return KestroMessageLoader::getMessage(buffer, KestroMessages::InvalidOpCode_1Param, code);
}

const KestroDOMString &buildInvalidArgumentCount(KestroDOMString &buffer, int opCode, int expected,
                                                 int supplied) {
  MemoryManager &manager = buffer.getMemoryManager();
  KestroDOMString code(manager);
  KestroDOMString expectedText(manager);
  KestroDOMString suppliedText(manager);
  numberText(code, opCode);
  numberText(expectedText, expected);
  numberText(suppliedText, supplied);
  return KestroMessageLoader::getMessage(buffer,
                                         KestroMessages::InvalidArgumentCountForOpCode_3Param, code,
                                         expectedText, suppliedText);
}

// The message takes the rejected value first and the op code second, the reverse of this
// function's own parameters.
const KestroDOMString &buildInvalidArgument(KestroDOMString &buffer, int opCode, int value) {
  MemoryManager &manager = buffer.getMemoryManager();
  KestroDOMString code(manager);
  KestroDOMString valueText(manager);
  numberText(code, opCode);
  numberText(valueText, value);
  return KestroMessageLoader::getMessage(
      buffer, KestroMessages::InvalidNumberOfArgumentsForOpCode_2Param, valueText, code);
}

void appendQuoted(KestroDOMString &result, const KestroDOMString &text) {
  result.push_back(u'\'');
  result.append(text);
  result.push_back(u'\'');
}

// Streaming a char pointer reads up to a terminating zero, so this depends on transcode leaving
// one at the end of the bytes.
void writeNarrow(std::ostream &stream, const KestroDOMString &text) {
  KestroVector<char> bytes(text.getMemoryManager());
  text.transcode(bytes);
  stream << bytes.begin();
}

} // namespace

// --- exceptions ------------------------------------------------------------------

XPathExpression::XPathExpressionException::XPathExpressionException(const KestroDOMString &message,
                                                                    MemoryManager &manager)
    : KestroXPathException(message, manager) {}

// The text is built inside the base initializer because the base class needs it at construction.
// The caller's buffer serves twice: it receives the message and supplies the memory manager.
XPathExpression::InvalidOpCodeException::InvalidOpCodeException(OpCodeMapValueType opCode,
                                                                KestroDOMString &buffer)
    : XPathExpressionException(buildInvalidOpCode(buffer, opCode), buffer.getMemoryManager()) {}

XPathExpression::InvalidArgumentCountException::InvalidArgumentCountException(
    OpCodeMapValueType opCode, OpCodeMapValueType expectedCount, OpCodeMapValueType suppliedCount,
    KestroDOMString &buffer)
    : XPathExpressionException(
          buildInvalidArgumentCount(buffer, opCode, expectedCount, suppliedCount),
          buffer.getMemoryManager()) {}

XPathExpression::InvalidArgumentException::InvalidArgumentException(OpCodeMapValueType opCode,
                                                                    OpCodeMapValueType value,
                                                                    KestroDOMString &buffer)
    : XPathExpressionException(buildInvalidArgument(buffer, opCode, value),
                               buffer.getMemoryManager()) {}

// --- construction --------------------------------------------------------------------

XPathExpression::XPathExpression(MemoryManager &manager)
    : m_opMap(manager), m_lastOpCodeIndex(0), m_tokenQueue(manager), m_currentPosition(0),
      m_currentPattern(nullptr), m_numberLiterals(manager) {}

// The vectors are duplicated into the given manager, but a token holds just the address of its
// text and the pattern is a plain pointer. The copy therefore shares those strings with the source
// object and depends on the same string owner staying alive.
XPathExpression::XPathExpression(const XPathExpression &other, MemoryManager &manager)
    : m_opMap(other.m_opMap, manager), m_lastOpCodeIndex(other.m_lastOpCodeIndex),
      m_tokenQueue(other.m_tokenQueue, manager), m_currentPosition(other.m_currentPosition),
      m_currentPattern(other.m_currentPattern), m_numberLiterals(other.m_numberLiterals, manager) {}

XPathExpression::XPathExpression(const XPathExpression &other)
    : XPathExpression(other, other.getMemoryManager()) {}

// As with the copy constructor, token texts and the pattern stay shared with the other object
// after the assignment; the integers, tokens and literals themselves are separate.
XPathExpression &XPathExpression::operator=(const XPathExpression &other) {
  if (this != &other) {
    m_opMap = other.m_opMap;
    m_lastOpCodeIndex = other.m_lastOpCodeIndex;
    m_tokenQueue = other.m_tokenQueue;
    m_currentPosition = other.m_currentPosition;
    m_currentPattern = other.m_currentPattern;
    m_numberLiterals = other.m_numberLiterals;
  }
  return *this;
}

XPathExpression::~XPathExpression() = default;

// Besides the token position and the literals, m_lastOpCodeIndex and the pattern also survive.
// Since the queue is now empty, a caller that refills it has to call resetTokenPosition to read
// from the first token again.
void XPathExpression::reset() {
  m_opMap.clear();
  while (!m_tokenQueue.empty()) {
    m_tokenQueue.pop_back();
  }
}

void XPathExpression::clear() {
  m_opMap.clear();
  m_lastOpCodeIndex = 0;
  m_tokenQueue.clear();
  m_currentPosition = 0;
  // Dropping the pointer ends the dependence on the old source text, so its owner may release it
  // once this expression has been cleared.
  m_currentPattern = nullptr;
  m_numberLiterals.clear();
}

// Copies the entries into an array reserved at the exact size and swaps it in; the oversized array
// is freed when the local goes out of scope. Pointers previously obtained from begin() or end()
// are invalid after such a swap, while integer positions still hold.
void XPathExpression::shrink() {
  if (m_opMap.capacity() > m_opMap.size()) {
    OpCodeMapType exact(m_opMap.getMemoryManager());
    exact.reserve(m_opMap.size());
    for (const OpCodeMapValueType value : m_opMap) {
      exact.push_back(value);
    }
    m_opMap.swap(exact);
  }
}

// The static fallback lets this return a reference even before setCurrentPattern or after clear(),
// when no pattern is recorded.
const KestroDOMString &XPathExpression::getCurrentPattern() const {
  return m_currentPattern != nullptr ? *m_currentPattern : KestroQName::s_emptyString;
}

// --- op codes ----------------------------------------------------------------------

XPathExpression::OpCodeMapValueType XPathExpression::getOpCodeLength(OpCodeMapValueType opCode) {
  if (opCode < s_firstOpCode || opCode > s_lastOpCode) {
    return 0;
  }
  // A zero can also come from the table itself, for op code 0, so callers treat 0 as the one sign
  // of an invalid op code, whether it lies outside the range or in the gap.
  return s_opCodeLengths[opCode - s_firstOpCode];
}

// Both tests rely on the enum values being contiguous. The root axis (47) falls just outside the
// first range, and 53 and 54 fall outside the second although they also name match steps.
bool XPathExpression::isNodeTestOpCode(OpCodeMapValueType opCode) {
  return (opCode >= opAxisAncestor && opCode <= opAxisNamespace) ||
         (opCode >= opMatchAttribute && opCode <= opMatchImmediateAncestor);
}

void XPathExpression::throwInvalidOpCode(OpCodeMapValueType opCode) const {
  KestroDOMString buffer(getMemoryManager());
  throw InvalidOpCodeException(opCode, buffer);
}

void XPathExpression::checkOpCode(OpCodeMapValueType opCode) const {
  if (getOpCodeLength(opCode) == 0) {
    throwInvalidOpCode(opCode);
  }
}

XPathExpression::OpCodeMapValueType
XPathExpression::getOpCodeLengthFromOpMap(OpCodeMapPositionType position) const {
  if (!isValidOpCodePosition(position)) {
    // There is no op code to name: the position itself is reported.
    throwInvalidOpCode(position);
  }
  return getOpCodeLengthFromOpMap(begin() + position);
}

// Reads the extent stored in the map, which grows with operands, unlike the fixed length from
// getOpCodeLength. The pointer is dereferenced before any range check, so it must already point at
// an entry of this map.
XPathExpression::OpCodeMapValueType
XPathExpression::getOpCodeLengthFromOpMap(const OpCodeMapValueType *p) const {
  const OpCodeMapValueType opCode = *p;
  const OpCodeMapValueType length = getOpCodeLength(opCode);
  if (length == 0) {
    throwInvalidOpCode(opCode);
  }
  // Single-value op codes have no extent entry, and p[1] would be an unrelated neighbour. A walker
  // that adds the result to its position would stand still on the 0 returned here, so it has to
  // step over such an entry by itself.
  if (length == 1) {
    return 0;
  }
  // The map can end directly after an op code that should have an extent; reading p[1] would then
  // run past the array.
  if (!isValidOpCodePosition(p + 1)) {
    throwInvalidOpCode(opCode);
  }
  return p[1];
}

// Writes the op code, its fixed length and placeholder arguments, and returns where it starts.
// Appending opAxisChild, of length 3, adds 37, 3, -1. The first op code in an empty map must have
// an extent entry, since that entry becomes the map length.
XPathExpression::OpCodeMapPositionType XPathExpression::appendOpCode(OpCodeMapValueType opCode) {
  const OpCodeMapValueType length = getOpCodeLength(opCode);
  if (length == 0) {
    throwInvalidOpCode(opCode);
  }
  const OpCodeMapPositionType position = opCodeMapSize();
  m_lastOpCodeIndex = position;
  m_opMap.push_back(opCode);
  if (length > 1) {
    m_opMap.push_back(length);
    for (OpCodeMapValueType i = 0; i < length - 2; ++i) {
      m_opMap.push_back(opEnd);
    }
  }
  // For the first op code, the length just pushed at entry 1 already is the map length, and adding
  // it again would count it twice. With opXPath first the map is 1, 2; appending opOr then raises
  // entry 1 from 2 to 4.
  if (position != 0) {
    m_opMap[s_opCodeMapLengthIndex] += length;
  }
  return position;
}

// The op code is in the map before its arguments are checked, so it stays there with its
// placeholders if setOpCodeArgs throws.
XPathExpression::OpCodeMapPositionType
XPathExpression::appendOpCode(OpCodeMapValueType opCode,
                              const KestroVector<OpCodeMapValueType> &args) {
  const OpCodeMapPositionType position = appendOpCode(opCode);
  setOpCodeArgs(opCode, position, args);
  return position;
}

// Shifts everything from the position onward to make room, and returns the size of that shift
// rather than a position. Inserting opOr at 2 in a map of length 6 moves the old entry 2 to 4 and
// makes entry 1 hold 8. Extents of surrounding op codes are left alone, so the caller has to
// update them, along with any positions it saved behind the insertion point.
XPathExpression::OpCodeMapValueType XPathExpression::insertOpCode(OpCodeMapValueType opCode,
                                                                  OpCodeMapPositionType position) {
  const OpCodeMapValueType length = getOpCodeLength(opCode);
  if (length == 0) {
    throwInvalidOpCode(opCode);
  }
  if (position < 0 || position > opCodeMapSize()) {
    throwInvalidOpCode(opCode);
  }
  m_opMap.insert(m_opMap.begin() + position, static_cast<std::size_t>(length), opEnd);
  m_opMap[position] = opCode;
  if (length > 1) {
    m_opMap[position + 1] = length;
  }
  m_lastOpCodeIndex = position;
  m_opMap[s_opCodeMapLengthIndex] += length;
  return length;
}

void XPathExpression::insertOpCodeSlots(OpCodeMapPositionType position, OpCodeMapSizeType count) {
  // A gap before position 2 would push the map length away from entry 1, where every other method
  // looks for it. No op code is at hand to report, so opEnd stands in.
  if (position < 2 || position > opCodeMapSize() || count < 0) {
    throwInvalidOpCode(opEnd);
  }
  m_opMap.insert(m_opMap.begin() + position, static_cast<std::size_t>(count), opEnd);
  m_opMap[s_opCodeMapLengthIndex] += count;
}

void XPathExpression::replaceOpCode(OpCodeMapPositionType position, OpCodeMapValueType oldOpCode,
                                    OpCodeMapValueType newOpCode) {
  // Equal fixed lengths are required because just one entry is overwritten: the extent and
  // arguments behind it must keep their meaning. An exchange of 23 for 24, both of length 4,
  // passes, while 34 (length 3) for 50 (length 2) throws.
  if (!isValidOpCodePosition(position) || m_opMap[position] != oldOpCode ||
      getOpCodeLength(oldOpCode) == 0 || getOpCodeLength(oldOpCode) != getOpCodeLength(newOpCode)) {
    throwInvalidOpCode(newOpCode);
  }
  m_opMap[position] = newOpCode;
}

void XPathExpression::setOpCodeArgs(OpCodeMapValueType opCode, OpCodeMapPositionType position,
                                    const KestroVector<OpCodeMapValueType> &args) {
  const OpCodeMapValueType length = getOpCodeLength(opCode);
  if (length == 0 || !isValidOpCodePosition(position) || m_opMap[position] != opCode) {
    throwInvalidOpCode(opCode);
  }
  // The op code and its extent are not arguments, so opFunction with length 4 takes exactly two.
  // For a single-value op code this gives -1, which no count can match, so setting arguments on
  // one throws.
  const OpCodeMapValueType required = length - 2;
  const OpCodeMapValueType supplied = static_cast<OpCodeMapValueType>(args.size());
  if (required != supplied) {
    KestroDOMString buffer(getMemoryManager());
    throw InvalidArgumentCountException(opCode, required, supplied, buffer);
  }
  // Values are checked and stored one at a time, so those ahead of a negative one are already in
  // the map when the exception leaves.
  for (OpCodeMapValueType i = 0; i < supplied; ++i) {
    if (args[i] < 0) {
      KestroDOMString buffer(getMemoryManager());
      throw InvalidArgumentException(opCode, args[i], buffer);
    }
    m_opMap[position + 2 + i] = args[i];
  }
}

void XPathExpression::setOpCodeArgs(OpCodeMapValueType opCode, OpCodeMapPositionType position,
                                    std::initializer_list<OpCodeMapValueType> args) {
  KestroVector<OpCodeMapValueType> values(getMemoryManager());
  values.reserve(args.size());
  for (const OpCodeMapValueType value : args) {
    values.push_back(value);
  }
  setOpCodeArgs(opCode, position, values);
}

void XPathExpression::updateOpCodeLength(OpCodeMapPositionType position) {
  if (!isValidOpCodePosition(position + 1)) {
    throwInvalidOpCode(isValidOpCodePosition(position) ? m_opMap[position] : 0);
  }
  // The op code is taken to reach to the current end of the map. One at position 2 in a map of
  // length 9 gets the extent 7. At position 0 the subtraction leaves entry 1 unchanged, which
  // keeps the map length intact.
  m_opMap[position + 1] = opCodeMapLength() - position;
}

void XPathExpression::updateOpCodeLength(OpCodeMapValueType opCode,
                                         OpCodeMapPositionType position) {
  if (!isValidOpCodePosition(position) || m_opMap[position] != opCode) {
    throwInvalidOpCode(opCode);
  }
  updateOpCodeLength(position);
}

// Extends the op code at toPosition over the op code that starts where its current extent ends.
// With extent 2 at position 4, the neighbour is at 6; if that one spans 5 entries, the extent
// becomes 7. Nothing changes when the current extent already reaches the end of the map.
void XPathExpression::updateShiftedOpCodeLength(OpCodeMapValueType opCode,
                                                OpCodeMapPositionType fromPosition,
                                                OpCodeMapPositionType toPosition) {
  (void)fromPosition;
  if (!isValidOpCodePosition(toPosition) || m_opMap[toPosition] != opCode ||
      !isValidOpCodePosition(toPosition + 1)) {
    throwInvalidOpCode(opCode);
  }
  const OpCodeMapPositionType rightOperand = toPosition + m_opMap[toPosition + 1];
  if (isValidOpCodePosition(rightOperand)) {
    m_opMap[toPosition + 1] += getOpCodeLengthFromOpMap(rightOperand);
  }
}

// Stores at offset 2 the distance from the step to the end of its node test, so it has to run
// after the node test is pushed and before any predicate follows. A step at 2 with a two-entry
// node test ends at map length 7 and stores 5; getOpCodeArgumentLength then yields 5 - 3 = 2. Op
// codes 50 to 52 have a fixed length of 2, so their entry at offset 2 must have been pushed
// separately.
void XPathExpression::updateOpCodeLengthAfterNodeTest(OpCodeMapPositionType position) {
  if (!isValidOpCodePosition(position + 2) || !isNodeTestOpCode(m_opMap[position])) {
    throwInvalidOpCode(isValidOpCodePosition(position) ? m_opMap[position] : 0);
  }
  m_opMap[position + 2] = opCodeMapLength() - position;
}

// Entry 1 must already exist, so an op code with an extent has to be appended before the first
// value is pushed.
void XPathExpression::pushValueOnOpCodeMap(OpCodeMapValueType value) {
  m_opMap.push_back(value);
  m_opMap[s_opCodeMapLengthIndex] += 1;
}

// The position points one past the token last returned by getNextToken, hence the -1. At position
// 0 there is no such token and nothing here checks for it, so callers must have taken one first.
const XPathExpression::XToken &XPathExpression::lastHandedOutToken() const {
  return m_tokenQueue[m_currentPosition - 1];
}

XPathExpression::XToken &XPathExpression::lastHandedOutToken() {
  return m_tokenQueue[m_currentPosition - 1];
}

// Rewrites the current token in place and pushes its queue index, not its text. The evaluator thus
// reaches the new content through the same index, and the text must outlive the expression.
void XPathExpression::pushArgumentOnOpCodeMap(const XToken &token) {
  lastHandedOutToken() = token;
  pushCurrentTokenOnOpCodeMap();
}

void XPathExpression::pushArgumentOnOpCodeMap(const KestroDOMString &text) {
  lastHandedOutToken().set(text, DoubleSupport::toDouble(text, getMemoryManager()), true);
  pushCurrentTokenOnOpCodeMap();
}

void XPathExpression::pushArgumentOnOpCodeMap(double number, const KestroDOMString &text) {
  lastHandedOutToken().set(text, number, false);
  pushCurrentTokenOnOpCodeMap();
}

// The map holds integers, so the double goes to its own list and its index goes to the map. Taking
// the size before the append gives that index: with three literals stored, the new one is number
// 3.
void XPathExpression::pushNumberLiteralOnOpCodeMap(double number) {
  pushValueOnOpCodeMap(static_cast<OpCodeMapValueType>(m_numberLiterals.size()));
  m_numberLiterals.push_back(number);
}

void XPathExpression::pushCurrentTokenOnOpCodeMap() { pushValueOnOpCodeMap(m_currentPosition - 1); }

// --- token queue -------------------------------------------------------------------

void XPathExpression::pushToken(const KestroDOMString &text) {
  const double number =
      text.empty() ? DoubleSupport::getNaN() : DoubleSupport::toDouble(text, getMemoryManager());
  m_tokenQueue.push_back(XToken(text, number, false));
}

void XPathExpression::pushToken(double number, const KestroDOMString &text) {
  m_tokenQueue.push_back(XToken(text, number, false));
}

// Places the token in front of the one last handed out. At position 3 the new token takes index 2
// and the old one moves to 3, so the next getNextToken returns the old one again. Queue indexes
// from 2 upward that were already pushed to the op map would then refer to different tokens.
void XPathExpression::insertToken(const KestroDOMString &text) {
  const double number = DoubleSupport::toDouble(text, getMemoryManager());
  m_tokenQueue.insert(m_tokenQueue.begin() + (m_currentPosition - 1), XToken(text, number, true));
}

void XPathExpression::insertToken(double number, const KestroDOMString &text) {
  m_tokenQueue.insert(m_tokenQueue.begin() + (m_currentPosition - 1), XToken(text, number, false));
}

// Forward offset 0 is the token getNextToken would return, and backward offset 1 is the one it
// returned last. A target outside the queue is ignored without an error.
void XPathExpression::replaceRelativeToken(TokenQueueSizeType offset, eRelativeDirection direction,
                                           const KestroDOMString &text) {
  const TokenQueuePositionType index =
      direction == eRelativeForward ? m_currentPosition + offset : m_currentPosition - offset;
  if (!isValidTokenQueuePosition(index)) {
    return;
  }
  m_tokenQueue[index].set(text, DoubleSupport::toDouble(text, getMemoryManager()), true);
}

const XPathExpression::XToken *XPathExpression::getNextToken() {
  if (!hasMoreTokens()) {
    return nullptr;
  }
  return &m_tokenQueue[m_currentPosition++];
}

// Steps back before reading, the mirror of getNextToken: a call right after it returns the same
// token again, and the following getNextToken returns it once more.
const XPathExpression::XToken *XPathExpression::getPreviousToken() {
  if (m_currentPosition <= 0) {
    return nullptr;
  }
  return &m_tokenQueue[--m_currentPosition];
}

const XPathExpression::XToken *
XPathExpression::getRelativeToken(TokenQueuePositionType offset,
                                  eRelativeDirection direction) const {
  if (direction == eRelativeForward) {
    return getToken(m_currentPosition + offset);
  }
  if (offset > m_currentPosition) {
    return nullptr;
  }
  return getToken(m_currentPosition - offset);
}

// --- diagnostics -------------------------------------------------------------------

void XPathExpression::dumpOpCodeMap(KestroDOMString &result, OpCodeMapPositionType start) const {
  KestroDOMString value(getMemoryManager());
  for (OpCodeMapPositionType i = start; i < opCodeMapSize(); ++i) {
    result.push_back(u' ');
    appendQuoted(result, numberText(value, m_opMap[i]));
  }
}

void XPathExpression::dumpOpCodeMap(std::ostream &stream, OpCodeMapPositionType start) const {
  for (OpCodeMapPositionType i = start; i < opCodeMapSize(); ++i) {
    stream << " '" << m_opMap[i] << '\'';
  }
}

void XPathExpression::dumpTokenQueue(KestroDOMString &result, TokenQueuePositionType start) const {
  for (TokenQueuePositionType i = start; i < tokenQueueSize(); ++i) {
    if (i != 0) {
      result.push_back(u' ');
    }
    appendQuoted(result, m_tokenQueue[i].str());
  }
}

void XPathExpression::dumpTokenQueue(std::ostream &stream, TokenQueuePositionType start) const {
  for (TokenQueuePositionType i = start; i < tokenQueueSize(); ++i) {
    stream << " '";
    writeNarrow(stream, m_tokenQueue[i].str());
    stream << '\'';
  }
}

void XPathExpression::dumpRemainingTokenQueue(KestroDOMString &result) const {
  KestroDOMString heading(getMemoryManager());
  KestroMessageLoader::getMessage(heading, KestroMessages::RemainingTokens);
  result.append(heading);
  result.push_back(u'(');
  // Starting at the current position lists the tokens not yet handed out; the one last returned by
  // getNextToken is not among them.
  dumpTokenQueue(result, m_currentPosition);
  result.push_back(u')');
}

void XPathExpression::dumpRemainingTokenQueue(std::ostream &stream) const {
  KestroDOMString heading(getMemoryManager());
  KestroMessageLoader::getMessage(heading, KestroMessages::RemainingTokens);
  writeNarrow(stream, heading);
  stream << '(';
  dumpTokenQueue(stream, m_currentPosition);
  stream << ')';
}

} // namespace kestro
