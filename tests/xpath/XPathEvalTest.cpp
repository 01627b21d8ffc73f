// Evaluating expressions: axes, predicates, unions, comparisons, arithmetic and the
// agreement of the result forms.
#include "../support/EvalTestContext.hpp"

#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/XPathParserException.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;
using testing::EvalPrefixResolver;
using testing::EvalTestContext;
using testing::toNarrow;

// Runs XPath expressions over a small labelled document and compares the results, written as text,
// with tables of expected strings. A row's context expression is evaluated first to find the
// starting node, then its expression is evaluated there and rendered. Both tables are run again
// through the boolean, number, string and character forms, which must agree with the value form.
// Further tests set variables, parse their own documents or build an op map by hand to check
// errors, the amount of work done and the state left in the context. Within a test the evaluations
// share the fixture's one context, so counters and problems are reset where a check depends on
// them.
const testing::EvalTestStatics s_statics;

// Every element carries k, its label in the expected results.
const char *const s_document =
    "<r k='r'>"
    "<a k='a1'><b k='b1'>1</b><b k='b2'>2</b><c k='c1'>3</c></a>"
    "<a k='a2'><b k='b3'>4</b><c k='c2'/></a>"
    "<a k='a3' xmlns:p='urn:p'><d k='d1'><b k='b4'>5</b></d><p:b k='pb'/></a>"
    "</r>";

// Elements with a k attribute are written as the bare value, such as b1, and attributes as @k=b4.
// Whatever is left, including an element without k, gets the support label, which is where #doc
// and #text:1 in the tables come from.
std::string keyOf(const KestroNode *node) {
  if (node->getNodeType() == KestroNode::ELEMENT_NODE) {
    const KestroNode *key = node->getAttributes()->getNamedItem(KestroDOMString(u"k"));
    if (key != nullptr) {
      return toNarrow(key->getNodeValue());
    }
  }
  if (node->getNodeType() == KestroNode::ATTRIBUTE_NODE) {
    return "@" + toNarrow(node->getNodeName()) + "=" + toNarrow(node->getNodeValue());
  }
  return testing::label(node);
}

// Joins the labels in list order without sorting, so a comparison with the result checks the order
// of the nodes as well as which nodes are there.
std::string keys(const NodeRefListBase &nodes) {
  std::string result;
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    result += (i == 0 ? "" : " ") + keyOf(nodes.item(i));
  }
  return result;
}

class XPathEvalTest : public ::testing::Test {
protected:
  XPathEvalTest() : m_document(m_fixture.parse(s_document)) {}

  // Evaluates the selector from the document and takes the first node of the result. An empty
  // selector stands for the document itself, so those rows need no evaluation to find their
  // starting point.
  KestroNode *at(const std::string &selector) {
    if (selector.empty()) {
      return m_document;
    }
    const XObjectPtr found = m_fixture.value(selector, m_document);
    EXPECT_GT(found->nodeset().getLength(), 0u) << selector;
    return found->nodeset().item(0);
  }

  /// A node-set as "[k k k]", anything else as its string form.
  std::string render(const std::string &expression, KestroNode *node) {
    const XObjectPtr result = m_fixture.value(expression, node);
    if (result->getType() == XObject::eTypeNodeSet) {
      // The brackets keep an empty node-set, "[]", apart from an empty string, "", which a plain
      // string result can also give.
      return "[" + keys(result->nodeset()) + "]";
    }
    return toNarrow(result->str(m_fixture.context()));
  }

  // Declared before m_document because members are initialized in declaration order and m_document
  // is parsed through the fixture.
  EvalFixture m_fixture;
  KestroNode *m_document;
};

// Both tables use this one type, which lets a single loop walk them through a plain pointer to
// Case.
struct Case {
  const char *context; // an expression from the document; empty for the document
  const char *expression;
  const char *expected;
};

