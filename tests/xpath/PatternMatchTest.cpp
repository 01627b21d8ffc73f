// Match patterns: scores for nodes, the priority of a score, and target data.
#include "../support/EvalTestContext.hpp"

#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/foundation/KestroXPathException.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;
using testing::EvalTestContext;
using testing::toNarrow;

// Scores compiled match patterns against nodes, and checks the priority number behind a score and
// the target data a pattern reports. The table tests share one small document: an ordinary
// expression selects a node, the pattern is compiled and scored on it, and both texts are printed
// when the score differs. PatternMatchTest holds the fixture and the parsed document, and
// googletest builds a new pair for each test. The last two tests do without that class and
// construct NodeTester objects directly, with their own construction context and prefix resolver.
const testing::EvalTestStatics s_statics;

// The element children of r are x, a, p:c and e, in that order, with a processing instruction, a
// comment and text before e, so position tests can show that only elements count. b occurs at
// three depths below different ancestors, which lets a path pattern match one b and refuse
// another. The DTD declares id as an ID attribute, which id('e1') needs to find e.
const char *const s_document = "<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]>"
                               "<r xmlns:p='urn:p'>"
                               "<x><a><a><b/></a></a></x>"
                               "<a i='1'><b/><b/></a>"
                               "<p:c/><?pi x?><!--c-->text"
                               "<e id='e1'><f><b/></f></e>"
                               "</r>";

struct ScoreCase {
  const char *pattern;
  const char *node; // an expression from the document selecting the node
  XPath::eMatchScore score;
};

// Some rows traced: *[4] is e because x, a, p:c and e are counted, and *[5] then has nothing left
// to match. b[2][1] matches the second b because the second predicate numbers only what the first
// one kept, and that single node is at position 1. b[1.5] and b[0] equal no position. id('e1')//b
// reaches the b inside f, while id('e1')/b fails on it because its parent is f, not e.
const ScoreCase s_scoreCases[] = {
    {"a", "/r/x/a", XPath::scoreName},
    {"a", "/r/x/a/a/b", XPath::scoreNone},
    {"a | b", "/r/x/a/a/b", XPath::scoreName},
    // A step with predicates is as specific as a path.
    {"a[@i]", "/r/a", XPath::scoreOther},
    {"a[@i]", "/r/x/a", XPath::scoreNone},
    {"b[2]", "/r/a/b[2]", XPath::scoreOther},
    {"b[2]", "/r/a/b[1]", XPath::scoreNone},
    {"b[last()]", "/r/a/b[2]", XPath::scoreOther},
    {"b[position() = 1]", "/r/a/b[2]", XPath::scoreNone},
    {"a[b][1]", "/r/a", XPath::scoreOther},
    // name[n]: only like-named element siblings count towards n.
    {"a[1]", "/r/a", XPath::scoreOther},
    {"a[2]", "/r/a", XPath::scoreNone},
    {"e[1]", "/r/e", XPath::scoreOther},
    {"*[2]", "/r/a", XPath::scoreOther},
    {"*[4]", "/r/e", XPath::scoreOther},
    {"*[5]", "/r/e", XPath::scoreNone},
    {"p:c[1]", "/r/p:c", XPath::scoreOther},
    {"b[3]", "/r/a/b[2]", XPath::scoreNone},
    {"b[1.5]", "/r/a/b[1]", XPath::scoreNone},
    {"b[0]", "/r/a/b[1]", XPath::scoreNone},
    {"b[2][1]", "/r/a/b[2]", XPath::scoreOther},
    {"x/a", "/r/x/a", XPath::scoreOther},
    {"x/a", "/r/x/a/a", XPath::scoreNone},
    {"*", "/r/x", XPath::scoreNodeTest},
    {"*", "/r/text()", XPath::scoreNone},
    {"p:*", "/r/p:c", XPath::scoreNamespaceWildcard},
    {"p:c", "/r/p:c", XPath::scoreName},
    {"c", "/r/p:c", XPath::scoreNone},
    {"/", "/", XPath::scoreOther},
    {"/", "/r", XPath::scoreNone},
    {"/r", "/r", XPath::scoreOther},
    {"/x", "/r/x", XPath::scoreNone},
    // The root's a is required, not any a.
    {"/a//b", "/r/x/a/a/b", XPath::scoreNone},
    {"/r//b", "/r/x/a/a/b", XPath::scoreOther},
    // The step left of x/a may be found further up than the nearest a.
    {"x/a//b", "/r/x/a/a/b", XPath::scoreOther},
    {"x/a/b", "/r/x/a/a/b", XPath::scoreNone},
    {"r/x//a/b", "/r/x/a/a/b", XPath::scoreOther},
    {"a//b", "/r/x/a/a/b", XPath::scoreOther},
    {"x//b", "/r/a/b[1]", XPath::scoreNone},
    {"//b", "/r/x/a/a/b", XPath::scoreOther},
    {"//r", "/r", XPath::scoreOther},
    {"@i", "/r/a/@i", XPath::scoreName},
    {"@*", "/r/a/@i", XPath::scoreNodeTest},
    {"a/@i", "/r/a/@i", XPath::scoreOther},
    {"i", "/r/a/@i", XPath::scoreNone},
    {"@i", "/r/a", XPath::scoreNone},
    {"text()", "/r/text()", XPath::scoreNodeTest},
    {"comment()", "/r/comment()", XPath::scoreNodeTest},
    {"processing-instruction()", "/r/processing-instruction()", XPath::scoreNodeTest},
    {"processing-instruction('pi')", "/r/processing-instruction()", XPath::scoreName},
    {"processing-instruction('no')", "/r/processing-instruction()", XPath::scoreNone},
    {"node()", "/r/x", XPath::scoreNodeTest},
    {"node()", "/r/text()", XPath::scoreNodeTest},
    // node() is child::node(): never the root, never an attribute.
    {"node()", "/", XPath::scoreNone},
    {"node()", "/r/a/@i", XPath::scoreNone},
    {"@node()", "/r/a/@i", XPath::scoreNodeTest},
    // The best alternative counts, not the first that matches.
    {"a | a[@i] | x/a", "/r/a", XPath::scoreOther},
    {"* | a", "/r/x/a", XPath::scoreName},
    {"id('e1')", "//e", XPath::scoreOther},
    {"id('e1')", "//f", XPath::scoreNone},
    {"id('e1')/f", "//f", XPath::scoreOther},
    {"id('e1')//b", "//e//b", XPath::scoreOther},
    {"id('e1')//b", "/r/a/b[1]", XPath::scoreNone},
    {"id('e1')/b", "//e//b", XPath::scoreNone},
};

