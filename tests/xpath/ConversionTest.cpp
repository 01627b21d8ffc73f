// The boolean, number and string forms of every kind of value, and the forms that
// only some values have.
#include "kestro/dom/KestroDocumentFragment.hpp"
#include "kestro/dom/KestroNodeList.hpp"
#include "kestro/foundation/DoubleSupport.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XObjectTypeCallback.hpp"
#include "kestro/xpath/XUnknown.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/ValueTestContext.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::findElement;
using testing::narrow;
using testing::RecordingListener;
using testing::ValueTestContext;
using testing::ValueTestDocuments;
using testing::ValueTestStatics;

// Copies by explicit length, so a null unit inside the text would not cut the copy short.
std::u16string u16(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

const double kNaN = DoubleSupport::getNaN();
const double kInf = DoubleSupport::getPositiveInfinity();

// Each element serves a case. The two a elements differ (7 and 8), so a conversion that used more
// than the first node would show; e has an empty string value; t holds whitespace-only text nodes
// on both sides of x; p starts with a character that takes two UTF-16 units. Adding or removing a
// space here changes the lengths the tests expect.
const char *const kDoc = R"(<r><a>  7 </a><a>8</a><e/><t> <i>x</i> </t><n>12.5</n><p>𝄞ab</p></r>)";

// The document is parsed once for the suite and only read by the tests, while each test gets its
// own factory and context, so the count of outstanding strings that a context keeps starts afresh
// every time.
class ConversionTest : public ::testing::Test {
public:
  static void SetUpTestSuite() {
    // The statics come up before the first document is parsed, and TearDownTestSuite deletes them
    // after the documents, in the reverse order.
    s_statics = new ValueTestStatics();
    s_documents = new ValueTestDocuments();
    s_doc = s_documents->parse(kDoc);
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_statics;
  }

  // m_context takes the address of m_factory, so m_factory must stay declared first: members are
  // built in declaration order, whatever this list says, and destroyed in reverse.
  ConversionTest() : m_factory(KestroMemMgrs::getDefault()), m_context(&m_factory) {}
  // The body runs before any member is destroyed, so the factory is reset while the context is
  // still there. The XObjectPtr locals of the test body are gone by then.
  ~ConversionTest() override { m_factory.reset(); }

  /// A node-set of the named elements of the document, in document order.
  XObjectPtr elements(const std::u16string &name) {
    // The list comes from the context through this guard, and createNodeSet receives the guard
    // itself, not the bare list. When no element has the name, the list stays empty and the caller
    // gets an empty node-set, not a null pointer.
    XPathExecutionContext::GetCachedNodeList nodes(m_context);
    for (KestroNode *node : testing::nodesInOrder(s_doc)) {
      if (node->getNodeType() == KestroNode::ELEMENT_NODE &&
          node->getNodeName() == KestroDOMString(name.c_str())) {
        nodes.get().addNode(node);
      }
    }
    return m_factory.createNodeSet(nodes);
  }

  static ValueTestStatics *s_statics;
  static ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;
  XObjectFactoryDefault m_factory;
  ValueTestContext m_context;
};

ValueTestStatics *ConversionTest::s_statics = nullptr;
ValueTestDocuments *ConversionTest::s_documents = nullptr;
KestroDocument *ConversionTest::s_doc = nullptr;

// One row of the table. make runs inside the test loop, not when the table is built, so it can use
// the fixture's context, and the value lives only for its own row. number is compared with its
// sign, so 0.0 and -0.0 are different expectations.
struct Expected {
  const char *what;
  std::function<XObjectPtr(ConversionTest &, XObjectFactory &)> make;
  bool boolean;
  double number; // NaN means NaN
  std::u16string string;
  XObject::eObjectType type;
  const char *typeString;
};

void expectSameNumber(double actual, double expected, const char *what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  } else {
    EXPECT_EQ(actual, expected) << what;
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << what << ": sign of zero";
  }
}

// The text is 4.50 and the number 4.5, so the expected string "4.50" has to come from the token's
// text; formatting the number would give "4.5". Both objects are static and so outlive the values
// made from them.
XPathExpression::XToken &numberToken() {
  static KestroDOMString text(u"4.50");
  static XPathExpression::XToken token(text, 4.5, false);
  return token;
}