// A predicate on a step counts within the nodes reached from one context node: //b[1] gives the
// first b of a1, a2 and d1, while (//b)[1] gives b1 alone. Reverse axes count from the nearest
// node, yet their results are listed in document order: from b4, ancestor::*[1] is d1, but
// ancestor::* prints r a3 d1. A numeric predicate is compared with the position: number(@k = 'a2')
// + 1 is 1, 2 and 1 for the three a elements, so a1 and a2 stay and a3, at position 3, goes.
const Case s_axisCases[] = {
    {"/r", "a", "[a1 a2 a3]"},
    {"/r", ".", "[r]"},
    {"//a[@k='a3']", ".", "[a3]"},
    {"//b[@k='b4']/@k", ".", "[@k=b4]"},
    {"/r", "self::node()[1]", "[r]"},
    {"/r", "a/b", "[b1 b2 b3]"},
    {"", "//b", "[b1 b2 b3 b4]"},
    {"", "//b[1]", "[b1 b3 b4]"},
    {"", "(//b)[1]", "[b1]"},
    {"", "(//b)[last()]", "[b4]"},
    {"", "//a[2]/b", "[b3]"},
    {"/r", "a[position() = last()]", "[a3]"},
    {"/r", "a[last()]", "[a3]"},
    {"/r", "a[0]", "[]"},
    {"/r", "a[1.5]", "[]"},
    {"/r", "a[-1]", "[]"},
    {"/r", "a[4]", "[]"},
    {"/r", "a[c]", "[a1 a2]"},
    {"/r", "a[c][2]", "[a2]"},
    {"/r", "a[2][c]", "[a2]"},
    {"/r", "a[position() > 1][1]", "[a2]"},
    {"/r", "a[number(@k = 'a2') + 1]", "[a1 a2]"},
    {"/r", "descendant::b", "[b1 b2 b3 b4]"},
    {"/r", "descendant-or-self::*[@k = 'r' or @k = 'd1']", "[r d1]"},
    {"//b[@k='b4']", "ancestor::*", "[r a3 d1]"},
    {"//b[@k='b4']", "ancestor::*[1]", "[d1]"},
    {"//b[@k='b4']", "ancestor::*[last()]", "[r]"},
    {"//b[@k='b4']", "ancestor-or-self::*[1]", "[b4]"},
    {"//b[@k='b4']", "ancestor::node()[last()]", "[#doc]"},
    {"//b[@k='b4']", "..", "[d1]"},
    {"//b[@k='b4']", "parent::a", "[]"},
    {"//b[@k='b4']", "/", "[#doc]"},
    {"//b[@k='b2']", "following::*", "[c1 a2 b3 c2 a3 d1 b4 pb]"},
    {"//b[@k='b2']", "following::*[1]", "[c1]"},
    {"//b[@k='b2']", "following::*[3]", "[b3]"},
    {"//b[@k='b2']", "following-sibling::*", "[c1]"},
    {"//b[@k='b3']", "preceding::*", "[a1 b1 b2 c1]"},
    {"//b[@k='b3']", "preceding::*[1]", "[c1]"},
    {"//b[@k='b3']", "preceding::b[last()]", "[b1]"},
    {"//c[@k='c2']", "preceding-sibling::*[1]", "[b3]"},
    {"//c[@k='c1']", "preceding-sibling::*", "[b1 b2]"},
    {"//c[@k='c1']", "preceding-sibling::*[2]", "[b1]"},
    {"//a[@k='a1']", "self::a", "[a1]"},
    {"//a[@k='a1']", "self::b", "[]"},
    {"//a[@k='a1']", "@k", "[@k=a1]"},
    {"//a[@k='a1']", "attribute::*", "[@k=a1]"},
    {"//a[@k='a1']", "@k/..", "[a1]"},
    {"//a[@k='a1']/@k", "following::*[1]", "[b1]"},
    {"//a[@k='a2']/@k", "preceding::*[1]", "[c1]"},
    {"//a[@k='a2']/@k", "ancestor::*", "[r a2]"},
    {"//a[@k='a1']", "child::node()", "[b1 b2 c1]"},
    {"//a[@k='a1']", "b/text()", "[#text:1 #text:2]"},
    {"//a[@k='a1']", "descendant::text()[2]", "[#text:2]"},
    {"/r", "*/p:b", "[pb]"},
    {"/r", "*/p:*", "[pb]"},
    {"/r", "*/q:*", "[]"},
    {"/r", "a/*[local-name() = 'b']", "[b1 b2 b3 pb]"},
    {"/r", "a/b", "[b1 b2 b3]"},
    // Unions come out in document order without duplicates.
    {"//a[@k='a1']", "c | b", "[b1 b2 c1]"},
    {"", "//c | //b[1] | /r", "[r b1 c1 b3 c2 b4]"},
    {"", "//b | //b", "[b1 b2 b3 b4]"},
    {"", "(//c | //a)[2]", "[c1]"},
    {"", "(//b[@k='b4'] | //b[@k='b1'])[1]", "[b1]"},
    {"", "//b[@k='b4']/ancestor::* | //c", "[r c1 c2 a3 d1]"},
    {"", "//*[@k='d1']/preceding::*[2]", "[b3]"},
    {"", "//b/..", "[a1 a2 d1]"},
    {"", "//b/ancestor::*", "[r a1 a2 a3 d1]"},
    {"", "//a/b/following-sibling::*", "[b2 c1 c2]"},
    {"", "//c/preceding::b", "[b1 b2 b3]"},
    // Nested // steps: nodes inside an already searched subtree add nothing, and
    // leaving them out must not lose a result.
    {"", "//a//b", "[b1 b2 b3 b4]"},
    {"", "//*//b", "[b1 b2 b3 b4]"},
    {"", "//*//*[1]", "[a1 b1 b3 d1 b4]"},
    {"", "//a/descendant::*[1]", "[b1 b3 d1]"},
    {"", "//d//b | //a//c", "[c1 c2 b4]"},
    {"", "//b/ancestor::*//c", "[c1 c2]"},
    // A positional first predicate ends the axis walk at its bound.
    {"/r", "a[position() < 3]", "[a1 a2]"},
    {"/r", "a[position() < 2.5]", "[a1 a2]"},
    {"/r", "a[position() <= 2.5]", "[a1 a2]"},
    {"/r", "a[position() < 1]", "[]"},
    {"/r", "a[position() = 1.5]", "[]"},
    {"/r", "a[3 = position()]", "[a3]"},
    {"/r", "a[position() = 2][c]", "[a2]"},
    {"/r", "a[1][2]", "[]"},
    {"/r", "a[2][1]", "[a2]"},
    {"/r", "descendant::b[3]", "[b3]"},
    {"/r", "descendant-or-self::*[2]", "[a1]"},
    {"//b[@k='b1']", "following::*[position() <= 2]", "[b2 c1]"},
    {"//b[@k='b1']", "following-sibling::*[2]", "[c1]"},
    {"//b[@k='b1']", "following-sibling::*[3]", "[]"},
    {"//c[@k='c1']", "preceding-sibling::*[position() < 2]", "[b2]"},
    {"//b[@k='b4']", "ancestor::*[position() = 2]", "[a3]"},
    {"//b[@k='b4']", "ancestor-or-self::*[2]", "[d1]"},
    // The preceding axis walked backwards: subtrees are entered at their last
    // descendant and ancestors are left out.
    {"//*[@k='pb']", "preceding::*", "[a1 b1 b2 c1 a2 b3 c2 d1 b4]"},
    {"//*[@k='pb']", "preceding::*[1]", "[b4]"},
    {"//*[@k='pb']", "preceding::*[2]", "[d1]"},
    {"//*[@k='pb']", "preceding::*[3]", "[c2]"},
    {"//*[@k='pb']", "preceding::a[1]", "[a2]"},
    {"//*[@k='pb']", "preceding::*[position() < 4]", "[c2 d1 b4]"},
    {"//b[@k='b3']", "preceding::text()", "[#text:1 #text:2 #text:3]"},
    {"//b[@k='b3']/@k", "preceding::node()[1]", "[#text:3]"},
    {"/r", "preceding::node()", "[]"},
    // [last()] on the child and sibling axes is looked for from the far end.
    {"//b[@k='b1']", "following-sibling::b[last()]", "[b2]"},
    {"//b[@k='b1']", "following-sibling::*[last()]", "[c1]"},
    {"//b[@k='b2']", "following-sibling::b[last()]", "[]"},
    {"//c[@k='c1']", "preceding-sibling::*[last()]", "[b1]"},
    {"//c[@k='c1']", "preceding-sibling::c[last()]", "[]"},
    {"//b[@k='b1']", "preceding-sibling::*[last()]", "[]"},
    {"/r", "a[last()][c]", "[]"},
    {"/r", "a[last()][1]", "[a3]"},
    {"/r", "a/*[last()]", "[c1 c2 pb]"},
    {"", "//a/b[last()]", "[b2 b3]"},
    {"/r", "a[@k = 'a3']/node()[last()]", "[pb]"},
};