class PatternMatchTest : public ::testing::Test {
protected:
  PatternMatchTest() : m_document(m_fixture.parse(s_document)) {}

  // Returns the first node the selector finds. EXPECT is used because a fatal assertion cannot
  // stand in a function that returns a value; an empty result is therefore recorded as a failure
  // and null goes back to the caller.
  KestroNode *at(const std::string &selector) {
    const XObjectPtr found = m_fixture.value(selector, m_document);
    EXPECT_GT(found->nodeset().getLength(), 0u) << selector;
    return found->nodeset().getLength() == 0 ? nullptr : found->nodeset().item(0);
  }

  // Must stay declared before m_document: members are initialised in declaration order, and the
  // constructor parses with this fixture.
  EvalFixture m_fixture;
  KestroNode *m_document;
};

TEST_F(PatternMatchTest, ScoresNodes) {
  for (const ScoreCase &c : s_scoreCases) {
    EXPECT_EQ(m_fixture.score(c.pattern, at(c.node)), c.score) << c.pattern << " on " << c.node;
  }
}

TEST_F(PatternMatchTest, NamespaceDeclarationsAreNoAttributes) {
  const KestroNamedNodeMap *attributes = at("/r")->getAttributes();
  // The declaration is fetched from the DOM attribute map because the XPath attribute axis leaves
  // namespace declarations out, so at() could not select it.
  KestroNode *declaration = attributes->getNamedItem(KestroDOMString(u"xmlns:p"));
  ASSERT_NE(declaration, nullptr);
  EXPECT_EQ(m_fixture.score("@*", declaration), XPath::scoreNone);
  EXPECT_EQ(m_fixture.score("@node()", declaration), XPath::scoreNone);
}

TEST_F(PatternMatchTest, AnExpressionIsNoPattern) {
  // Compiled without the second argument that TargetData sets to true for patterns. As a pattern,
  // the same text scores scoreName on this node, so the exception comes from the way it was
  // compiled.
  const XPath &expression = m_fixture.compile("a");
  EvalTestContext &context = m_fixture.context();
  EXPECT_THROW(expression.getMatchScore(at("/r/x/a"), context), KestroXPathException);
  // Fatal, because back() below needs at least one recorded problem.
  ASSERT_FALSE(context.problems.empty());
  EXPECT_EQ(context.problems.back().message,
            "Internal error: An XPath expression cannot be evaluated as match pattern.");
}

