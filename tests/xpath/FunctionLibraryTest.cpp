// The core function library: results and edge cases of every function, argument
// count errors, and installing functions into the table.
#include "../support/EvalTestContext.hpp"

#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/FunctionNotImplemented.hpp"
#include "kestro/xpath/XPathFunctionTable.hpp"
#include "kestro/xpath/XPathProcessor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;
using testing::EvalTestContext;
using testing::toNarrow;

// A namespace-scope object, so it exists before the first test runs and lasts until after the last
// one; no fixture here has to set up the library itself.
const testing::EvalTestStatics s_statics;

// The internal DTD declares id as type ID, which is what lets id() find elements. The five e
// elements cover language lookup: h inherits 'EN-us', g sees the nearer 'fr', 'english' must not
// match 'en', and m cancels 'en' with an empty value. The s element starts with a four-byte UTF-8
// character; the x after it is plain text, as x is not a hex digit and so ends the escape. Many
// expected results depend on this text, so changing an element can alter several rows.
const char *const s_document = "<?xml version='1.0' encoding='UTF-8'?>"
                               "<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]>"
                               "<r xmlns:p='urn:p'>"
                               "<e id='a'>A</e><e id='b'>B</e>"
                               "<e id='c' xml:lang='EN-us'><f xml:lang='fr'><g/></f><h/></e>"
                               "<e xml:lang='english'><k/></e>"
                               "<e xml:lang='en'><m xml:lang=''><n/></m></e>"
                               "<p:q p:at='v' xmlns='urn:d'/><?target data?>"
                               "<nums><v>1</v><v>x</v><v>2</v></nums>"
                               "<s>\xF0\x9D\x84\x9Ex</s>"
                               "<w>  a \t b  </w>"
                               "</r>";

// An empty context stands for the document node; otherwise it is an XPath expression whose first
// node becomes the context. The expected text is what render returns.
struct Case {
  const char *context;
  const char *expression;
  const char *expected;
};