// The spaces belong to the text: as a string the value keeps all three characters, as a number it
// is 6.
XPathExpression::XToken &literalToken() {
  static KestroDOMString text(u" 6 ");
  static XPathExpression::XToken token(text, 6.0, true);
  return token;
}

// Static storage keeps the text in place for as long as a value may refer to it. "-0" is not empty
// and thus true, and the table expects its number to be 0.0 without a sign, unlike the row made
// from the number -0.0.
KestroDOMString &referencedText() {
  static KestroDOMString text(u"-0");
  return text;
}

TEST_F(ConversionTest, EveryKindOfValueHasItsBooleanNumberAndStringForms) {
  // The boolean of a string depends on its being empty, not on its number: '0' is true while the
  // number 0 is false. createString(u"+1xyz", 2) takes two units, and "+1" gives NaN because XPath
  // numbers have no plus sign. The boolean of a node-set asks whether it has a node, so the set
  // holding the empty element e is true though its string is empty.
  const std::vector<Expected> cases = {
      {"true()", [](auto &, auto &f) { return f.createBoolean(true); }, true, 1.0, u"true",
       XObject::eTypeBoolean, "boolean"},
      {"false()", [](auto &, auto &f) { return f.createBoolean(false); }, false, 0.0, u"false",
       XObject::eTypeBoolean, "boolean"},
      {"0.5", [](auto &, auto &f) { return f.createNumber(0.5); }, true, 0.5, u"0.5",
       XObject::eTypeNumber, "number"},
      {"-0", [](auto &, auto &f) { return f.createNumber(-0.0); }, false, -0.0, u"0",
       XObject::eTypeNumber, "number"},
      {"NaN", [](auto &, auto &f) { return f.createNumber(kNaN); }, false, kNaN, u"NaN",
       XObject::eTypeNumber, "number"},
      {"1 div 0", [](auto &, auto &f) { return f.createNumber(kInf); }, true, kInf, u"Infinity",
       XObject::eTypeNumber, "number"},
      {"-1 div 0", [](auto &, auto &f) { return f.createNumber(-kInf); }, true, -kInf, u"-Infinity",
       XObject::eTypeNumber, "number"},
      {"1e21 has no exponent", [](auto &, auto &f) { return f.createNumber(1e21); }, true, 1e21,
       u"1000000000000000000000", XObject::eTypeNumber, "number"},
      {"number token", [](auto &, auto &f) { return f.createNumber(numberToken()); }, true, 4.5,
       u"4.50", XObject::eTypeNumber, "number"},
      {"empty string", [](auto &, auto &f) { return f.createString(KestroDOMString()); }, false,
       kNaN, u"", XObject::eTypeString, "string"},
      {"'  3 '", [](auto &, auto &f) { return f.createString(KestroDOMString(u"  3 ")); }, true,
       3.0, u"  3 ", XObject::eTypeString, "string"},
      {"'abc'", [](auto &, auto &f) { return f.createString(u"abc"); }, true, kNaN, u"abc",
       XObject::eTypeString, "string"},
      {"'+1' is not a number", [](auto &, auto &f) { return f.createString(u"+1xyz", 2); }, true,
       kNaN, u"+1", XObject::eTypeString, "string"},
      {"'0' is true", [](auto &, auto &f) { return f.createString(u"0"); }, true, 0.0, u"0",
       XObject::eTypeString, "string"},
      {"string reference",
       [](auto &, auto &f) { return f.createStringReference(referencedText()); }, true, 0.0, u"-0",
       XObject::eTypeString, "string"},
      {"literal token", [](auto &, auto &f) { return f.createString(literalToken()); }, true, 6.0,
       u" 6 ", XObject::eTypeString, "string"},
      {"adapter of a number",
       [](ConversionTest &t, auto &f) {
         // The adapter reports the string type although it wraps a number; its text is the
         // number's string form.
         return f.createStringAdapter(f.createNumber(2.25), t.m_context);
       },
       true, 2.25, u"2.25", XObject::eTypeString, "string"},
      {"cached string",
       [](ConversionTest &t, auto &f) {
         // The guard borrows a scratch string from the context, and createString takes the guard.
         // A string that is not given back shows up in the count checked after the loop.
         XPathExecutionContext::GetCachedString text(t.m_context);
         text.get() = u"17";
         return f.createString(text);
       },
       true, 17.0, u"17", XObject::eTypeString, "string"},
      {"empty node-set", [](ConversionTest &t, auto &) { return t.elements(u"none"); }, false, kNaN,
       u"", XObject::eTypeNodeSet, "node-set"},
      {"node-set: first node decides", [](ConversionTest &t, auto &) { return t.elements(u"a"); },
       true, 7.0, u"  7 ", XObject::eTypeNodeSet, "node-set"},
      {"node-set of an empty element", [](ConversionTest &t, auto &) { return t.elements(u"e"); },
       true, kNaN, u"", XObject::eTypeNodeSet, "node-set"},
      {"one-node proxy",
       [](ConversionTest &, auto &f) { return f.createNodeSet(findElement(s_doc, u"n")); }, true,
       12.5, u"12.5", XObject::eTypeNodeSet, "node-set"},
      {"proxy of no node", [](ConversionTest &, auto &f) { return f.createNodeSet(nullptr); },
       false, kNaN, u"", XObject::eTypeNodeSet, "node-set"},
      {"unknown variable",
       [](ConversionTest &, auto &f) { return f.createUnknown(KestroDOMString(u"v")); }, false,
       kNaN, u"The variable 'v' is not defined.", XObject::eTypeUnknown, "<unknown>"},
  };

  for (const Expected &c : cases) {
    // Declared inside the loop so that the value, with whatever it borrowed from the context, is
    // released at the end of its row. The final check for zero outstanding strings relies on this.
    const XObjectPtr value = c.make(*this, m_factory);
    // ASSERT ends the test here, because the lines below dereference the pointer.
    ASSERT_FALSE(value.null()) << c.what;
    EXPECT_EQ(value->getType(), c.type) << c.what;
    EXPECT_EQ(narrow(u16(value->getTypeString())), c.typeString) << c.what;
    EXPECT_EQ(value->boolean(m_context), c.boolean) << c.what;
    expectSameNumber(value->num(m_context), c.number, c.what);
    expectSameNumber(value->num(), c.number, c.what);
    // The cached number stays the same on later calls.
    expectSameNumber(value->num(m_context), c.number, c.what);
    EXPECT_EQ(u16(value->str(m_context)), c.string) << c.what;
    EXPECT_EQ(u16(value->str()), c.string) << c.what;
    // size() counts UTF-16 units while stringLength counts characters. The two agree because no
    // row holds a surrogate pair; a row that did would need its own expected length.
    EXPECT_EQ(value->stringLength(m_context), static_cast<double>(c.string.size())) << c.what;

    // Both overloads add to what is already there. Starting from "<" exposes an overwrite: the 0.5
    // row must end as "<0.50.5".
    KestroDOMString appended(u"<");
    value->str(appended);
    value->str(m_context, appended);
    EXPECT_EQ(u16(appended), u"<" + c.string + c.string) << c.what;

    RecordingListener listener;
    value->str(m_context, listener, &FormatterListener::characters);
    EXPECT_EQ(listener.text, c.string) << c.what;
    if (c.string.empty()) {
      EXPECT_EQ(listener.calls, 0) << c.what << ": nothing is sent for an empty string";
    }
  }
  EXPECT_EQ(m_context.outstandingStrings(), 0) << "every scratch string was given back";
}