TEST_F(PatternMatchTest, ScoreValues) {
  // isinf accepts either sign; together with the next check it pins the value to negative
  // infinity, below every finite priority.
  EXPECT_TRUE(std::isinf(XPath::getMatchScoreValue(XPath::scoreNone)));
  EXPECT_LT(XPath::getMatchScoreValue(XPath::scoreNone), 0);
  // The expected fractions are exact in binary, so plain equality is enough for these doubles.
  EXPECT_EQ(XPath::getMatchScoreValue(XPath::scoreNodeTest), -0.5);
  EXPECT_EQ(XPath::getMatchScoreValue(XPath::scoreNamespaceWildcard), -0.25);
  EXPECT_EQ(XPath::getMatchScoreValue(XPath::scoreName), 0.0);
  EXPECT_EQ(XPath::getMatchScoreValue(XPath::scoreOther), 0.5);
  EXPECT_EQ(XPath::getMatchScoreValue(static_cast<XPath::eMatchScore>(9)), 0.0);
}

TEST_F(PatternMatchTest, PatternsRestoreTheContext) {
  EvalTestContext &context = m_fixture.context();
  // Both alternatives carry a predicate. Only b[2] matches, since this b has no x above it;
  // afterwards no context list may remain pushed and no borrowed list or string may be
  // outstanding.
  EXPECT_EQ(m_fixture.score("b[2] | x//b[1]", at("/r/a/b[2]")), XPath::scoreOther);
  EXPECT_EQ(context.contextListDepth(), 0u);
  EXPECT_EQ(context.outstandingLists(), 0);
  EXPECT_EQ(context.outstandingStrings(), 0);
}

struct TargetCase {
  const char *pattern;
  // Expected string, score and target type, in the order of the alternatives in the pattern,
  // because the test compares entry by entry.
  std::vector<std::tuple<std::string, XPath::eMatchScore, XPath::eTargetType>> targets;
};

// A path reports its last step, so x/y gives y and id('x')//c gives c. id() and key() alone name
// no node kind and give * with targetAny. p:* and * both give the string *, and only the score
// tells them apart.
const TargetCase s_targetCases[] = {
    {"a | @b | text() | x/y",
     {{"a", XPath::scoreName, XPath::targetElement},
      {"b", XPath::scoreName, XPath::targetAttribute},
      {"#text", XPath::scoreNodeTest, XPath::targetOther},
      {"y", XPath::scoreOther, XPath::targetElement}}},
    {"p:* | * | @*",
     {{"*", XPath::scoreNamespaceWildcard, XPath::targetElement},
      {"*", XPath::scoreNodeTest, XPath::targetElement},
      {"*", XPath::scoreNodeTest, XPath::targetAttribute}}},
    {"a[1] | / | id('x') | key('k', 'v')",
     {{"a", XPath::scoreOther, XPath::targetElement},
      {"/", XPath::scoreOther, XPath::targetOther},
      {"*", XPath::scoreOther, XPath::targetAny},
      {"*", XPath::scoreOther, XPath::targetAny}}},
    {"processing-instruction('x') | processing-instruction() | node() | comment()",
     {{"#pi", XPath::scoreName, XPath::targetOther},
      {"#pi", XPath::scoreNodeTest, XPath::targetOther},
      {"#node", XPath::scoreNodeTest, XPath::targetOther},
      {"#comment", XPath::scoreNodeTest, XPath::targetOther}}},
    {"//a | a//b | id('x')//c",
     {{"a", XPath::scoreOther, XPath::targetElement},
      {"b", XPath::scoreOther, XPath::targetElement},
      {"c", XPath::scoreOther, XPath::targetElement}}},
};

TEST_F(PatternMatchTest, TargetData) {
  for (const TargetCase &c : s_targetCases) {
    XPath::TargetDataVectorType targets(KestroMemMgrs::getDefault());
    m_fixture.compile(c.pattern, true).getTargetData(targets);
    // Fatal, since the loop indexes the expected targets with the same i and would run past their
    // end if more were reported.
    ASSERT_EQ(targets.size(), c.targets.size()) << c.pattern;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const XPath::TargetData &target = targets[i];
      ASSERT_NE(target.getString(), nullptr) << c.pattern << " #" << i;
      EXPECT_EQ(toNarrow(KestroDOMString(target.getString())), std::get<0>(c.targets[i]))
          << c.pattern << " #" << i;
      // The default priority is compared as an eMatchScore, not as a number such as -0.5.
      EXPECT_EQ(target.getDefaultPriority(), std::get<1>(c.targets[i])) << c.pattern << " #" << i;
      EXPECT_EQ(target.getTargetType(), std::get<2>(c.targets[i])) << c.pattern << " #" << i;
    }
  }
}