const Case s_cases[] = {
    {"", "concat('a', 'b')", "ab"},
    {"", "concat('a', 'b', 'c', 'd', 'e')", "abcde"},
    {"", "concat(1, true(), //e[1], 0 div 0)", "1trueANaN"},
    {"", "contains('', '')", "true"},
    {"", "contains('', 'a')", "false"},
    {"", "contains('abc', '')", "true"},
    {"", "contains('abc', 'bc')", "true"},
    {"", "contains('abc', 'cb')", "false"},
    {"", "contains(//e, 'A')", "true"},
    {"", "starts-with('', '')", "true"},
    {"", "starts-with('ab', 'abc')", "false"},
    {"", "starts-with('abc', 'ab')", "true"},
    {"", "starts-with('abc', 'b')", "false"},
    {"", "substring-before('abc', '')", ""},
    {"", "substring-before('abc', 'b')", "a"},
    {"", "substring-before('abcb', 'b')", "a"},
    {"", "substring-before('abc', 'x')", ""},
    {"", "substring-before('', 'a')", ""},
    {"", "substring-after('abc', '')", "abc"},
    {"", "substring-after('abc', 'b')", "c"},
    {"", "substring-after('abcbd', 'b')", "cbd"},
    {"", "substring-after('abc', 'c')", ""},
    {"", "substring-after('abc', 'x')", ""},
    {"", "substring('12345', 1.5, 2.6)", "234"},
    {"", "substring('12345', 0, 3)", "12"},
    {"", "substring('12345', 0 div 0, 3)", ""},
    {"", "substring('12345', 1, 0 div 0)", ""},
    {"", "substring('12345', -42, 1 div 0)", "12345"},
    {"", "substring('12345', -1 div 0, 1 div 0)", ""},
    {"", "substring('12345', -1 div 0)", "12345"},
    {"", "substring('12345', 1 div 0)", ""},
    {"", "substring('12345', 0 div 0)", ""},
    {"", "substring('12345', 2)", "2345"},
    {"", "substring('12345', 1.5)", "2345"},
    {"", "substring('12345', 5)", "5"},
    {"", "substring('12345', 6)", ""},
    {"", "substring('12345', 2, 0)", ""},
    {"", "substring('12345', 2, -1)", ""},
    {"", "substring('12345', 0.5, 1)", "1"},
    {"", "substring('12345', -0.5, 2)", "1"},
    {"", "substring('12345', 4, 10)", "45"},
    {"", "substring('', 1)", ""},
    {"", "translate('bar', 'abc', 'ABC')", "BAr"},
    {"", "translate('--aaa--', 'abc-', 'ABC')", "AAA"},
    {"", "translate('abc', '', 'x')", "abc"},
    {"", "translate('aba', 'aa', 'xy')", "xbx"},
    {"", "normalize-space('  a b\t\tc  ')", "a b c"},
    {"", "normalize-space('   ')", ""},
    {"", "normalize-space('a b')", "a b"},
    {"", "normalize-space(//w)", "a b"},
    {"//w", "normalize-space()", "a b"},
    {"", "string-length('abc')", "3"},
    {"", "string-length('')", "0"},
    {"//e[1]", "string-length()", "1"},
    // A character outside the Basic Multilingual Plane is one character, though it
    // takes two UTF-16 units.
    {"", "string-length(//s)", "2"},
    {"//s", "string-length()", "2"},
    {"", "string-length(substring(//s, 1, 1))", "1"},
    {"", "substring(//s, 2)", "x"},
    {"//g", "lang('fr')", "true"},
    {"//g", "lang('en')", "false"},
    {"//h", "lang('en')", "true"},
    {"//h", "lang('EN')", "true"},
    {"//h", "lang('en-US')", "true"},
    {"//h", "lang('en-u')", "false"},
    {"//k", "lang('en')", "false"},
    // The nearest xml:lang decides even when it is empty.
    {"//n", "lang('en')", "false"},
    {"//e[5]", "lang('en')", "true"},
    {"/r", "lang('en')", "false"},
    {"//e[@id='c']/@id", "lang('en')", "true"},
    {"", "string(id('a'))", "A"},
    {"", "count(id('b a b'))", "2"},
    {"", "string(id('b a b')[1]/@id)", "a"},
    {"", "string(id('b a b')[2]/@id)", "b"},
    {"", "count(id(' '))", "0"},
    {"", "count(id(''))", "0"},
    {"", "count(id('zz'))", "0"},
    {"", "count(id(//e/@id))", "3"},
    {"", "count(id('a zz'))", "1"},
    {"", "id(1 = 1)", ""},
    {"", "name(//p:q)", "p:q"},
    {"", "local-name(//p:q)", "q"},
    {"", "namespace-uri(//p:q)", "urn:p"},
    {"//p:q", "namespace-uri()", "urn:p"},
    {"", "name(//p:q/@p:at)", "p:at"},
    {"", "local-name(//p:q/@p:at)", "at"},
    {"", "namespace-uri(//p:q/@p:at)", "urn:p"},
    {"", "name(/r/processing-instruction())", "target"},
    {"", "local-name(/r/processing-instruction())", "target"},
    {"", "name(//text()[1])", ""},
    {"", "name(/)", ""},
    {"", "name(//none)", ""},
    {"", "namespace-uri(/r)", ""},
    {"", "namespace-uri(//none)", ""},
    {"", "local-name(/r/namespace::p)", "p"},
    {"", "local-name(//p:q/namespace::*[local-name() = ''])", ""},
    // The xml prefix, p from the parent and the default namespace, outermost first.
    {"", "count(//p:q/namespace::*)", "3"},
    {"", "name(//p:q/namespace::*[1])", "xml"},
    {"", "name(//p:q/namespace::*[2])", "p"},
    {"", "string(//p:q/namespace::*[3])", "urn:d"},
    {"", "count(/r/namespace::*)", "2"},
    {"", "name(/r/@*)", ""},
    {"/r", "name()", "r"},
    {"/r", "local-name()", "r"},
    {"", "floor(-1.5)", "-2"},
    {"", "ceiling(-1.5)", "-1"},
    {"", "floor(2)", "2"},
    {"", "round(2.5)", "3"},
    {"", "round(-2.5)", "-2"},
    {"", "round(-0.4)", "0"},
    {"", "1 div ceiling(-0.5)", "-Infinity"},
    {"", "round(1 div 0)", "Infinity"},
    {"", "round(0 div 0)", "NaN"},
    {"", "floor('x')", "NaN"},
    {"", "boolean('')", "false"},
    {"", "boolean('0')", "true"},
    {"", "boolean(0)", "false"},
    {"", "boolean(0 div 0)", "false"},
    {"", "boolean(//none)", "false"},
    {"", "not(1)", "false"},
    {"", "not('')", "true"},
    {"", "true()", "true"},
    {"", "false()", "false"},
    {"", "number('  12  ')", "12"},
    {"", "number('1e3')", "NaN"},
    {"", "number('-')", "NaN"},
    {"", "number('.5')", "0.5"},
    {"", "number('5.')", "5"},
    {"", "number('-.5')", "-0.5"},
    {"", "number('+1')", "NaN"},
    {"", "number(true())", "1"},
    {"//e[1]", "number()", "NaN"},
    {"//v[1]", "number()", "1"},
    {"", "string(1 div 0)", "Infinity"},
    {"", "string(-0)", "0"},
    {"", "string(true())", "true"},
    {"", "string(//none)", ""},
    {"//e[2]", "string()", "B"},
    {"", "sum(//v)", "NaN"},
    {"", "sum(//v[. != 'x'])", "3"},
    {"", "count(//v)", "3"},
};