TEST_F(XPathEvalTest, AxesPredicatesAndUnions) {
  // EXPECT_EQ does not end the test, so one failing row leaves the later rows still checked. The
  // message names the expression and its context because the line number is the same for the whole
  // table.
  for (const Case &c : s_axisCases) {
    EXPECT_EQ(render(c.expression, at(c.context)), c.expected)
        << c.expression << " at " << c.context;
  }
}

// The b elements hold 1, 2, 4 and 5, and the c elements hold 3 and nothing. That empty c2 makes
// sum(//c) NaN. A comparison with a node-set holds if some node satisfies it, so //b = 4 and //b
// != 4 are both true, and an empty set fails both = and !=, except against a boolean, where the
// set itself is converted first. Chained comparisons group from the left: 3 > 2 > 1 becomes true()
// > 1, then 1 > 1, which is false.
const Case s_valueCases[] = {
    {"", "count(//b)", "4"},
    {"", "count(//a[c])", "2"},
    {"", "sum(//b)", "12"},
    {"", "sum(//c)", "NaN"},
    {"", "sum(//none)", "0"},
    {"", "string(/)", "12345"},
    {"", "string(//b)", "1"},
    {"", "number(//b[. > 1])", "2"},
    {"", "//b[last()] + 0", "2"},
    {"", "//b = 4", "true"},
    {"", "//b != 4", "true"},
    {"", "//b > 4", "true"},
    {"", "//b < 1", "false"},
    {"", "//b = '5'", "true"},
    {"", "//c = ''", "true"},
    {"", "//none = ''", "false"},
    {"", "//none != ''", "false"},
    {"", "not(//none = //none)", "true"},
    {"", "//b = //c", "false"},
    {"", "//b = //c | //b[1]", "true"},
    {"", "//b[1] = //c", "false"},
    {"", "//b > //c", "true"},
    {"", "//b = true()", "true"},
    {"", "//none = false()", "true"},
    {"", "1 = 1.0", "true"},
    {"", "'1' = 1", "true"},
    {"", "true() = 'x'", "true"},
    {"", "false() = ''", "true"},
    {"", "'a' < 'b'", "false"},
    {"", "'2' > '10'", "false"},
    {"", "0 = -0", "true"},
    {"", "(0 div 0) = (0 div 0)", "false"},
    {"", "(0 div 0) != (0 div 0)", "true"},
    {"", "1 + 'x'", "NaN"},
    {"", "5 mod 0", "NaN"},
    {"", "1 div 0", "Infinity"},
    {"", "-1 div 0", "-Infinity"},
    {"", "0 div 0", "NaN"},
    {"", "5 mod 2", "1"},
    {"", "-5 mod 2", "-1"},
    {"", "5 mod -2", "1"},
    {"", "5.5 mod 2", "1.5"},
    {"", "2 * 3 - 1", "5"},
    {"", "1 - 2 - 3", "-4"},
    {"", "8 div 2 div 2", "2"},
    {"", "-(2)", "-2"},
    {"", "1 - -1", "2"},
    {"", "1 div -(0)", "-Infinity"},
    {"", "1 div 3", "0.3333333333333333"},
    {"", "0.1 + 0.2", "0.30000000000000004"},
    {"", "100000000000000000000", "100000000000000000000"},
    {"", "0.000001", "0.000001"},
    {"", "-0", "0"},
    {"", "-0.5 * 2", "-1"},
    {"", "1 or $undefined-never-read", "true"},
    {"", "0 and $undefined-never-read", "false"},
    {"", "1 and 0 or 1", "true"},
    {"", "'' or 0", "false"},
    {"", "boolean(//none) or boolean(//b)", "true"},
    {"", "true() and 'x'", "true"},
    {"", "(1 < 2) = (2 < 3)", "true"},
    {"", "1 < 2 < 3", "true"},
    {"", "3 > 2 > 1", "false"},
    {"", "'abc' = 'abc'", "true"},
    // Outside any list, as at the top of an evaluation, both are 0.
    {"/r", "position()", "0"},
    {"/r", "last()", "0"},
    {"/r", "count(a[position() > 1])", "2"},
    {"/r", "a[last()]/@k = 'a3'", "true"},
    // A node-set against a string, number or boolean, either way round; d1 and a1
    // hold elements, c2 nothing.
    {"", "//b = '2'", "true"},
    {"", "'2' = //b", "true"},
    {"", "//b = 'x'", "false"},
    {"", "/r/a[1]/b != '1'", "true"},
    {"", "/r/a[2]/b != '4'", "false"},
    {"", "//c = ''", "true"},
    {"", "//d = '5'", "true"},
    {"", "/r/a = '123'", "true"},
    {"", "//@k = 'pb'", "true"},
    {"", "//none = ''", "false"},
    {"", "//none != ''", "false"},
    {"", "//b = 4", "true"},
    {"", "4 = //b", "true"},
    {"", "//c != 3", "true"},
    {"", "//none != 3", "false"},
    {"", "//b > 4", "true"},
    {"", "//b > 5", "false"},
    {"", "5 > //b", "true"},
    {"", "1 >= //b", "true"},
    {"", "1 > //b", "false"},
    {"", "//b < '2'", "true"},
    {"", "'5' <= //b", "true"},
    {"", "'5' < //b", "false"},
    {"", "//none = false()", "true"},
    {"", "//b = true()", "true"},
    {"", "true() != //b", "false"},
    {"", "//b < true()", "false"},
    {"", "//none < true()", "true"},
    {"", "count(//a[b = 2])", "1"},
    {"", "count(//a[b > 1 and c = 3])", "1"},
    {"", "sum(//b[. > 2])", "9"},
    {"", "sum(//d)", "5"},
    {"", "number(//a[2]/b)", "4"},
    {"", "number(//d)", "5"},
    {"", "number(//c[2])", "NaN"},
    // Two node-sets, one of them a single node either side, then both longer.
    {"", "/r/a[1]/b = /r/a[1]/b[2]", "true"},
    {"", "/r/a[1]/b[1] = /r/a[1]/b", "true"},
    {"", "/r/a[1]/b[1] != /r/a[1]/b", "true"},
    {"", "/r/a[1]/b[1] > /r/a[1]/b", "false"},
    {"", "/r/a[1]/b[1] < /r/a[1]/b", "true"},
    {"", "/r/a[1]/b > /r/a[1]/b[1]", "true"},
    {"", "//d = //b", "true"},
    {"", "//none = //b", "false"},
    {"", "//b = //none", "false"},
    {"", "//b = //c", "false"},
    {"", "//b < //c", "true"},
    {"", "//b != //b", "true"},
    // One relative step against a literal, the first candidate not the one that compares.
    {"/r/a[1]", "b = '2'", "true"},
    {"/r/a[1]", "b != '1'", "true"},
    {"/r/a[1]", "b = 'x'", "false"},
    {"/r/a[1]", "'3' = c", "true"},
    {"/r/a[1]", "@k = 'a1'", "true"},
    {"/r/a[1]", ". = '123'", "true"},
    {"/r/a[1]", "none = ''", "false"},
    {"/r/a[1]", "none != ''", "false"},
    {"/r/a[2]", "b != '4'", "false"},
    {"/r/a[2]", "c = ''", "true"},
    {"/r/a[3]", "b = ''", "false"},
    {"/r/a[3]", "descendant::b = '5'", "true"},
    {"/r/a[3]", "descendant-or-self::*[1] = '5'", "true"},
    {"/r", "count(a[b = '4'])", "1"},
    {"/r", "string(a[3]/descendant::b)", "5"},
};

