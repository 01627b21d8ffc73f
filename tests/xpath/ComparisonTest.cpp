// The six XPath comparison operators over every kind of value, node-sets against
// each kind, result tree fragments, NaN and empty sets; and the cost of comparing
// node-sets.
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/ValueTestContext.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::ValueTestContext;
using testing::ValueTestDocuments;
using testing::ValueTestStatics;

/// A stand-in for a result tree fragment: a fragment whose one text node holds
/// `text`. It has the fragment type and forms (boolean true, as a one-node set).
class FragmentValue : public XObject {
public:
  // Members are initialised in declaration order, so m_text already exists when m_fragment is
  // built from this object.
  FragmentValue(const char16_t *text, MemoryManager &manager)
      : XObject(eTypeResultTreeFrag, manager), m_text(text, manager), m_fragment(*this) {}

  const KestroDOMString &getTypeString() const override { return s_resultTreeFragmentString; }
  bool boolean(XPathExecutionContext &) const override { return true; }
  // Appends, so whatever the caller's string already held stays in front.
  void str(KestroDOMString &out) const override { out.append(m_text); }
  void str(XPathExecutionContext &, KestroDOMString &out) const override { out.append(m_text); }
  void str(FormatterListener &listener, MemberFunctionPtr function) const override {
    (listener.*function)(m_text.c_str(), m_text.length());
  }
  void str(XPathExecutionContext &, FormatterListener &listener,
           MemberFunctionPtr function) const override {
    (listener.*function)(m_text.c_str(), m_text.length());
  }
  const KestroDOMString &str() const override { return m_text; }
  const KestroDOMString &str(XPathExecutionContext &) const override { return m_text; }
  double stringLength(XPathExecutionContext &) const override {
    return static_cast<double>(m_text.length());
  }
  const KestroDocumentFragment &rtree() const override { return m_fragment; }
  // Reports itself to the callback as a result tree fragment, so code that sorts values by
  // visiting them takes its fragment branch.
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) const override {
    callback.visitResultTreeFragment(*this, rtree());
  }
  void ProcessXObjectTypeCallback(XObjectTypeCallback &callback) override {
    callback.visitResultTreeFragment(*this, rtree());
  }

private:
  KestroDOMString m_text;
  XObjectResultTreeFragProxy m_fragment;
};

// The content is picked for its string values: <s> has spaces around its number, and <w> has three
// text nodes, a space, "x" and a space, that join to " x ".
const char *const kDoc =
    R"(<r><a>7</a><a>8</a><b>abc</b><c>1</c><d>7</d><s> 7 </s><e/><w> <i>x</i> </w></r>)";

class ComparisonTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_statics = new ValueTestStatics();
    s_documents = new ValueTestDocuments();
    s_doc = s_documents->parse(kDoc);
  }
  static void TearDownTestSuite() {
    // Torn down in the reverse order of SetUpTestSuite, so the statics exist for as long as the
    // documents do. s_doc gets no delete of its own.
    delete s_documents;
    delete s_statics;
  }

  // The map keys are the names by which the rows of kRows pick their operands. A quote added to a
  // key, as in NaN' or E', marks a second object with an equal value or the same emptiness.
  ComparisonTest() : m_factory(KestroMemMgrs::getDefault()), m_context(&m_factory) {
    MemoryManager &manager = KestroMemMgrs::getDefault();
    m_values["true()"] = m_factory.createBoolean(true);
    m_values["false()"] = m_factory.createBoolean(false);
    m_values["0"] = m_factory.createNumber(0.0);
    m_values["1"] = m_factory.createNumber(1.0);
    m_values["7"] = m_factory.createNumber(7.0);
    m_values["7.5"] = m_factory.createNumber(7.5);
    m_values["NaN"] = m_factory.createNumber(DoubleSupport::getNaN());
    // A separate object, so that NaN can be compared both with itself and with another NaN.
    m_values["NaN'"] = m_factory.createNumber(DoubleSupport::getNaN());
    m_values["''"] = m_factory.createString(u"");
    m_values["'1'"] = m_factory.createString(u"1");
    m_values["' 1 '"] = m_factory.createString(u" 1 ");
    m_values["'1.0'"] = m_factory.createString(u"1.0");
    m_values["'2'"] = m_factory.createString(u"2");
    m_values["'10'"] = m_factory.createString(u"10");
    m_values["'7'"] = m_factory.createString(u"7");
    m_values["'abc'"] = m_factory.createString(u"abc");
    // Made from m_abc and not from a literal, which sets a different kind of string value against
    // the plain 'abc'.
    m_values["'abc''"] = m_factory.createStringReference(m_abc);
    m_values["'abd'"] = m_factory.createString(u"abd");
    m_values["$u"] = m_factory.createUnknown(KestroDOMString(u"u"));
    m_values["A"] = elements({u"a"});           // {"7", "8"}
    m_values["B"] = elements({u"b"});           // {"abc"}
    m_values["C"] = elements({u"c"});           // {"1"}
    m_values["D"] = elements({u"d"});           // {"7"}
    m_values["AD"] = elements({u"a", u"d"});    // {"7", "8", "7"}
    m_values["DD"] = elements({u"d", u"a"}, 1); // {"7", "7"}: the first a and d
    m_values["S"] = elements({u"s"});           // {" 7 "}
    // No element has this name, so this set is built from an empty list, while E' below is built
    // from no list at all. Both have to act as the empty set.
    m_values["E"] = elements({u"none"});
    m_values["E'"] = m_factory.createNodeSet(nullptr);
    for (const char16_t *text : {u"7", u"7.0", u"abc", u"1"}) {
      m_fragments.push_back(std::make_unique<FragmentValue>(text, manager));
    }
    // The fragments do not come from the factory: m_fragments owns them, and the handles in
    // m_values must be gone before it is.
    m_values["rtf(7)"] = XObjectPtr(m_fragments[0].get());
    m_values["rtf(7.0)"] = XObjectPtr(m_fragments[1].get());
    m_values["rtf(abc)"] = XObjectPtr(m_fragments[2].get());
    m_values["rtf(1)"] = XObjectPtr(m_fragments[3].get());
  }
  ~ComparisonTest() override {
    // The handles are dropped first, while the factory that made most of the objects, and the
    // fragments, are still there.
    m_values.clear();
    m_factory.reset();
  }

  /// The elements with any of the names, in document order; at most `limit` of each.
  XObjectPtr elements(std::vector<std::u16string> names, std::size_t limit = 100) {
    XPathExecutionContext::GetCachedNodeList nodes(m_context);
    std::map<std::u16string, std::size_t> taken;
    for (KestroNode *node : testing::nodesInOrder(s_doc)) {
      for (const std::u16string &name : names) {
        // The count is the last operand, so it goes up only for an element that matches by name.
        // With a limit of 1 the first match sees 0 and is taken, and the second sees 1 and is not.
        if (node->getNodeType() == KestroNode::ELEMENT_NODE &&
            node->getNodeName() == KestroDOMString(name.c_str()) && taken[name]++ < limit) {
          nodes.get().addNode(node);
        }
      }
    }
    // The claim holds because the outer loop walks the document and the inner one only tests
    // names: a and d are merged in document order, whichever name comes first.
    nodes.get().setDocumentOrder();
    return m_factory.createNodeSet(nodes);
  }

  /// "=", "!=", "<", "<=", ">", ">=" as a string of T and F.
  std::string compareAll(const XObject &lhs, const XObject &rhs) {
    // All six operators are really called; none is derived by negating another. With NaN both <
    // and >= are false, and with an empty node-set even = and != are both false.
    std::string out;
    out += lhs.equals(rhs, m_context) ? 'T' : 'F';
    out += lhs.notEquals(rhs, m_context) ? 'T' : 'F';
    out += lhs.lessThan(rhs, m_context) ? 'T' : 'F';
    out += lhs.lessThanOrEquals(rhs, m_context) ? 'T' : 'F';
    out += lhs.greaterThan(rhs, m_context) ? 'T' : 'F';
    out += lhs.greaterThanOrEquals(rhs, m_context) ? 'T' : 'F';
    return out;
  }

  static ValueTestStatics *s_statics;
  static ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;
  // Declared before the factory and the values, so it is destroyed after them and the string value
  // made from it never outlives it.
  KestroDOMString m_abc{u"abc"};
  XObjectFactoryDefault m_factory;
  ValueTestContext m_context;
  std::vector<std::unique_ptr<FragmentValue>> m_fragments;
  // Declared last, so it would be destroyed first even without the explicit clear in the
  // destructor.
  std::map<std::string, XObjectPtr> m_values;
};