TEST_F(ConversionTest, StaticConversions) {
  // A number is false when it is a zero of either sign or NaN, so even 1e-300 is true. A string is
  // false only when empty, so a single space is true.
  EXPECT_FALSE(XObject::boolean(-0.0));
  EXPECT_FALSE(XObject::boolean(0.0));
  EXPECT_FALSE(XObject::boolean(kNaN));
  EXPECT_TRUE(XObject::boolean(-kInf));
  EXPECT_TRUE(XObject::boolean(1e-300));
  EXPECT_FALSE(XObject::boolean(KestroDOMString()));
  EXPECT_TRUE(XObject::boolean(KestroDOMString(u" ")));
  EXPECT_EQ(XObject::number(true), 1.0);
  EXPECT_EQ(XObject::number(false), 0.0);
  // Whitespace at both ends is skipped, here a space and a newline. Text outside the XPath number
  // grammar, such as the exponent in 1e3, gives NaN, not an error.
  EXPECT_EQ(XObject::number(KestroDOMString(u" -12.5\n"), KestroMemMgrs::getDefault()), -12.5);
  EXPECT_TRUE(std::isnan(XObject::number(KestroDOMString(u"1e3"), KestroMemMgrs::getDefault())));
  EXPECT_EQ(u16(XObject::string(true)), u"true");
  EXPECT_EQ(u16(XObject::string(false)), u"false");

  KestroDOMString text;
  // Each call appends, so "-3" followed by "0.30000000000000004" gives the joined text below. The
  // sum needs all 17 digits to be told apart from 0.3.
  XObject::string(-3.0, text);
  XObject::string(0.1 + 0.2, text);
  EXPECT_EQ(u16(text), u"-30.30000000000000004");

  const XObjectPtr numbers = elements(u"a");
  EXPECT_EQ(XObject::number(m_context, numbers->nodeset()), 7.0);
  // The temporary node-set lives until the end of the full expression, so its list stays valid
  // during the call.
  EXPECT_TRUE(std::isnan(XObject::number(m_context, elements(u"none")->nodeset())));
  EXPECT_EQ(XObject::number(m_context, *findElement(s_doc, u"n")), 12.5);
  KestroDOMString first;
  XObject::string(numbers->nodeset(), first);
  EXPECT_EQ(u16(first), u"  7 ");
}

