// The stand-alone evaluator in all its forms: text or compiled expressions, bindings from
// an element or a resolver, values, single nodes and node lists, and its errors.
#include "kestro/xpath/XPathEvaluator.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/KestroDocumentPrefixResolver.hpp"
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/xpath/XObject.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"
#include "kestro/xpath/XPathParserException.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

// Runs expressions against one small library document and checks the values, nodes, lists and
// exceptions that come back. The document is parsed once for the suite and shared by its tests,
// while the DOM support and the evaluator are built afresh for each test. Prefixes in an
// expression are bound either from an element's scope or from a resolver, and expressions are
// passed as text or compiled first and destroyed by the evaluator that created them. Strings are
// converted to std::u16string so that they can be compared and searched with standard operations.
std::u16string u16(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

class XPathEvaluatorTest : public ::testing::Test {
protected:
  // Initialization comes first, before the document is parsed and before a fixture constructs its
  // evaluator member.
  static void SetUpTestSuite() {
    XPathEvaluator::initialize(KestroMemMgrs::getDefault());
    s_documents = new testing::ValueTestDocuments();
    s_doc = s_documents->parse("<lib xmlns:p='urn:p'>"
                               "<p:book id='b1'><title>One</title><price>10</price></p:book>"
                               "<p:book id='b2'><title>Two</title><price>5</price></p:book>"
                               "<note>n</note>"
                               "</lib>");
  }
  // Undoes the setup in reverse: the documents go while the library is still initialized.
  static void TearDownTestSuite() {
    delete s_documents;
    XPathEvaluator::terminate();
  }

  // The lib element carries the declaration of p, so tests pass it as the namespace node when an
  // expression uses that prefix.
  static const KestroElement *root() {
    return static_cast<const KestroElement *>(testing::findElement(s_doc, u"lib"));
  }
  static KestroNode *byName(const char16_t *name) { return testing::findElement(s_doc, name); }

  static testing::ValueTestDocuments *s_documents;
  // Obtained from s_documents and never deleted on its own; not to be used once the suite is torn
  // down.
  static KestroDocument *s_doc;

  DOMSupportDefault m_domSupport;
  XPathEvaluator m_evaluator;
};

testing::ValueTestDocuments *XPathEvaluatorTest::s_documents = nullptr;
KestroDocument *XPathEvaluatorTest::s_doc = nullptr;

TEST_F(XPathEvaluatorTest, EvaluatesTextOfEveryValueType) {
  struct Case {
    const char16_t *expression;
    XObject::eObjectType type;
    const char16_t *string;
  };
  // The prices give (10 + 5) / 4 = 3.75. The comparison is true because one title equals 'Two',
  // whereas concat takes the string of the first title in document order, hence One-n.
  const Case cases[] = {
      {u"count(//title)", XObject::eTypeNumber, u"2"},
      {u"sum(//price) div 4", XObject::eTypeNumber, u"3.75"},
      {u"//title = 'Two'", XObject::eTypeBoolean, u"true"},
      {u"concat(//title, '-', //note)", XObject::eTypeString, u"One-n"},
      {u"//note", XObject::eTypeNodeSet, u"n"},
      {u"(//title)[2]/text()", XObject::eTypeNodeSet, u"Two"},
  };
  for (const Case &c : cases) {
    const XObjectPtr value = m_evaluator.evaluate(m_domSupport, s_doc, c.expression);
    ASSERT_FALSE(value.null());
    EXPECT_EQ(value->getType(), c.type) << u16(KestroDOMString(c.expression)).size();
    EXPECT_EQ(u16(value->str()), c.string);
  }
}

TEST_F(XPathEvaluatorTest, TheContextNodeIsTheGivenNode) {
  // Goes from the first price up to book b1 and across to b2. The markup has no whitespace between
  // the books, so the next sibling is the element and not a text node.
  KestroNode *const second = byName(u"price")->getParentNode()->getNextSibling();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(u16(m_evaluator.evaluate(m_domSupport, second, u"string(title)")->str()), u"Two");
  EXPECT_EQ(u16(m_evaluator.evaluate(m_domSupport, second, u"string(@id)")->str()), u"b2");
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, second, u"count(preceding-sibling::*)")->num(), 1.0);
}

TEST_F(XPathEvaluatorTest, TopLevelPositionAndLastAreZero) {
  // No node list surrounds a top-level expression here, so both functions give 0 and not 1.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"last()")->num(), 0.0);
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"position()")->num(), 0.0);
  // Inside a predicate they are the usual ones.
  EXPECT_EQ(u16(m_evaluator.evaluate(m_domSupport, s_doc, u"string((//title)[last()])")->str()),
            u"Two");
}