class FunctionLibraryTest : public ::testing::Test {
protected:
  // Parsing uses m_fixture, so that member must stay declared before m_document.
  FunctionLibraryTest() : m_document(m_fixture.parse(s_document)) {}

  // Turns a row's context into a node. The selector is itself evaluated from the document node,
  // and when it matches several nodes the first one is taken.
  KestroNode *at(const std::string &selector) {
    if (selector.empty()) {
      return m_document;
    }
    const XObjectPtr found = m_fixture.value(selector, m_document);
    // A fatal ASSERT cannot be used in a function that returns a value, so a selector that finds
    // nothing is recorded with its text.
    EXPECT_GT(found->nodeset().getLength(), 0u) << selector;
    return found->nodeset().item(0);
  }

  // A node-set is shown by its labels, because its string value would reveal only the first node;
  // every other type is converted to a string through the context.
  std::string render(const std::string &expression, KestroNode *node) {
    const XObjectPtr result = m_fixture.value(expression, node);
    if (result->getType() == XObject::eTypeNodeSet) {
      return testing::labels(result->nodeset());
    }
    return toNarrow(result->str(m_fixture.context()));
  }

  EvalFixture m_fixture;
  KestroNode *m_document;
};

// The streamed expression and context identify the failing row, and the loop goes on to the
// remaining rows.
TEST_F(FunctionLibraryTest, Results) {
  for (const Case &c : s_cases) {
    EXPECT_EQ(render(c.expression, at(c.context)), c.expected)
        << c.expression << " at " << c.context;
  }
}

// Runs the same table through the evaluations that ask directly for a string or a boolean, which
// must agree with evaluating to a general value and converting afterwards. The one row that yields
// a node-set, id(1 = 1), is empty, so its labels and its string are both "". A new row with a
// non-empty node-set would have to read the same in both forms.
TEST_F(FunctionLibraryTest, TypedFormsAgree) {
  for (const Case &c : s_cases) {
    KestroNode *node = at(c.context);
    EXPECT_EQ(m_fixture.str(c.expression, node), c.expected) << c.expression;
    const XObjectPtr value = m_fixture.value(c.expression, node);
    EXPECT_EQ(m_fixture.boolean(c.expression, node), value->boolean(m_fixture.context()))
        << c.expression;
  }
}

// The one message is expected twice: in the thrown exception and in the problem recorded by the
// context.
struct ErrorCase {
  const char *expression;
  const char *message;
};

// The last two rows pass a plausible number of arguments and fail because the table holds a
// placeholder for those names. The key row therefore relies on InstallingAndUninstalling putting
// the placeholder back, as the table is shared by all tests.
const ErrorCase s_errorCases[] = {
    {"concat('a')", "The function 'concat()' requires two or more arguments."},
    {"concat()", "The function 'concat()' requires two or more arguments."},
    {"translate('a', 'b')", "The function 'translate()' requires three arguments."},
    {"contains('a')", "The function 'contains()' requires two arguments."},
    {"starts-with('a', 'b', 'c')", "The function 'starts-with()' requires two arguments."},
    {"substring-after('a')", "The function 'substring-after()' requires two arguments."},
    {"substring-before('a')", "The function 'substring-before()' requires two arguments."},
    {"substring('a')", "The function 'substring()' requires two or three arguments."},
    {"substring('a', 1, 2, 3)", "The function 'substring()' requires two or three arguments."},
    {"string(1, 2)", "The function 'string()' requires zero or one arguments."},
    {"namespace-uri(/, /)", "The function 'namespace-uri()' requires zero or one arguments."},
    {"normalize-space(1, 2)", "The function 'normalize-space()' requires zero or one arguments."},
    {"id()", "The function 'id()' accepts one argument."},
    {"lang('a', 'b')", "The function 'lang()' accepts one argument."},
    {"key('a', 'b')", "The function 'key' is not implemented."},
    {"format-number(1, '#')", "The function 'format-number' is not implemented."},
};