// Booleans and numbers are compared by their string form, so a row also fixes how the value is
// written: 1 div 3 must print 0.3333333333333333 and -0 must print 0.
TEST_F(XPathEvalTest, ValuesComparisonsAndArithmetic) {
  for (const Case &c : s_valueCases) {
    EXPECT_EQ(render(c.expression, at(c.context)), c.expected)
        << c.expression << " at " << c.context;
  }
}

TEST_F(XPathEvalTest, TypedFormsAgreeWithTheValueForm) {
  // The boolean, number, string and character forms take their own paths through
  // the op map; they must give what converting the value gives.
  for (const Case *table : {s_axisCases, s_valueCases}) {
    // The loop variable is a pointer and has lost the array's length, so the table is recognized
    // by its address and its size taken from the array itself.
    const std::size_t count =
        table == s_axisCases ? std::size(s_axisCases) : std::size(s_valueCases);
    for (std::size_t i = 0; i < count; ++i) {
      const Case &c = table[i];
      KestroNode *node = at(c.context);
      // The value form is the reference for this row. The results below are compared with its
      // conversions, not with the expected column, which the two table tests check.
      const XObjectPtr value = m_fixture.value(c.expression, node);
      EvalTestContext &context = m_fixture.context();
      EXPECT_EQ(m_fixture.boolean(c.expression, node), value->boolean(context)) << c.expression;
      const double number = m_fixture.num(c.expression, node);
      const double expected = value->num(context);
      // NaN is not equal to itself, so a row such as 5 mod 0 would fail EXPECT_EQ even when both
      // forms agree. Such rows are checked with isnan on the other side instead.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(number)) << c.expression;
      } else {
        EXPECT_EQ(number, expected) << c.expression;
      }
      EXPECT_EQ(m_fixture.str(c.expression, node), toNarrow(value->str(context))) << c.expression;
      // A new listener for each row starts without text, so characters sent by an earlier
      // expression cannot mix with this one's.
      testing::RecordingListener listener;
      m_fixture.compile(c.expression)
          .execute(node, m_fixture.resolver, context, listener, &FormatterListener::characters);
      // The recorded characters are narrowed one by one, which loses nothing here because the
      // results in both tables are plain ASCII.
      EXPECT_EQ(std::string(listener.text.begin(), listener.text.end()),
                toNarrow(value->str(context)))
          << c.expression;
    }
  }
}