TEST_F(ConversionTest, StringValuesLeaveOutStrippedTextOnlyWhenTheContextStrips) {
  // The string value of t joins three text nodes: a space, the x of the inner element, and a
  // space.
  const XObjectPtr t = elements(u"t");
  EXPECT_EQ(u16(t->str(m_context)), u" x ");

  ValueTestContext stripping(&m_factory);
  stripping.setStripWhitespace(true);
  // A fresh value, whose length is asked before any string has been built for it. Both
  // whitespace-only nodes drop out, which leaves one character.
  const XObjectPtr stripped = m_factory.createNodeSet(findElement(s_doc, u"t"));
  EXPECT_EQ(stripped->stringLength(stripping), 1.0) << "counted without building the string";
  EXPECT_EQ(u16(stripped->str(stripping)), u"x");
  KestroDOMString viaStatic;
  XObject::string(*findElement(s_doc, u"t"), stripping, viaStatic);
  EXPECT_EQ(u16(viaStatic), u"x");
  EXPECT_EQ(stripping.outstandingStrings(), 0);
}

TEST_F(ConversionTest, ANodeSetKeepsItsStrippedAndPlainFormsApart) {
  ValueTestContext stripping(&m_factory);
  stripping.setStripWhitespace(true);
  const XObjectPtr t = m_factory.createNodeSet(findElement(s_doc, u"t"));
  // One value is asked without a context, with the stripping one and with the plain one. If a
  // single cached string served them all, "x" (length 1) or " x " (length 3) would turn up in the
  // wrong answer.
  EXPECT_EQ(u16(t->str()), u" x ");
  EXPECT_EQ(u16(t->str(stripping)), u"x");
  EXPECT_EQ(t->stringLength(stripping), 1.0);
  EXPECT_EQ(t->stringLength(m_context), 3.0);
  EXPECT_EQ(u16(t->str(m_context)), u" x ");
  KestroDOMString appended;
  t->str(stripping, appended);
  EXPECT_EQ(u16(appended), u"x");

  // The text of a is more than whitespace, and spaces around a number are ignored, so both
  // contexts must give 7.
  const XObjectPtr spaced = m_factory.createNodeSet(findElement(s_doc, u"a"));
  EXPECT_EQ(spaced->num(stripping), 7.0);
  EXPECT_EQ(spaced->num(m_context), 7.0);
}