ValueTestStatics *ComparisonTest::s_statics = nullptr;
ValueTestDocuments *ComparisonTest::s_documents = nullptr;
KestroDocument *ComparisonTest::s_doc = nullptr;

// A node-set comparison is true when some member satisfies it. For A = {"7","8"} against 7 the
// expected "TTFTTT" reads: 7 equals, 8 differs, no member is less, 7 is less or equal, 8 is
// greater, and both are greater or equal. An empty set has no member to satisfy anything, so it
// gives "FFFFFF" except against booleans, where the set itself becomes false.
struct Row {
  const char *lhs;
  const char *rhs;
  const char *expected; // = != < <= > >=
};

// Node-sets: A = {"7","8"}, B = {"abc"}, C = {"1"}, D = {"7"}, AD = {"7","8","7"},
// DD = {"7","7"}, S = {" 7 "}, E and E' empty.
const Row kRows[] = {
    // Booleans, numbers and strings among themselves.
    {"true()", "true()", "TFFTFT"},
    {"true()", "false()", "FTFFTT"},
    {"false()", "true()", "FTTTFF"},
    {"true()", "1", "TFFTFT"},
    {"true()", "7", "TFTTFF"},
    {"false()", "0", "TFFTFT"},
    {"true()", "'abc'", "TFFFFF"}, // as booleans: true = true; as numbers NaN
    {"false()", "''", "TFFFFF"},
    {"true()", "''", "FTFFFF"},
    {"false()", "NaN", "TFFFFF"},
    {"1", "'1'", "TFFTFT"},
    {"1", "' 1 '", "TFFTFT"},
    {"1", "'1.0'", "TFFTFT"},
    {"7", "7.5", "FTTTFF"},
    {"7.5", "7", "FTFFTT"},
    {"NaN", "NaN", "FTFFFF"},
    {"NaN", "NaN'", "FTFFFF"},
    {"NaN", "1", "FTFFFF"},
    {"'abc'", "'abc''", "TFFFFF"},
    {"'abc'", "'abd'", "FTFFFF"},
    {"'1'", "'1.0'", "FTFTFT"}, // strings differ; as numbers equal
    {"'2'", "'10'", "FTTTFF"},  // relations compare numbers, not text
    {"''", "''", "TFFFFF"},
    // Unknown values: not equal to anything, never related.
    {"$u", "$u", "FTFFFF"},
    {"$u", "'abc'", "FTFFFF"},
    {"$u", "A", "FTFFFF"},
    {"'abc'", "$u", "FTFFFF"},
    {"false()", "$u", "TFFFFF"}, // on the right: false() for =, NaN for relations
    {"A", "$u", "FFFFFF"},
    // Node-sets against numbers.
    {"A", "7", "TTFTTT"},
    {"A", "7.5", "FTTTTT"},
    {"7.5", "A", "FTTTTT"},
    {"7", "A", "TTTTFT"},
    {"A", "NaN", "FTFFFF"},
    {"S", "7", "TFFTFT"}, // " 7 " is the number 7
    {"E", "0", "FFFFFF"},
    {"E", "NaN", "FFFFFF"},
    {"B", "1", "FTFFFF"},
    // Node-sets against strings.
    {"A", "'7'", "TTFTTT"},
    {"'7'", "A", "TTTTFT"},
    {"S", "'7'", "FTFTFT"}, // strings differ, numbers are equal
    {"B", "'abc'", "TFFFFF"},
    {"'abc'", "A", "FTFFFF"},
    {"E", "''", "FFFFFF"},
    {"E", "'abc'", "FFFFFF"},
    // Node-sets against booleans: the set's boolean, as a number where related.
    {"A", "true()", "TFFTFT"},
    {"A", "false()", "FTFFTT"},
    {"E", "false()", "TFFTFT"},
    {"E", "true()", "FTTTFF"},
    {"true()", "E", "FTFFTT"},
    {"C", "true()", "TFFTFT"},
    // Node-sets against node-sets.
    {"A", "D", "TTFTTT"},
    {"D", "A", "TTTTFT"},
    {"A", "B", "FTFFFF"},
    {"A", "C", "FTFFTT"},
    {"C", "A", "FTTTFF"},
    {"AD", "DD", "TTFTTT"},
    {"DD", "D", "TFFTFT"},
    {"A", "E", "FFFFFF"},
    {"E", "A", "FFFFFF"},
    {"E", "E'", "FFFFFF"},
    // The same value on both sides: no short cut.
    {"A", "A", "TTTTTT"},
    {"D", "D", "TFFTFT"},
    {"DD", "DD", "TFFTFT"},
    {"E", "E", "FFFFFF"},
    {"NaN", "NaN", "FTFFFF"},
    // Result tree fragments: their string against node-sets, their forms elsewhere.
    {"A", "rtf(7)", "TTFTTT"},
    {"rtf(7)", "A", "TTTTFT"},
    {"A", "rtf(7.0)", "FTFTTT"}, // "7" and "8" differ from "7.0" as strings
    {"A", "rtf(abc)", "FTFFFF"},
    {"B", "rtf(abc)", "TFFFFF"},
    {"E", "rtf(7)", "FFFFFF"},
    {"rtf(7)", "'7'", "TFFTFT"},
    {"rtf(7.0)", "'7'", "FTFTFT"},
    {"rtf(7.0)", "7", "TFFTFT"},
    {"rtf(1)", "true()", "TFFTFT"},
    {"rtf(abc)", "false()", "FTFFFF"},
};