TEST_F(XPathEvalTest, StringFormAppends) {
  // The string starts with text so that an evaluation that assigned instead of appending would
  // show: it would leave 2 and not x=2. A caller who wants the result alone has to pass an empty
  // string.
  KestroDOMString result(u"x=");
  m_fixture.compile("1 + 1").execute(m_document, m_fixture.resolver, m_fixture.context(), result);
  EXPECT_EQ(toNarrow(result), "x=2");
}

TEST_F(XPathEvalTest, NodeListFormFillsTheCallersList) {
  EvalTestContext &context = m_fixture.context();
  // The caller owns this list, and the evaluation writes its nodes into it rather than handing
  // back a node-set object.
  MutableNodeRefList list(KestroMemMgrs::getDefault());
  const XObjectPtr none =
      m_fixture.compile("//c | //b[1]").execute(m_document, m_fixture.resolver, context, list);
  // A null return tells the caller that the nodes are in the list. A non-null return, as for the
  // variable below, carries the node-set itself, so callers have to look at the pointer before
  // they read either one.
  EXPECT_TRUE(none.null());
  EXPECT_EQ(keys(list), "b1 c1 b3 c2 b4");
  // The flag has to be set along with the order, since the list is filled from a union whose
  // operands interleave: //c gives c1 c2, //b[1] gives b1 b3 b4.
  EXPECT_TRUE(list.getDocumentOrder());

  // A variable's node-set comes back as the value, the list untouched.
  context.setVariable("v", m_fixture.value("//c", m_document));
  // A second, empty list is used so that the length check below can tell an untouched list from
  // one that was filled.
  MutableNodeRefList other(KestroMemMgrs::getDefault());
  const XObjectPtr fromVariable =
      m_fixture.compile("$v").execute(m_document, m_fixture.resolver, context, other);
  ASSERT_FALSE(fromVariable.null());
  EXPECT_EQ(keys(fromVariable->nodeset()), "c1 c2");
  EXPECT_EQ(other.getLength(), 0u);

  // Anything else is not a node-set.
  const XPath &number = m_fixture.compile("1 + 1");
  EXPECT_THROW(number.execute(m_document, m_fixture.resolver, context, other),
               KestroXPathException);
  // A fatal check, because calling back() on an empty container is undefined behavior.
  ASSERT_FALSE(context.problems.empty());
  EXPECT_EQ(context.problems.back().message, "The expression does not evaluate to a node-set.");
  EXPECT_EQ(context.problems.back().classification, ProblemListenerBase::eERROR);
  EXPECT_EQ(context.problems.back().source, ProblemListenerBase::eXPATH);
}

TEST_F(XPathEvalTest, VariablesAndFilterExpressions) {
  EvalTestContext &context = m_fixture.context();
  // Holds b1 b2 b3 b4. The predicates below that follow $nodes directly count over this whole set,
  // not per parent as in //b[2].
  context.setVariable("nodes", m_fixture.value("//b", m_document));
  context.setVariable("n", m_fixture.factory().createNumber(2));
  context.setVariable("s", m_fixture.factory().createString(KestroDOMString(u"b3")));
  // Stored under the namespace urn:p, not under a prefix. $p:x below finds it because the
  // fixture's resolver maps p to that URI.
  context.setVariable("x", m_fixture.factory().createNumber(7), "urn:p");
  EXPECT_EQ(render("$nodes[2]", m_document), "[b2]");
  // $n is a number, so the predicate selects by position exactly as [2] does. In the next line the
  // predicate is a comparison, whose boolean result filters the nodes instead.
  EXPECT_EQ(render("$nodes[$n]", m_document), "[b2]");
  EXPECT_EQ(render("$nodes[@k = $s]", m_document), "[b3]");
  // last() is 4 here, the size of the whole set, so the node is b4 and its parent d1.
  EXPECT_EQ(render("$nodes[last()]/..", m_document), "[d1]");
  // The predicate belongs to the ancestor step and counts anew for each b: b1 and b2 both reach
  // a1, b3 reaches a2 and b4 reaches a3. The duplicate a1 is dropped.
  EXPECT_EQ(render("$nodes/ancestor::a[1]", m_document), "[a1 a2 a3]");
  EXPECT_EQ(render("($nodes)[3]", m_document), "[b3]");
  EXPECT_EQ(render("$p:x * 2", m_document), "14");
  EXPECT_EQ(render("count($nodes | //c)", m_document), "6");
}

