// The op map, token queue and number literals of a compiled expression.
#include "kestro/xpath/XPathExpression.hpp"

#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kestro {
namespace {

using XE = XPathExpression;

// Builds expressions by hand, entry by entry, and checks the resulting integers, tokens and
// messages. The op map starts with the opXPath entry followed by the total length, and later op
// codes are appended, inserted or replaced behind it, with extents that must be updated once their
// operands are in place. Arguments in the map are indexes into the token queue or the number
// literal table. The queue also keeps a read position, which getNextToken advances and which
// decides the token that later argument and insert calls affect.
std::string narrow(const KestroDOMString &text) {
  std::string result;
  for (const KestroDOMChar c : text) {
    // Keeps one byte per character, so the result is faithful for ASCII text such as the messages
    // and dumps compared here.
    result.push_back(static_cast<char>(c));
  }
  return result;
}

class XPathExpressionTest : public ::testing::Test {
protected:
  // Members are initialized in declaration order, so m_manager must stay declared ahead of the
  // expression and strings that use it.
  XPathExpressionTest()
      : m_manager(KestroMemMgrs::getDefault()), m_expression(m_manager), m_a(u"a", m_manager),
        m_b(u"b", m_manager), m_c(u"c", m_manager), m_twelve(u"12", m_manager) {}

  // Runs the call and returns the narrowed message of the named exception type. Another exception
  // type passes through and fails the test, and a call that throws nothing yields a placeholder
  // that matches no expected message.
  template <class Exception, class Call> std::string messageOf(Call call) {
    try {
      call();
    } catch (const Exception &e) {
      return narrow(e.getMessage());
    }
    return "(nothing thrown)";
  }