TEST_F(ComparisonTest, EveryOperatorOverEveryKindOfValue) {
  for (const Row &row : kRows) {
    // The lookups below use operator[], which would quietly insert an empty handle for a misspelt
    // key, and that handle would then be dereferenced.
    ASSERT_TRUE(m_values.count(row.lhs)) << row.lhs;
    ASSERT_TRUE(m_values.count(row.rhs)) << row.rhs;
    // Both references stay valid together, since a std::map does not move its elements.
    const XObjectPtr &lhs = m_values[row.lhs];
    const XObjectPtr &rhs = m_values[row.rhs];
    EXPECT_EQ(compareAll(*lhs, *rhs), row.expected) << row.lhs << " op " << row.rhs;
  }
  // Checked once after all the rows, so a string kept by any one comparison shows up here.
  EXPECT_EQ(m_context.outstandingStrings(), 0) << "every scratch string was given back";
}

TEST_F(ComparisonTest, AnElementComparesByItsWholeTextContent) {
  XPathExecutionContext::GetCachedNodeList nodes(m_context);
  nodes.get().addNode(testing::findElement(s_doc, u"r"));
  const XObjectPtr root = m_factory.createNodeSet(nodes);
  // The text nodes joined in document order: 7, 8, abc, 1, 7, " 7 ", nothing for <e/>, and " x ".
  // The two spaces before the x are the end of <s> and the start of <w>.
  const XObjectPtr joined = m_factory.createString(u"78abc17 7  x ");
  EXPECT_TRUE(root->equals(*joined, m_context));
}