TEST_F(XPathEvalTest, PathsFromNodesOfSeveralDocuments) {
  // The first document has to remain usable after this second parse, since both are searched
  // together below.
  KestroNode *other = m_fixture.parse("<r><b k='o1'/><x><b k='o2'/></x></r>");
  EvalTestContext &context = m_fixture.context();
  XPathExecutionContext::GetCachedNodeList documents(context);
  // The documents go in with m_document first, and the expected results list its nodes before
  // those of the other document.
  documents.get().addNode(m_document);
  documents.get().addNode(other);
  context.setVariable("docs", m_fixture.factory().createNodeSet(documents));
  EXPECT_EQ(render("$docs//b", m_document), "[b1 b2 b3 b4 o1 o2]");
  // The [1] applies under each parent, so o1 and o2 both qualify: one is the first b of r, the
  // other the first b of x.
  EXPECT_EQ(render("$docs/r//b[1]", m_document), "[b1 b3 b4 o1 o2]");
  // Every b lies below at least one element, and some below several: b4 is reached from r, a3 and
  // d1. Each must count once, giving 4 + 2.
  EXPECT_EQ(render("count($docs//*//b)", m_document), "6");
}

TEST_F(XPathEvalTest, ExtensionFunctionsGetTheirArguments) {
  // The prefix has to be bound before the expression that uses it is handled. The context then
  // sees the function by its namespace URI, as lastExtension shows, and not by the prefix.
  m_fixture.resolver.bind("ext", "urn:test");
  // The 3 equals the number of arguments: //b is passed as one node-set although it holds four
  // nodes.
  EXPECT_EQ(render("ext:f(1, 'a', //b)", m_document), "3");
  EXPECT_EQ(m_fixture.context().lastExtension, "urn:test f");
}

TEST_F(XPathEvalTest, EvaluationRestoresTheContext) {
  EvalTestContext &context = m_fixture.context();
  // A resolver other than the fixture's is passed in, so that one left behind in the context after
  // the exception would differ from the one saved in before.
  EvalPrefixResolver other;
  const PrefixResolver *before = context.getPrefixResolver();
  // concat needs at least two arguments. The expression still compiles here, and the error comes
  // when it is executed, after the evaluation has begun to change the context.
  const XPath &path = m_fixture.compile("concat('a')");
  EXPECT_THROW(path.execute(m_document, other, context), KestroXPathException);
  EXPECT_EQ(context.getPrefixResolver(), before);
  // Depths and outstanding counts must be back at zero even though the evaluation ended by an
  // exception. A node, list or string still held would upset later evaluations that share this
  // context.
  EXPECT_EQ(context.currentNodeDepth(), 0u);
  EXPECT_EQ(context.contextListDepth(), 0u);
  EXPECT_EQ(context.outstandingLists(), 0);
  EXPECT_EQ(context.outstandingStrings(), 0);

  // Errors deep inside a path, under predicates, are unwound too.
  const XPath &deep = m_fixture.compile("//b[substring(.)]");
  EXPECT_THROW(deep.execute(m_document, m_fixture.resolver, context), KestroXPathException);
  EXPECT_EQ(context.contextListDepth(), 0u);
  EXPECT_EQ(context.outstandingLists(), 0);
  EXPECT_EQ(context.outstandingStrings(), 0);

  // The node list form pushes the given list for position() and last().
  MutableNodeRefList list(KestroMemMgrs::getDefault());
  // The list holds the document and then r, and r is the context node. So position() is 2 and
  // last() is 2, and the expression gives 2 * 10 + 2 = 22.
  list.addNode(m_document);
  list.addNode(m_document->getFirstChild());
  double position = 0;
  m_fixture.compile("position() * 10 + last()")
      .execute(m_document->getFirstChild(), m_fixture.resolver, list, context, position);
  EXPECT_EQ(position, 22);
  EXPECT_EQ(context.contextListDepth(), 0u);
  EXPECT_EQ(context.currentNodeDepth(), 0u);
}

TEST_F(XPathEvalTest, ExecuteAtTheCurrentNode) {
  EvalTestContext &context = m_fixture.context();
  // Found before the push, since at() runs an evaluation of its own on the same context.
  KestroNode *a2 = at("//a[@k='a2']");
  // The two calls below are given no node and start from the one on top of the context's stack. It
  // has to be pushed first and popped afterwards.
  context.pushCurrentNode(a2);
  double count = 0;
  m_fixture.compile("count(b)").execute(context, count);
  EXPECT_EQ(count, 1);
  bool hasC = false;
  // c2 is empty, yet the result is true: a node-set converts to true when it holds a node,
  // whatever that node's text is.
  m_fixture.compile("c").execute(m_fixture.resolver, context, hasC);
  EXPECT_TRUE(hasC);
  context.popCurrentNode();
}