  MemoryManager &m_manager;
  XPathExpression m_expression;
  const KestroDOMString m_a;
  const KestroDOMString m_b;
  const KestroDOMString m_c;
  const KestroDOMString m_twelve;
};

TEST_F(XPathExpressionTest, LengthIsTheSizeUntilTheLengthEntryExists) {
  EXPECT_EQ(m_expression.opCodeMapLength(), 0);
  m_expression.appendOpCode(XE::opEnd);
  EXPECT_EQ(m_expression.opCodeMapSize(), 1);
  // With a single entry there is no length entry yet, so the length falls back to the map size, 1.
  EXPECT_EQ(m_expression.opCodeMapLength(), 1);

  XPathExpression other(m_manager);
  other.appendOpCode(XE::opXPath);
  // opXPath adds two entries, itself and the length, and that length counts both of them.
  EXPECT_EQ(other.opCodeMapLength(), 2);
  // A number literal's fixed part is the op code and its extent; its arguments are
  // pushed afterwards.
  other.appendOpCode(XE::opNumberLiteral);
  EXPECT_EQ(other.opCodeMapSize(), 4);
  EXPECT_EQ(other.opCodeMapLength(), 4);
  // The length entry, not the vector, is what counts once it exists.
  other.setOpCodeMapValue(XE::s_opCodeMapLengthIndex, 4);
  EXPECT_EQ(other.opCodeMapLength(), 4);
}

TEST_F(XPathExpressionTest, AppendLaysOutExtentAndArgumentSlots) {
  m_expression.appendOpCode(XE::opXPath);
  const int function = m_expression.appendOpCode(XE::opFunction);
  // The function occupies entries 2 to 5: the op code, its extent of 4 and two argument slots,
  // which hold -1 until they are set.
  EXPECT_EQ(function, 2);
  EXPECT_EQ(m_expression.getLastOpCodeIndex(), 2);
  EXPECT_EQ(m_expression.getOpCodeMapValue(3), 4);
  EXPECT_EQ(m_expression.getOpCodeMapValue(4), -1);
  EXPECT_EQ(m_expression.getOpCodeMapValue(5), -1);
  m_expression.setOpCodeArgs(XE::opFunction, function, {14, 2});
  EXPECT_EQ(m_expression.getOpCodeMapValue(4), 14);
  EXPECT_EQ(m_expression.getOpCodeMapValue(5), 2);
  // A node type takes a single entry with no extent, so the length goes from 6 to 7.
  m_expression.appendOpCode(XE::opNodeTypeText);
  EXPECT_EQ(m_expression.opCodeMapLength(), 7);
}

TEST_F(XPathExpressionTest, FixedLengthsFromTheMap) {
  const int singles[] = {
      XE::opEnd,          XE::opNameEmpty,         XE::opNameWildcard, XE::opNodeTypeComment,
      XE::opNodeTypeText, XE::opNodeTypePI,        XE::opNodeTypeNode, XE::opNodeName,
      XE::opNodeTypeRoot, XE::opNodeTypeAnyElement};
  for (const int opCode : singles) {
    XPathExpression expression(m_manager);
    expression.appendOpCode(XE::opXPath);
    const int position = expression.appendOpCode(opCode);
    // These op codes have no extent entry to read, so the reported length is 0 even though each
    // takes up an entry.
    EXPECT_EQ(expression.getOpCodeLengthFromOpMap(position), 0) << opCode;
  }
  m_expression.appendOpCode(XE::opXPath);
  const int step = m_expression.appendOpCode(XE::opAxisChild);
  // The extent is written by hand and reaches beyond the end of the map; the queries below merely
  // read and add it, so 13 gives a next position of step + 13.
  m_expression.setOpCodeMapValue(step + 1, 13);
  EXPECT_EQ(m_expression.getOpCodeLengthFromOpMap(step), 13);
  EXPECT_EQ(m_expression.getOpCodeLengthFromOpMap(m_expression.begin() + step), 13);
  EXPECT_EQ(m_expression.getNextOpCodePosition(step), step + 13);
  // The size is one past the last valid index, so nothing can be read there.
  EXPECT_THROW(m_expression.getOpCodeLengthFromOpMap(m_expression.opCodeMapSize()),
               XE::InvalidOpCodeException);
}

TEST_F(XPathExpressionTest, InvalidOpCodesAreRejected) {
  m_expression.appendOpCode(XE::opXPath);
  for (const int opCode : {0, -4, 80, 1000}) {
    EXPECT_THROW(m_expression.appendOpCode(opCode), XE::InvalidOpCodeException) << opCode;
    EXPECT_THROW(m_expression.insertOpCode(opCode, 2), XE::InvalidOpCodeException) << opCode;
    EXPECT_THROW(m_expression.setOpCodeArgs(opCode, 0, {}), XE::InvalidOpCodeException) << opCode;
  }
  // Still the two entries of opXPath: the rejected calls changed nothing.
  EXPECT_EQ(m_expression.opCodeMapSize(), 2);
  EXPECT_EQ(messageOf<XE::InvalidOpCodeException>([&] { m_expression.appendOpCode(0); }),
            "Internal error: An invalid op code '0' was detected.");
  EXPECT_EQ(messageOf<XE::InvalidOpCodeException>([&] { m_expression.appendOpCode(80); }),
            "Internal error: An invalid op code '80' was detected.");
}

TEST_F(XPathExpressionTest, ArgumentChecks) {
  m_expression.appendOpCode(XE::opXPath);
  const int function = m_expression.appendOpCode(XE::opFunction);
  // One argument is supplied where opFunction, numbered 24 in the message, has two slots.
  EXPECT_EQ(messageOf<XE::InvalidArgumentCountException>(
                [&] { m_expression.setOpCodeArgs(XE::opFunction, function, {1}); }),
            "Internal error: An invalid number of arguments for op code '24' was detected. The "
            "required number of arguments is '2', but '1' argument(s) were supplied.");
  // The count is right this time, so the check reaches the values and reports the negative one.
  EXPECT_EQ(messageOf<XE::InvalidArgumentException>([&] {
              m_expression.setOpCodeArgs(XE::opFunction, function, {3, -5});
            }),
            "Internal error: An invalid number of arguments '-5' was supplied for op code '24'.");
  // The op code named must be the one at the position.
  EXPECT_THROW(m_expression.setOpCodeArgs(XE::opExtFunction, function, {1, 2}),
               XE::InvalidOpCodeException);
  // All of them are XPath exceptions.
  EXPECT_THROW(m_expression.setOpCodeArgs(XE::opFunction, function, {}), KestroXPathException);
}

TEST_F(XPathExpressionTest, ReplaceNeedsTheSameFixedLength) {
  m_expression.appendOpCode(XE::opXPath);
  const int predicate = m_expression.appendOpCode(XE::opPredicate);
  // The swap happens in place without moving later entries, so both op codes must have the same
  // fixed part.
  m_expression.replaceOpCode(predicate, XE::opPredicate, XE::opPredicatePositional);
  EXPECT_EQ(m_expression.getOpCodeMapValue(predicate), XE::opPredicatePositional);

  const int step = m_expression.appendOpCode(XE::opAxisChild);
  EXPECT_THROW(m_expression.replaceOpCode(step, XE::opAxisChild, XE::opMatchImmediateAncestor),
               XE::InvalidOpCodeException);
  // The second argument must name the op code currently stored; the step holds opAxisChild, not
  // opAxisParent.
  EXPECT_THROW(m_expression.replaceOpCode(step, XE::opAxisParent, XE::opAxisSelf),
               XE::InvalidOpCodeException);
  EXPECT_EQ(m_expression.getOpCodeMapValue(step), XE::opAxisChild);
}

TEST_F(XPathExpressionTest, InsertShiftsAndCountsTheLength) {
  m_expression.appendOpCode(XE::opXPath);
  m_expression.appendOpCode(XE::opNumberLiteral);
  // The literal moves from entry 2 to entry 4 to make room for opNeg and its extent, and the total
  // length grows from 4 to 6.
  const int added = m_expression.insertOpCode(XE::opNeg, 2);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(m_expression.getOpCodeMapValue(2), XE::opNeg);
  EXPECT_EQ(m_expression.getOpCodeMapValue(4), XE::opNumberLiteral);
  EXPECT_EQ(m_expression.opCodeMapLength(), 6);
  EXPECT_EQ(m_expression.getLastOpCodeIndex(), 2);
  // Recomputes the extent from the position to the end of the map: 6 - 2 = 4, which takes in the
  // literal as the operand.
  m_expression.updateOpCodeLength(XE::opNeg, 2);
  EXPECT_EQ(m_expression.getOpCodeMapValue(3), 4);
  EXPECT_THROW(m_expression.updateOpCodeLength(XE::opPlus, 2), XE::InvalidOpCodeException);
}

TEST_F(XPathExpressionTest, ShiftedOperatorTakesInItsRightOperand) {
  m_expression.appendOpCode(XE::opXPath);
  const int minus = m_expression.appendOpCode(XE::opMinus);
  m_expression.appendOpCode(XE::opNumberLiteral);
  // At this point the map has 6 entries and the operator sits at 2, so its extent is 4 and covers
  // the left operand.
  m_expression.updateOpCodeLength(XE::opMinus, minus);
  EXPECT_EQ(m_expression.getOpCodeMapValue(minus + 1), 4);
  m_expression.appendOpCode(XE::opNumberLiteral);
  // The right operand brought the map to 8 entries, so the extent becomes 8 - 2 = 6. Without this
  // update the operator would end before its second operand.
  m_expression.updateShiftedOpCodeLength(XE::opMinus, 0, minus);
  EXPECT_EQ(m_expression.getOpCodeMapValue(minus + 1), 6);
  EXPECT_THROW(m_expression.updateShiftedOpCodeLength(XE::opPlus, 0, minus),
               XE::InvalidOpCodeException);
}

TEST_F(XPathExpressionTest, NodeTestOpCodes) {
  for (int opCode = -3; opCode <= 79; ++opCode) {
    // Two separate runs of op codes take a node test, 34 to 46 and 50 to 52; the codes between
    // them do not.
    const bool expected = (opCode >= 34 && opCode <= 46) || (opCode >= 50 && opCode <= 52);
    EXPECT_EQ(XE::isNodeTestOpCode(opCode), expected) << opCode;
  }
  m_expression.appendOpCode(XE::opXPath);
  const int root = m_expression.appendOpCode(XE::opAxisRoot);
  // The root axis has no node test, so there is no length to record for it.
  EXPECT_THROW(m_expression.updateOpCodeLengthAfterNodeTest(root), XE::InvalidOpCodeException);
  const int step = m_expression.appendOpCode(XE::opAxisChild);
  m_expression.appendOpCode(XE::opNodeTypeText);
  m_expression.updateOpCodeLengthAfterNodeTest(step);
  // Entry step + 2 holds the length up to the end of the node test: three fixed entries plus one
  // for the text node type make 4.
  EXPECT_EQ(m_expression.getOpCodeMapValue(step + 2), 4);
  // What remains after the three fixed entries is the node test itself: 4 - 3 = 1.
  EXPECT_EQ(XE::getOpCodeArgumentLength(m_expression.begin() + step), 1);
}

TEST_F(XPathExpressionTest, TokenQueueWalk) {
  m_expression.pushToken(m_a);
  m_expression.pushToken(m_twelve);
  // Here number and text are given separately, so the token has the value 3 although its text is
  // c.
  m_expression.pushToken(3.0, m_c);
  EXPECT_TRUE(DoubleSupport::isNaN(m_expression.getToken(0)->num()));
  EXPECT_EQ(m_expression.getToken(1)->num(), 12.0);
  EXPECT_FALSE(m_expression.getToken(1)->isString());
  EXPECT_EQ(m_expression.getToken(2)->num(), 3.0);
  EXPECT_EQ(m_expression.getToken(3), nullptr);

  // At position 0 there is nothing to step back to; the call gives null and leaves the position
  // alone.
  EXPECT_EQ(m_expression.getPreviousToken(), nullptr);
  EXPECT_EQ(m_expression.getTokenPosition(), 0);
  EXPECT_EQ(m_expression.getNextToken(), m_expression.getToken(0));
  // One token has been handed out, so the position is 1. Forward 0 is index 1, backward 1 is index
  // 0, and both backward 2 (-1) and forward 2 (3) fall outside the queue.
  EXPECT_EQ(m_expression.getRelativeToken(0, XE::eRelativeForward), m_expression.getToken(1));
  EXPECT_EQ(m_expression.getRelativeToken(1, XE::eRelativeBackward), m_expression.getToken(0));
  EXPECT_EQ(m_expression.getRelativeToken(2, XE::eRelativeBackward), nullptr);
  EXPECT_EQ(m_expression.getRelativeToken(2, XE::eRelativeForward), nullptr);
  m_expression.getNextToken();
  m_expression.getNextToken();
  EXPECT_FALSE(m_expression.hasMoreTokens());
  // At the end of the queue the position stays at 3 and does not run past it.
  EXPECT_EQ(m_expression.getNextToken(), nullptr);
  EXPECT_EQ(m_expression.getTokenPosition(), 3);
  // Steps back before reading: the position goes from 3 to 2 and the token at 2 is returned.
  EXPECT_EQ(m_expression.getPreviousToken(), m_expression.getToken(2));
  EXPECT_EQ(m_expression.getTokenPosition(), 2);
}

TEST_F(XPathExpressionTest, ArgumentsOverwriteTheLastHandedOutToken) {
  m_expression.appendOpCode(XE::opXPath);
  m_expression.pushToken(m_a);
  m_expression.pushToken(m_b);
  m_expression.getNextToken();
  m_expression.getNextToken();

  // Two tokens were handed out, so the last is at index 1. Its content b is replaced, and the
  // index 1 is appended to the map as the argument.
  m_expression.pushArgumentOnOpCodeMap(m_twelve);
  EXPECT_EQ(m_expression.getOpCodeMapValue(2), 1);
  EXPECT_EQ(narrow(m_expression.getToken(1)->str()), "12");
  EXPECT_EQ(m_expression.getToken(1)->num(), 12.0);
  EXPECT_TRUE(m_expression.getToken(1)->isString());

  // The position has not moved, so the same token is overwritten again, while the map gains a
  // further entry and reaches length 4.
  m_expression.pushArgumentOnOpCodeMap(7.0, m_c);
  EXPECT_FALSE(m_expression.getToken(1)->isString());
  EXPECT_EQ(m_expression.getToken(1)->num(), 7.0);
  EXPECT_EQ(m_expression.opCodeMapLength(), 4);

  // Number literals go into a table of their own and the map receives their indexes there, 0 and
  // 1; the token queue is untouched.
  m_expression.pushNumberLiteralOnOpCodeMap(2.5);
  m_expression.pushNumberLiteralOnOpCodeMap(4.5);
  EXPECT_EQ(m_expression.getOpCodeMapValue(4), 0);
  EXPECT_EQ(m_expression.getOpCodeMapValue(5), 1);
  EXPECT_EQ(m_expression.getNumberLiteral(1), 4.5);

  // An inserted token goes in front of the last handed-out one.
  m_expression.insertToken(m_a);
  EXPECT_EQ(narrow(m_expression.getToken(1)->str()), "a");
  EXPECT_TRUE(m_expression.getToken(1)->isString());
  EXPECT_EQ(narrow(m_expression.getToken(2)->str()), "c");

  // Inserting left the read position at 2, so two back is index 0.
  m_expression.replaceRelativeToken(2, XE::eRelativeBackward, m_twelve);
  EXPECT_EQ(narrow(m_expression.getToken(0)->str()), "12");
  EXPECT_TRUE(m_expression.getToken(0)->isString());
}

TEST_F(XPathExpressionTest, Dumps) {
  m_expression.appendOpCode(XE::opXPath);
  // Appends a bare value with no op code and raises the length entry to 3, as the dump shows.
  m_expression.pushValueOnOpCodeMap(21);
  KestroDOMString map(m_manager);
  m_expression.dumpOpCodeMap(map);
  EXPECT_EQ(narrow(map), " '1' '3' '21'");
  std::ostringstream stream;
  m_expression.dumpOpCodeMap(stream, 1);
  EXPECT_EQ(stream.str(), " '3' '21'");

  m_expression.pushToken(m_a);
  m_expression.pushToken(m_b);
  KestroDOMString tokens(m_manager);
  m_expression.dumpTokenQueue(tokens);
  EXPECT_EQ(narrow(tokens), "'a' 'b'");
  tokens.clear();
  // With a start index every printed token has a leading space, unlike the dump of the whole
  // queue.
  m_expression.dumpTokenQueue(tokens, 1);
  EXPECT_EQ(narrow(tokens), " 'b'");

  // Hands out a, which leaves b as the sole remaining token.
  m_expression.getNextToken();
  KestroDOMString remaining(m_manager);
  m_expression.dumpRemainingTokenQueue(remaining);
  EXPECT_EQ(narrow(remaining), " Remaining tokens are:  ( 'b')");
  std::ostringstream narrowRemaining;
  m_expression.dumpRemainingTokenQueue(narrowRemaining);
  EXPECT_EQ(narrowRemaining.str(), " Remaining tokens are:  ( 'b')");
}

TEST_F(XPathExpressionTest, ResetCopyAndShrink) {
  m_expression.appendOpCode(XE::opXPath);
  m_expression.appendOpCode(XE::opLiteral);
  m_expression.pushToken(m_a);
  m_expression.getNextToken();
  m_expression.pushNumberLiteralOnOpCodeMap(1.0);

  // The copy takes over the read position and number literals as well as the map and the queue.
  XPathExpression copy(m_expression);
  EXPECT_EQ(copy.opCodeMapLength(), m_expression.opCodeMapLength());
  EXPECT_EQ(copy.tokenQueueSize(), 1);
  EXPECT_EQ(copy.getTokenPosition(), 1);
  EXPECT_EQ(copy.getNumberLiteral(0), 1.0);

  m_expression.shrink();
  // Two entries each for opXPath and opLiteral plus one literal index make 5; shrinking keeps
  // them.
  EXPECT_EQ(m_expression.opCodeMapSize(), 5);

  m_expression.reset();
  EXPECT_EQ(m_expression.opCodeMapSize(), 0);
  EXPECT_EQ(m_expression.tokenQueueSize(), 0);
  // Resetting empties the map and the token queue, but the number literals and the read position
  // keep their values, so do not assume a reset expression reads from position 0.
  EXPECT_EQ(m_expression.numberLiteralCount(), 1);
  EXPECT_EQ(m_expression.getTokenPosition(), 1);
  // The copy is independent.
  EXPECT_EQ(copy.opCodeMapSize(), 5);
}

} // namespace
} // namespace kestro