TEST_F(FunctionLibraryTest, ArgumentCountErrorsAreReportedAndThrown) {
  EvalTestContext &context = m_fixture.context();
  for (const ErrorCase &c : s_errorCases) {
    // The context is reused for every row, so old problems must go before the check for exactly
    // one.
    context.problems.clear();
    try {
      m_fixture.value(c.expression, m_document);
      // Non-fatal, so the loop continues to the check of the problem list, which still applies to
      // this row.
      ADD_FAILURE() << c.expression << " did not throw";
    } catch (const KestroXPathException &e) {
      EXPECT_EQ(toNarrow(e.getMessage()), c.message) << c.expression;
    }
    // Fatal, because the checks below index the first entry. It also catches an error that is
    // reported twice on its way out.
    ASSERT_EQ(context.problems.size(), 1u) << c.expression;
    EXPECT_EQ(context.problems[0].message, c.message);
    EXPECT_EQ(context.problems[0].source, ProblemListenerBase::eXPATH);
    EXPECT_EQ(context.problems[0].classification, ProblemListenerBase::eERROR);
  }
  // Each row left the evaluation by an exception, so zero here shows that strings and lists
  // borrowed from the context were given back during unwinding.
  EXPECT_EQ(context.outstandingStrings(), 0);
  EXPECT_EQ(context.outstandingLists(), 0);
}

// The argument counts are right here; it is the types that fail, as neither a number nor a string
// can be turned into a node-set. The last expression shows the same for a string used as the start
// of a path.
TEST_F(FunctionLibraryTest, ConversionErrorsOfArguments) {
  EXPECT_THROW(m_fixture.value("namespace-uri(1)", m_document), KestroXPathException);
  EXPECT_THROW(m_fixture.value("count('a')", m_document), KestroXPathException);
  EXPECT_THROW(m_fixture.value("'a'/b", m_document), KestroXPathException);
}

TEST_F(FunctionLibraryTest, FunctionsNeedingAContextNodeRefuseNone) {
  // The functions are fetched from the table and called directly, because an evaluation through
  // the fixture would supply a context node.
  const XPathFunctionTable &table = XPath::getFunctionTable();
  EvalTestContext &context = m_fixture.context();
  for (const char16_t *name : {u"string", u"namespace-uri", u"normalize-space"}) {
    const Function *function = table[XPathFunctionTable::getFunctionIndex(name)];
    ASSERT_NE(function, nullptr);
    context.problems.clear();
    // The form without arguments falls back on the context node, so a null node leaves it nothing
    // to work on.
    EXPECT_THROW(function->execute(context, nullptr, nullptr), KestroXPathException);
    ASSERT_EQ(context.problems.size(), 1u);
    // Only the common part of the message is matched, since the same check serves three functions.
    EXPECT_NE(context.problems[0].message.find("requires a non-null context node"),
              std::string::npos);
  }
}

TEST_F(FunctionLibraryTest, StringResultsKeepTheirValue) {
  EvalTestContext &context = m_fixture.context();
  // Already in normalized form, with single spaces and none at the ends, so that normalize-space
  // has nothing to change.
  const XObjectPtr text = m_fixture.factory().createString(KestroDOMString(u"a b"));
  context.setVariable("s", text);
  // Compares addresses and not text: when the result equals the argument, these functions must
  // hand back the very object they were given instead of creating another string.
  EXPECT_EQ(m_fixture.value("normalize-space($s)", m_document).get(), text.get());
  EXPECT_EQ(m_fixture.value("string($s)", m_document).get(), text.get());
  EXPECT_EQ(m_fixture.value("substring-after($s, '')", m_document).get(), text.get());
  // From a node-set the result is still a string value.
  const XObjectPtr after = m_fixture.value("substring-after(//e, '')", m_document);
  // A node-set argument cannot be handed back as it is, even though the whole string is wanted:
  // the result must have string type and hold "A", the value of the first e.
  EXPECT_EQ(after->getType(), XObject::eTypeString);
  EXPECT_EQ(toNarrow(after->str(context)), "A");
  EXPECT_EQ(m_fixture.value("string(//e)", m_document)->getType(), XObject::eTypeString);
}