TEST_F(XPathEvalTest, PositionIsNotASearchPerNode) {
  // Walking a list with position() in a predicate asks the context for positions
  // in order; the context answers those from its cache, so no search is made.
  std::string xml = "<r>";
  for (int i = 0; i < 2000; ++i) {
    xml += "<i/>";
  }
  xml += "</r>";
  KestroNode *document = m_fixture.parse(xml);
  EvalTestContext &context = m_fixture.context();
  // Cleared just before the evaluation so that the count belongs to this expression alone.
  context.positionSearches = 0;
  // Half of the 2000 elements have an even position. The mod expression sets no upper bound on the
  // position, so the walk cannot end early and the predicate is evaluated for the whole list.
  EXPECT_EQ(m_fixture.num("count(/r/i[position() mod 2 = 0])", document), 1000);
  EXPECT_EQ(context.positionSearches, 0);
}

TEST_F(XPathEvalTest, DescendantStepsMergeWithoutQuadraticWork) {
  // //x over a long chain of siblings: each child step's results follow the ones
  // before, so they are appended and compared once each, never merged per node.
  std::string xml = "<r>";
  for (int i = 0; i < 3000; ++i) {
    xml += "<x><y/></x>";
  }
  xml += "</r>";
  KestroNode *document = m_fixture.parse(xml);
  EvalTestContext &context = m_fixture.context();
  context.resetCounters();
  EXPECT_EQ(m_fixture.num("count(//y)", document), 3000);
  // The bound allows fewer than three order comparisons for each of the 3000 results. Comparing
  // each new node with the ones already collected would take about 3000 * 3000 / 2, or 4.5
  // million, and so fail clearly.
  EXPECT_LT(context.nodeAfterCalls(), 3 * 3000);
}

TEST_F(XPathEvalTest, StrippedWhitespaceIsNoText) {
  KestroNode *document = m_fixture.parse("<r><a> </a><a>x</a><a>\n<b/>y</a></r>");
  EvalTestContext &context = m_fixture.context();
  // The four text nodes are the blank in the first a, x, the line break before b, and y. The
  // element b makes it five nodes.
  EXPECT_EQ(m_fixture.num("count(/r/a/text())", document), 4);
  EXPECT_EQ(m_fixture.num("count(/r/a/node())", document), 5);
  EXPECT_EQ(m_fixture.num("count(//text())", document), 4);
  // The switch acts on the evaluation and not on the tree: the same document is queried again, and
  // the blank text nodes are still in it but no longer selected. That leaves x and y, or three
  // nodes with b.
  context.setStripWhitespace(true);
  EXPECT_EQ(m_fixture.num("count(/r/a/text())", document), 2);
  EXPECT_EQ(m_fixture.num("count(/r/a/node())", document), 3);
  EXPECT_EQ(m_fixture.num("count(//text())", document), 2);
  EXPECT_EQ(m_fixture.str("string(/r)", document), "xy");
  // The blank text node is reached through the DOM directly. The pattern must refuse it as well,
  // so that matching and selecting agree on what counts as text.
  EXPECT_EQ(m_fixture.score("text()", document->getFirstChild()->getFirstChild()->getFirstChild()),
            XPath::scoreNone);
  context.setStripWhitespace(false);
}

TEST_F(XPathEvalTest, NamespaceAxis) {
  KestroNode *document = m_fixture.parse(
      "<r xmlns='urn:d' xmlns:p='urn:p'><s xmlns='' xmlns:q='urn:q'><t xmlns:p='urn:p2'/></s></r>");
  // The xml prefix is always in scope; a nearer xmlns="" hides the outer default.
  EXPECT_EQ(m_fixture.num("count(/*/namespace::*)", document), 3);
  // t has p, q and xml. Its own p replaces the outer one instead of adding to it, and q is
  // inherited from s.
  EXPECT_EQ(m_fixture.num("count(//*[local-name() = 't']/namespace::*)", document), 3);
  EXPECT_EQ(m_fixture.str("string(//*[local-name() = 't']/namespace::p)", document), "urn:p2");
  EXPECT_EQ(m_fixture.str("string(//*[local-name() = 't']/namespace::q)", document), "urn:q");
  EXPECT_EQ(m_fixture.num("count(//*[local-name() = 't']/namespace::*[name() = ''])", document), 0);
  EXPECT_EQ(m_fixture.str("string(/*/namespace::*[name() = ''])", document), "urn:d");
  // Namespace declarations are not attributes in the XPath data model, so an element that has
  // nothing but xmlns declarations has an empty attribute axis.
  EXPECT_EQ(m_fixture.num("count(/*/@*)", document), 0);
  EXPECT_EQ(m_fixture.num("count(/*/attribute::node())", document), 0);
  EXPECT_EQ(m_fixture.num("count(/*/namespace::node())", document), 3);
  // Inside a predicate the namespace node is the context node: `.` selects it.
  EXPECT_EQ(m_fixture.num("count(/*/namespace::*[string-length(.) > 0])", document), 3);
  EXPECT_EQ(m_fixture.num("count(/*/namespace::*[. = 'urn:p'])", document), 1);
  EXPECT_EQ(m_fixture.num("count(/*/namespace::*[self::node()])", document), 3);
  // On this reverse axis position 1 is the namespace node itself, so its own URI is compared and
  // just the default namespace matches. Starting from the element instead would compare the text
  // of r, which is empty.
  EXPECT_EQ(
      m_fixture.num("count(/*/namespace::*[ancestor-or-self::node()[1] = 'urn:d'])", document), 1);
  EXPECT_EQ(m_fixture.str("string(/*/namespace::p/.)", document), "urn:p");
  // The * test accepts the principal node type of the axis, which for self is the element, so
  // namespace nodes fail it. self::node() above keeps all three.
  EXPECT_EQ(m_fixture.num("count(/*/namespace::*/self::*)", document), 0);
}