TEST_F(XPathEvaluatorTest, NamespaceBindingsComeFromTheNamespaceNode) {
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//p:book)", root())->num(), 2.0);
  // Without a namespace node the prefix is not declared: a compile error.
  EXPECT_THROW(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//p:book)"), XPathParserException);
  // The note element is in scope of the same declaration.
  const KestroElement *const note = static_cast<const KestroElement *>(byName(u"note"));
  // A descendant works as well as the declaring element, since namespace declarations are
  // inherited.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//p:book)", note)->num(), 2.0);
  // A scope without the prefix fails at compilation.
  testing::ValueTestDocuments documents;
  KestroDocument *const other = documents.parse("<x xmlns:q='urn:q'/>");
  const KestroElement *const x = static_cast<const KestroElement *>(other->getFirstChild());
  try {
    // The context document does declare p, so the failure shows that prefixes are looked up from
    // the namespace node x and not from the context node.
    m_evaluator.evaluate(m_domSupport, s_doc, u"//p:book", x);
    FAIL() << "p is not declared at x";
  } catch (const XPathParserException &exception) {
    EXPECT_NE(u16(exception.getMessage()).find(u"The prefix 'p' is not declared."),
              std::u16string::npos);
  }
}

TEST_F(XPathEvaluatorTest, NamespaceBindingsFromAResolver) {
  // Built from the document node, yet it resolves p, which is declared on the lib element.
  const KestroDocumentPrefixResolver resolver(s_doc, KestroDOMString(u"file:///lib.xml"));
  // Both books are children of lib, so the position predicate [2] picks b2.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"string(//p:book[2]/@id)", resolver)->str(),
            KestroDOMString(u"b2"));
  KestroNode *const first =
      m_evaluator.selectSingleNode(m_domSupport, s_doc, u"//p:book", resolver);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(u16(first->getNodeName()), u"p:book");
  NodeRefList list(KestroMemMgrs::getDefault());
  m_evaluator.selectNodeList(list, m_domSupport, s_doc, u"//p:book/title", resolver);
  ASSERT_EQ(list.getLength(), 2u);
}

TEST_F(XPathEvaluatorTest, SelectSingleNodeGivesTheFirstOrNull) {
  KestroNode *const title = m_evaluator.selectSingleNode(m_domSupport, s_doc, u"//title");
  ASSERT_NE(title, nullptr);
  KestroDOMString text;
  DOMServices::getNodeData(*title, text);
  EXPECT_EQ(u16(text), u"One");
  // An empty node-set is a normal result and gives null; a value of another type, as in the next
  // call, throws instead.
  EXPECT_EQ(m_evaluator.selectSingleNode(m_domSupport, s_doc, u"//missing"), nullptr);
  try {
    m_evaluator.selectSingleNode(m_domSupport, s_doc, u"'a string'");
    FAIL() << "a string is not a node-set";
  } catch (const KestroXPathException &exception) {
    EXPECT_NE(u16(exception.getMessage()).find(u"Cannot convert"), std::u16string::npos)
        << u16(exception.getMessage()).size();
  }
}

TEST_F(XPathEvaluatorTest, SelectNodeListReplacesTheListContents) {
  NodeRefList list(KestroMemMgrs::getDefault());
  m_evaluator.selectNodeList(list, m_domSupport, s_doc, u"//title");
  ASSERT_EQ(list.getLength(), 2u);
  // Kept to prove below that the second selection removed the earlier nodes and did not append to
  // them.
  KestroNode *const firstTitle = list.item(0);
  m_evaluator.selectNodeList(list, m_domSupport, s_doc, u"//note | //price");
  ASSERT_EQ(list.getLength(), 3u);
  // The union comes back in document order: the two prices precede note, although note is written
  // first in the expression.
  EXPECT_EQ(u16(list.item(2)->getNodeName()), u"note");
  EXPECT_EQ(list.indexOf(firstTitle), NodeRefListBase::npos);
  // A selection without matches also empties the list, so the three nodes found before do not
  // linger.
  m_evaluator.selectNodeList(list, m_domSupport, s_doc, u"//missing");
  EXPECT_EQ(list.getLength(), 0u);
  EXPECT_THROW(m_evaluator.selectNodeList(list, m_domSupport, s_doc, u"1 + 1"),
               KestroXPathException);
}