TEST_F(ComparisonTest, StrippingContextsCompareStrippedStringValues) {
  const XObjectPtr w = elements({u"w"});
  const XObjectPtr bare = m_factory.createString(u"x");
  const XObjectPtr spaced = m_factory.createString(u" x ");
  const XObjectPtr other = elements({u"i"});
  EXPECT_FALSE(w->equals(*bare, m_context));
  EXPECT_TRUE(w->equals(*spaced, m_context));
  EXPECT_FALSE(w->equals(*other, m_context));

  // The same value objects are compared again under a second context. Stripping drops the two text
  // nodes of <w> that are only white space and leaves "x", so a string value remembered from the
  // first context would give the wrong answer here.
  ValueTestContext stripping(&m_factory);
  stripping.setStripWhitespace(true);
  EXPECT_TRUE(w->equals(*bare, stripping));
  EXPECT_FALSE(w->equals(*spaced, stripping));
  EXPECT_TRUE(w->equals(*other, stripping));
  // The same comparison with the node-set on the right, which has to use the stripped value as
  // well.
  EXPECT_TRUE(bare->equals(*w, stripping));
}

/// Many elements, each with one text child whose content is its position.
std::string numberedDocument(int count, int offset) {
  // A count of 2 with offset 1000 gives <r><n>1000</n><n>1001</n></r>.
  std::string xml = "<r>";
  for (int i = 0; i < count; ++i) {
    xml += "<n>" + std::to_string(i + offset) + "</n>";
  }
  return xml + "</r>";
}

TEST_F(ComparisonTest, NodeSetComparisonsComputeEachStringValueOnce) {
  // The left values run from 0 to 99 and the right ones from 1000 to 1099. No pair satisfies =, >
  // or >=, so those operators cannot stop early at a match and show the full cost.
  KestroDocument *left = s_documents->parse(numberedDocument(100, 0));
  KestroDocument *right = s_documents->parse(numberedDocument(100, 1000));
  const auto setOf = [&](KestroDocument *document) {
    XPathExecutionContext::GetCachedNodeList nodes(m_context);
    for (KestroNode *node : testing::nodesInOrder(document)) {
      if (node->getNodeType() == KestroNode::ELEMENT_NODE &&
          node->getNodeName() == KestroDOMString(u"n")) {
        nodes.get().addNode(node);
      }
    }
    return m_factory.createNodeSet(nodes);
  };
  const XObjectPtr lhs = setOf(left);
  const XObjectPtr rhs = setOf(right);

  // With stripping on, the context is asked about each text node whose string value
  // is computed, so its count is the number of string values made.
  ValueTestContext counting(&m_factory);
  counting.setStripWhitespace(true);
  struct Case {
    const char *op;
    // A pointer to member lets one loop run all six operators; the call through it still
    // dispatches virtually to the node-set's own version.
    bool (XObject::*compare)(const XObject &, XPathExecutionContext &) const;
    bool expected;
  };
  const Case cases[] = {
      {"=", &XObject::equals, false},      {"!=", &XObject::notEquals, true},
      {"<", &XObject::lessThan, true},     {"<=", &XObject::lessThanOrEquals, true},
      {">", &XObject::greaterThan, false}, {">=", &XObject::greaterThanOrEquals, false},
  };
  for (const Case &c : cases) {
    // Without the reset the counts of earlier operators would add up and break the limit.
    counting.resetCounters();
    EXPECT_EQ(((*lhs).*c.compare)(*rhs, counting), c.expected) << c.op;
    // The two sets have 200 nodes with one text node each, so 400 allows two computations per
    // node. Working the strings out anew for each of the 100 x 100 pairs would go far beyond that.
    EXPECT_LE(counting.stripQueries(), 400) << c.op << ": string values were recomputed";
  }
}

} // namespace
} // namespace kestro