TEST_F(XPathEvalTest, PositionalSiblingPredicatesStopAtTheirBound) {
  // A step whose first predicate is [1] (or position() = 1) takes one sibling, not
  // the whole axis: over 12000 siblings a full walk per node would take minutes.
  constexpr int s_siblings = 12000;
  std::string xml = "<r>";
  for (int i = 0; i < s_siblings; ++i) {
    xml += i % 2 == 0 ? "<i>a</i>" : "<i>b</i>";
  }
  xml += "</r>";
  KestroNode *document = m_fixture.parse(xml);
  // Neighbours alternate between a and b, so none equals the next one. The last i has no following
  // sibling, and a comparison with an empty set is false.
  EXPECT_EQ(m_fixture.num("count(/r/i[. = following-sibling::i[1]])", document), 0);
  // Position 1 on this reverse axis is the nearest sibling, which always differs. The first i has
  // none before it and drops out, which is the - 1.
  EXPECT_EQ(m_fixture.num("count(/r/i[. != preceding-sibling::i[1]])", document), s_siblings - 1);
  // The second sibling onward has the same text as the node itself, so the 6000 a elements
  // qualify, except the last of them, which has just one sibling after it.
  EXPECT_EQ(m_fixture.num("count(/r/i[following-sibling::i[position() = 2] = 'a'])", document),
            s_siblings / 2 - 1);
  // The last node on the reverse axis is the first i of the document, which holds a. Every i but
  // that first one has it as a preceding sibling.
  EXPECT_EQ(m_fixture.num("count(/r/i[preceding-sibling::i[last()] = 'a'])", document),
            s_siblings - 1);
}

TEST_F(XPathEvalTest, WithoutAContextNodePathsAreEmpty) {
  // A null context node is accepted: paths that need a starting point select nothing, and
  // expressions that need no node, such as 1 + 1, still give their value.
  EXPECT_EQ(render("/ | a | ..", nullptr), "[]");
  EXPECT_EQ(render("count(//b)", nullptr), "0");
  EXPECT_EQ(render("1 + 1", nullptr), "2");
  // The result is an empty string, not an empty node-set, so there are no brackets.
  EXPECT_EQ(render("name()", nullptr), "");
  EXPECT_EQ(render("string-length()", nullptr), "0");
  EXPECT_EQ(m_fixture.str(".", nullptr), "");
}

TEST_F(XPathEvalTest, UnknownOpCodesAreReportedAndThrown) {
  // The op map is filled by hand because the test needs an op code that is not valid for
  // evaluation. opXPath goes first as the start of the expression, and the code after it is the
  // one the message names.
  XPath path(KestroMemMgrs::getDefault());
  XPathExpression &expression = path.getExpression();
  expression.appendOpCode(XPathExpression::opXPath);
  expression.appendOpCode(XPathExpression::opReserved16);
  EvalTestContext &context = m_fixture.context();
  EXPECT_THROW(path.execute(m_document, m_fixture.resolver, context), KestroXPathException);
  ASSERT_FALSE(context.problems.empty());
  EXPECT_EQ(context.problems.back().message,
            "Internal error: An invalid op code '16' was detected.");
}

TEST_F(XPathEvalTest, StepsFromAValueThatIsNotANodeSetAreTypeErrors) {
  // Where the compiler can see the type of the primary (a literal, a number, a boolean
  // function, an operator), the expression is refused while compiling.
  const char *const staticallyTyped[] = {
      "\"x\"/a", "1[1]",        "true()/a",       "count(1/a)",
      "(1)/a",   "string(1/a)", "boolean('x'/a)", "sum((1 + 1)/a)",
  };
  // value() compiles and then evaluates, so the exception type tells the stages apart: the
  // parser's exception here, the evaluation's exception for the variables below.
  for (const char *expression : staticallyTyped) {
    EXPECT_THROW(m_fixture.value(expression, m_document), XPathParserException) << expression;
  }
  // A variable's type shows only at run time: the type error for a non-node-set, in
  // every result form.
  EvalTestContext &context = m_fixture.context();
  // The value 3 is computed by an evaluation of its own and then stored. The expressions below
  // name just $n, which says nothing about its type while they are compiled.
  context.setVariable("n", m_fixture.value("3", m_document));
  const char *const typedAtRunTime[] = {"$n/a", "$n[1]", "count($n/a)", "boolean($n/a)"};
  for (const char *expression : typedAtRunTime) {
    // Problems pile up in the shared context, so they are cleared before each attempt. Otherwise
    // back() could return the message of an earlier expression.
    context.problems.clear();
    EXPECT_THROW(m_fixture.value(expression, m_document), KestroXPathException) << expression;
    ASSERT_FALSE(context.problems.empty()) << expression;
    EXPECT_EQ(context.problems.back().message, "The expression does not evaluate to a node-set.")
        << expression;
    // Cleared again so that the boolean form has to report the problem itself and cannot pass on
    // the message left by the value form.
    context.problems.clear();
    EXPECT_THROW(m_fixture.boolean(expression, m_document), KestroXPathException) << expression;
    ASSERT_FALSE(context.problems.empty()) << expression;
    EXPECT_EQ(context.problems.back().message, "The expression does not evaluate to a node-set.")
        << expression;
  }
}

} // namespace
} // namespace kestro