TEST_F(XPathEvaluatorTest, CompiledExpressionsInEveryForm) {
  // Of the prices 10 and 5, one exceeds 6, so this counts 1.
  XPath *const plain = m_evaluator.createXPath(u"count(//price[. > 6])");
  // The prefix is bound while compiling, which is why this expression can later run without a
  // namespace node or resolver.
  XPath *const scoped = m_evaluator.createXPath(u"//p:book[title = 'Two']", m_domSupport, root());
  const KestroDocumentPrefixResolver resolver(s_doc, KestroDOMString());
  XPath *const resolved = m_evaluator.createXPath(u"//p:book/title", resolver);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(scoped, nullptr);
  ASSERT_NE(resolved, nullptr);

  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, *plain)->num(), 1.0);
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, *plain, resolver)->num(), 1.0);
  KestroNode *const book = m_evaluator.selectSingleNode(m_domSupport, s_doc, *scoped);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book, m_evaluator.selectSingleNode(m_domSupport, s_doc, *scoped, resolver));
  NodeRefList list(KestroMemMgrs::getDefault());
  // The call returns a list whose length can be read directly; the same list is reused for the
  // next selection.
  EXPECT_EQ(m_evaluator.selectNodeList(list, m_domSupport, s_doc, *resolved).getLength(), 2u);
  EXPECT_EQ(m_evaluator.selectNodeList(list, m_domSupport, s_doc, *resolved, root()).getLength(),
            2u);
  // The same compiled expression runs again with another context node.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, book, *plain)->num(), 1.0);

  // Destruction waits until the last evaluation, because the calls above use the expressions by
  // reference.
  EXPECT_TRUE(m_evaluator.destroyXPath(plain));
  EXPECT_FALSE(m_evaluator.destroyXPath(plain)) << "a second destroy is refused";
  EXPECT_TRUE(m_evaluator.destroyXPath(scoped));
  EXPECT_TRUE(m_evaluator.destroyXPath(resolved));
}

TEST_F(XPathEvaluatorTest, DestroyXPathRefusesForeignExpressions) {
  XPathEvaluator other;
  // Owned by the other evaluator, so this fixture's evaluator must answer false and leave it
  // intact.
  XPath *const mine = other.createXPath(u"1");
  EXPECT_FALSE(m_evaluator.destroyXPath(mine));
  // Lives on the stack and came from no evaluator; a refusal is required, as its destructor runs
  // at the end of the test anyway.
  XPath local(KestroMemMgrs::getDefault());
  EXPECT_FALSE(m_evaluator.destroyXPath(&local));
  EXPECT_FALSE(m_evaluator.destroyXPath(nullptr));
  // Still usable by its own evaluator.
  EXPECT_EQ(other.evaluate(m_domSupport, s_doc, *mine)->num(), 1.0);
  EXPECT_TRUE(other.destroyXPath(mine));
}

TEST_F(XPathEvaluatorTest, ErrorsLeaveTheEvaluatorUsable) {
  EXPECT_THROW(m_evaluator.evaluate(m_domSupport, s_doc, u"count(("), XPathParserException);
  EXPECT_THROW(m_evaluator.createXPath(u"//["), XPathParserException);
  // The prefix itself resolves through root(), so what fails is finding the function, and the
  // exception type differs from that of a syntax error.
  EXPECT_THROW(m_evaluator.evaluate(m_domSupport, s_doc, u"p:nothing()", root()),
               XPathExceptionFunctionNotAvailable);
  // The syntax is valid, but count needs a node-set and gets a string.
  EXPECT_THROW(m_evaluator.evaluate(m_domSupport, s_doc, u"count('x')"), KestroXPathException);
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//note)")->num(), 1.0);
}

TEST_F(XPathEvaluatorTest, AReferenceToAVariableIsAnError) {
  // The evaluator defines no variables: a reference is an error, not a value that
  // holds the message.
  for (const std::string expression : {"$limit", "string($limit)", "$limit + 1"}) {
    try {
      // Widens character by character, which is correct because these expressions are plain ASCII.
      const std::u16string text(expression.begin(), expression.end());
      m_evaluator.evaluate(m_domSupport, s_doc, text.c_str());
      // Records the failure without leaving the test, so the remaining expressions are still
      // tried; FAIL would return at once.
      ADD_FAILURE() << "no error for " << expression;
    } catch (const KestroXPathException &exception) {
      EXPECT_EQ(u16(exception.getMessage()), u"The variable 'limit' is not defined.");
    }
  }
  // The evaluator is usable again afterwards.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//note)")->num(), 1.0);
}

TEST_F(XPathEvaluatorTest, ManyCallsOnOneEvaluatorRecycleTheirValues) {
  // Each call recycles the previous call's values; results must stay right throughout.
  for (int i = 0; i < 2000; ++i) {
    // The pointer goes out of scope with each pass, so no value is held over into the next call.
    const XObjectPtr value = m_evaluator.evaluate(m_domSupport, s_doc, u"concat(//title, 'x')");
    ASSERT_EQ(u16(value->str()), u"Onex");
  }
  // The eight elements are lib, two books, two titles, two prices and note.
  EXPECT_EQ(m_evaluator.evaluate(m_domSupport, s_doc, u"count(//*)")->num(), 8.0);
}

} // namespace
} // namespace kestro