/// Answers the number of its arguments plus 100, for any count.
class CountingFunction : public Function {
public:
  using Function::execute;
  // Receives the calls whose arguments come as a list; four arguments give 104, so the result
  // shows how many arrived.
  XObjectPtr execute(XPathExecutionContext &context, KestroNode *, const XObjectArgVectorType &args,
                     const Locator *) const override {
    return context.getXObjectFactory()->createNumber(100.0 + static_cast<double>(args.size()));
  }
  // Calls with two arguments arrive here instead of in the list form. The fixed 102 keeps to the
  // rule of 100 plus the count, so the result is the same whichever form is used.
  XObjectPtr execute(XPathExecutionContext &context, KestroNode *, XObjectPtr, XObjectPtr,
                     const Locator *) const override {
    return context.getXObjectFactory()->createNumber(102);
  }
  Function *clone(MemoryManager &manager) const override { return cloneAs(*this, manager); }

protected:
  // This text becomes the reported message when a call has an argument count that the class does
  // not override, such as one argument.
  const KestroDOMString &getError(KestroDOMString &result) const override {
    result = u"counting";
    return result;
  }
};

TEST_F(FunctionLibraryTest, InstallingAndUninstalling) {
  // This is the table that every evaluation uses, so what the test changes here stays changed for
  // later tests until it is undone.
  XPathFunctionTable &table = XPath::getFunctionTable();
  const int keyId = XPathFunctionTable::getFunctionIndex(u"key");
  // Kept only as an address to compare with, to show that installing puts a different object into
  // the slot.
  const Function *placeholder = table[keyId];
  ASSERT_NE(placeholder, nullptr);

  XPath::installFunction(KestroDOMString(u"key"), CountingFunction());
  EXPECT_NE(table[keyId], placeholder);
  EXPECT_EQ(render("key('a', 'b')", m_document), "102");
  // Four arguments go through the list form and two through their own overload, so these two lines
  // cover both ways into an installed function.
  EXPECT_EQ(render("key('a', 'b', 'c', 'd')", m_document), "104");
  // A count without an overload reaches the default and fails with the message.
  EXPECT_THROW(m_fixture.value("key('a')", m_document), KestroXPathException);
  // The list is not cleared in this test, so the newest problem is the last entry.
  EXPECT_EQ(m_fixture.context().problems.back().message, "counting");

  // Uninstalling empties the slot but does not forget the name: the table entry is null, while
  // isInstalledFunction still says true for "key".
  EXPECT_TRUE(XPath::uninstallFunction(u"key"));
  EXPECT_EQ(table[keyId], nullptr);
  EXPECT_TRUE(XPath::isInstalledFunction(KestroDOMString(u"key")));
  try {
    // The expression still parses, since the name is known; the failure comes when the empty slot
    // is called, and it must be an exception rather than a null call.
    m_fixture.value("key('a', 'b')", m_document);
    ADD_FAILURE() << "an empty slot was called";
  } catch (const KestroXPathException &e) {
    EXPECT_EQ(toNarrow(e.getMessage()), "The function number 'key' is not available.");
  }

  // Puts a placeholder back, which the error table's key row needs whatever order the tests run
  // in. Going through XPathProcessor also shows that it changes the same table as XPath does.
  XPathProcessor::installFunction(KestroDOMString(u"key"), FunctionNotImplemented(u"key"));
  EXPECT_THROW(m_fixture.value("key('a', 'b')", m_document), KestroXPathException);
  EXPECT_EQ(m_fixture.context().problems.back().message, "The function 'key' is not implemented.");

  // A name outside the core set has no slot: installing and looking it up throw, while
  // uninstalling and asking about it just answer false.
  EXPECT_THROW(XPath::installFunction(u"no-such", CountingFunction()), KestroXPathException);
  EXPECT_FALSE(XPath::uninstallFunction(u"no-such"));
  EXPECT_FALSE(XPath::isInstalledFunction(KestroDOMString(u"no-such")));
  EXPECT_THROW(table.get(KestroDOMString(u"no-such"), nullptr), KestroXPathException);
  // Lookup by name and lookup by index must lead to the same object.
  EXPECT_EQ(table.get(KestroDOMString(u"concat"), nullptr),
            table[XPathFunctionTable::getFunctionIndex(u"concat")]);
}

TEST(FunctionTable, CreateAndDestroy) {
  // A separate table, so emptying it leaves the shared one used by the other tests alone. Passing
  // true fills it on construction, as the first loop checks for each id from 0 to eTableSize - 1.
  XPathFunctionTable table(true);
  for (int id = 0; id < XPathFunctionTable::eTableSize; ++id) {
    EXPECT_NE(table[id], nullptr) << id;
  }
  // Every slot must be null afterwards, not merely freed, because the table's own destructor still
  // runs at the end of the test.
  table.DestroyTable();
  for (int id = 0; id < XPathFunctionTable::eTableSize; ++id) {
    EXPECT_EQ(table[id], nullptr) << id;
  }
}

} // namespace
} // namespace kestro