TEST_F(ConversionTest, NodeSetStringLengthCountsWithoutCachingAndAgreesWithTheCache) {
  const XObjectPtr a = elements(u"a");
  // Two spaces, the digit and one space make 4. The first call comes before str has been called
  // and the last one after, so the counted and the cached length must match.
  EXPECT_EQ(a->stringLength(m_context), 4.0);
  EXPECT_EQ(u16(a->str(m_context)), u"  7 ");
  EXPECT_EQ(a->stringLength(m_context), 4.0);
}

TEST_F(ConversionTest, StringLengthsCountCharactersNotUnits) {
  // A surrogate pair is one character, whether the length is counted from a string,
  // from a node's text without building it, or from the cached string value.
  EXPECT_EQ(m_factory.createString(u"\U0001D11Eab")->stringLength(m_context), 3.0);
  // The text is four UTF-16 units but three characters. The first length is taken before str is
  // called, the second after.
  const XObjectPtr p = elements(u"p");
  EXPECT_EQ(p->stringLength(m_context), 3.0);
  EXPECT_EQ(u16(p->str(m_context)), u"\U0001D11Eab");
  EXPECT_EQ(p->stringLength(m_context), 3.0);
}

TEST_F(ConversionTest, StreamingSendsOneCallForStringsAndNumbers) {
  for (const XObjectPtr &value :
       {m_factory.createString(u"abc"), m_factory.createNumber(-1.5), m_factory.createBoolean(true),
        m_factory.createUnknown(KestroDOMString(u"q"))}) {
    RecordingListener listener;
    // The member function passed in decides where the text goes: charactersRaw must be called once
    // and characters not at all.
    value->str(listener, &FormatterListener::charactersRaw);
    EXPECT_EQ(listener.rawCalls, 1) << narrow(u16(value->str()));
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(listener.text, u16(value->str()));
  }
  RecordingListener numberListener;
  XObject::string(0.125, numberListener, &FormatterListener::characters);
  EXPECT_EQ(numberListener.text, u"0.125");
}

TEST_F(ConversionTest, OnlyNodeSetsAreNodeSets) {
  const XObjectPtr number = m_factory.createNumber(3.0);
  try {
    (void)number->nodeset();
    // Reached only when nothing was thrown. The try block is needed because the message is checked
    // too; it names both types as getTypeString spells them.
    FAIL() << "a number is no node-set";
  } catch (const XObject::XObjectInvalidConversionException &e) {
    EXPECT_EQ(narrow(u16(e.getMessage())), "Cannot convert 'number' to 'node-set'.");
  }
  const XObjectPtr unknown = m_factory.createUnknown(KestroDOMString(u"v"));
  try {
    (void)unknown->rtree();
    FAIL() << "an unknown value has no fragment";
  } catch (const KestroXPathException &e) {
    EXPECT_EQ(narrow(u16(e.getMessage())), "Cannot convert '<unknown>' to 'result tree fragment'.");
  }
  EXPECT_THROW((void)m_factory.createBoolean(true)->rtree(),
               XObject::XObjectInvalidConversionException);
  EXPECT_THROW((void)m_factory.createString(u"x")->nodeset(),
               XObject::XObjectInvalidConversionException);
}