TEST_F(PatternMatchTest, DeepPatternsAreMatchedByClimbing) {
  // a//a//b against a b under 20000 nested a's: each ancestor step takes the
  // nearest match, so this is one climb, not one per pair of ancestors.
  KestroNode *document = m_fixture.buildDeep(20000, u"a", u"b", u"t");
  // Follows first children down for as long as they are elements, and so ends at the innermost
  // element of the chain.
  KestroNode *b = document;
  while (b->getFirstChild() != nullptr &&
         b->getFirstChild()->getNodeType() == KestroNode::ELEMENT_NODE) {
    b = b->getFirstChild();
  }
  // Guards the scores below: on another element they would say nothing about climbing from b.
  ASSERT_EQ(toNarrow(b->getNodeName()), "b");
  EXPECT_EQ(m_fixture.score("a//a//b", b), XPath::scoreOther);
  // The failing case is the costly one, as no x exists and the climb must reach the top to know
  // it. Trying every pair of the 20000 ancestors would take about 200 million steps.
  EXPECT_EQ(m_fixture.score("x//a//b", b), XPath::scoreNone);
  EXPECT_EQ(m_fixture.score("/a//b", b), XPath::scoreOther);
}

} // namespace
} // namespace kestro

namespace kestro {
namespace {

TEST(WhitespaceNameTest, ScoresAndMatchesElements) {
  EvalFixture fixture;
  KestroNode *document = fixture.parse("<r xmlns:p='urn:p'><a/><p:a/><p:b/></r>");
  KestroNode *r = document->getFirstChild();
  // The source has no white space between its tags, so getNextSibling goes from element to element
  // without meeting text nodes.
  KestroNode *a = r->getFirstChild();
  KestroNode *pa = a->getNextSibling();
  KestroNode *pb = pa->getNextSibling();
  testing::EvalConstructionContext construction;
  testing::EvalPrefixResolver resolver;
  resolver.bind("p", "urn:p");
  struct Case {
    const char *test;
    XPath::eMatchScore score;
    // Whether the test matches each of the four elements; the loop derives this by comparing the
    // tester's result with scoreNone.
    bool r, a, pa, pb;
  };
  // An unprefixed a means no namespace and does not match p:a, while * ignores namespaces and
  // matches all four.
  const Case cases[] = {
      {"*", XPath::scoreNodeTest, true, true, true, true},
      {"a", XPath::scoreName, false, true, false, false},
      {"p:*", XPath::scoreNamespaceWildcard, false, false, true, true},
      {"p:a", XPath::scoreName, false, false, true, false},
  };
  for (const Case &c : cases) {
    const XPath::NodeTester tester(testing::toWide(c.test), construction, resolver);
    EXPECT_EQ(tester.getScore(), c.score) << c.test;
    EXPECT_EQ(tester(*r) != XPath::scoreNone, c.r) << c.test;
    EXPECT_EQ(tester(*a) != XPath::scoreNone, c.a) << c.test;
    EXPECT_EQ(tester(*pa) != XPath::scoreNone, c.pa) << c.test;
    EXPECT_EQ(tester(*pb) != XPath::scoreNone, c.pb) << c.test;
    // The document node is no element, so even * refuses it.
    EXPECT_EQ(tester(*document), XPath::scoreNone) << c.test;
  }
}

TEST(WhitespaceNameTest, RejectsBadNamesAndUnknownPrefixes) {
  testing::EvalConstructionContext construction;
  testing::EvalPrefixResolver resolver;
  resolver.bind("p", "urn:p");
  // The part after the colon must be a valid name too, and a wildcard such as q:* still needs its
  // prefix declared.
  const std::pair<const char *, const char *> cases[] = {
      {"1a", "The name '1a' is not a valid QName."},
      {"p:1", "The name 'p:1' is not a valid QName."},
      {":a", "The name ':a' is not a valid QName."},
      {"q:a", "The prefix 'q' is not declared."},
      {"q:*", "The prefix 'q' is not declared."},
  };
  for (const auto &c : cases) {
    // Cleared for each case so that the message of the previous one cannot satisfy the comparison.
    construction.lastProblem.clear();
    EXPECT_THROW(XPath::NodeTester(testing::toWide(c.first), construction, resolver),
                 KestroXPathException)
        << c.first;
    EXPECT_EQ(construction.lastProblem, c.second) << c.first;
  }
}

} // namespace
} // namespace kestro