TEST_F(ConversionTest, StringsAndNodeSetsPresentThemselvesAsFragments) {
  const XObjectPtr text = m_factory.createString(u"hello");
  // rtree() is held by reference, so text has to stay in scope for all checks on the fragment and
  // its child.
  const KestroDocumentFragment &fragment = text->rtree();
  EXPECT_EQ(fragment.getNodeType(), KestroNode::DOCUMENT_FRAGMENT_NODE);
  const KestroNode *child = fragment.getFirstChild();
  ASSERT_NE(child, nullptr);
  // The same node as first and last child means the string appears as exactly one text node, whose
  // parent must in turn be this very fragment.
  EXPECT_EQ(child, fragment.getLastChild());
  EXPECT_EQ(child->getNodeType(), KestroNode::TEXT_NODE);
  EXPECT_EQ(u16(child->getNodeName()), u"#text");
  EXPECT_TRUE(child->getPrefix().empty());
  EXPECT_TRUE(child->getLocalName().empty());
  EXPECT_EQ(u16(child->getNodeValue()), u"hello");
  EXPECT_EQ(child->getParentNode(), &fragment);
  EXPECT_EQ(fragment.getChildNodes()->getLength(), 1u);
  KestroDOMString data;
  DOMServices::getNodeData(fragment, data);
  EXPECT_EQ(u16(data), u"hello");

  const XObjectPtr a = elements(u"a");
  const KestroDocumentFragment &nodes = a->rtree();
  // The children are the set's own nodes, compared by address, not copies. An empty set gives a
  // fragment without a first child.
  EXPECT_EQ(nodes.getFirstChild(), a->nodeset().item(0));
  EXPECT_EQ(nodes.getLastChild(), a->nodeset().item(1));
  EXPECT_EQ(nodes.getChildNodes()->getLength(), 2u);
  EXPECT_EQ(elements(u"none")->rtree().getFirstChild(), nullptr);
}

/// Writes down which operation each value called, and with what.
class RecordingCallback : public XObjectTypeCallback {
public:
  explicit RecordingCallback(XPathExecutionContext &context) : XObjectTypeCallback(context) {}
  // std::to_string writes six decimals, so 2.5 is logged as 2.500000.
  void visitNumber(const XObject &, double value) override {
    log = "number " + std::to_string(value);
  }
  void visitBoolean(const XObject &, bool value) override {
    log = std::string("boolean ") + (value ? "true" : "false");
  }
  void visitString(const XObject &, const KestroDOMString &value) override {
    log = "string " + narrow(u16(value));
  }
  // The const and the mutable overload log the same word, so a log does not tell which of the two
  // was called.
  void visitResultTreeFragment(const XObject &, const KestroDocumentFragment &) override {
    log = "rtf";
  }
  void visitResultTreeFragment(const XObject &, KestroDocumentFragment &) override { log = "rtf"; }
  void visitNodeSet(const XObject &, const NodeRefListBase &value) override {
    log = "node-set " + std::to_string(value.getLength());
  }
  void visitUnknown(const XObject &, const KestroDOMString &value) override {
    log = "unknown " + narrow(u16(value));
  }
  void visitNull(const XObject &) override { log = "null"; }
  // Each visit replaces the text, so this holds the last call; an empty log means that no visit
  // took place.
  std::string log;
};

TEST_F(ConversionTest, TypeCallbacksReceiveTheValueInItsOwnForm) {
  struct Case {
    XObjectPtr value;
    const char *expected;
  };
  // The number token arrives as its value, 4.500000, not as its spelling 4.50. The literal token's
  // expected text has two spaces before the 6: one follows the word string, the other belongs to
  // the token.
  const Case cases[] = {
      {m_factory.createBoolean(false), "boolean false"},
      {m_factory.createNumber(2.5), "number 2.500000"},
      {m_factory.createNumber(numberToken()), "number 4.500000"},
      {m_factory.createString(u"s"), "string s"},
      {m_factory.createString(literalToken()), "string  6 "},
      {m_factory.createStringAdapter(m_factory.createNumber(1.0), m_context), "string 1"},
      {elements(u"a"), "node-set 2"},
      {m_factory.createUnknown(KestroDOMString(u"z")), "unknown The variable 'z' is not defined."},
  };
  for (const Case &c : cases) {
    RecordingCallback callback(m_context);
    // The cast picks the const overload, while the call on c.value below uses the mutable one.
    // Each gets a new callback, so the log of the first cannot hide a second call that visits
    // nothing.
    static_cast<const XObject &>(*c.value).ProcessXObjectTypeCallback(callback);
    EXPECT_EQ(callback.log, c.expected);
    RecordingCallback mutableCallback(m_context);
    c.value->ProcessXObjectTypeCallback(mutableCallback);
    EXPECT_EQ(mutableCallback.log, c.expected);
  }
}

} // namespace
} // namespace kestro
