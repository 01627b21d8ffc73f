// The library's own extension functions, their installer and the extension
// namespace records, through the stand-alone evaluator and a local environment.
#include "kestro/extensions/ExtensionNSHandler.hpp"
#include "kestro/extensions/FunctionDistinct.hpp"
#include "kestro/extensions/FunctionEvaluate.hpp"
#include "kestro/extensions/FunctionNodeSet.hpp"
#include "kestro/extensions/KestroDocumentFragmentXNodeSetBaseProxy.hpp"
#include "tests/extensions/ExtensionTestSupport.hpp"
#include "tests/extensions/FragmentTestValue.hpp"

namespace kestro::testing {
namespace {

constexpr const char *s_document = "<r xmlns:p='urn:p'>"
                                   "<a id='a1'>v</a><a id='a2'>w</a><a id='a3'>v</a>"
                                   "<b id='b1'>w</b><p:c id='c1'>c</p:c>"
                                   "</r>";

class KestroExtensionFunctionsTest : public GlobalExtensionTest {
protected:
  // Runs before each test, so every test works on a freshly parsed document.
  void SetUp() override { m_doc = parse(s_document); }
  KestroDocument *m_doc = nullptr;
};

// Results are compared as the ids of the selected nodes, separated by spaces, so both membership
// and order are checked. The expression /.. is the usual way to write an empty node-set, since the
// root node has no parent.
TEST_F(KestroExtensionFunctionsTest, SetFunctionsGiveDocumentOrderedSets) {
  struct Case {
    const char16_t *expression;
    const char *nodes;
  };
  const Case cases[] = {
      {u"k:difference(//a, //a[1])", "a2 a3"},
      {u"k:difference(//a[3] | //a[1], /..)", "a1 a3"},
      {u"k:difference(/.., //a)", ""},
      {u"k:difference(//*[@id], //a)", "b1 c1"},
      {u"k:intersection(//a, //b)", ""},
      {u"k:intersection(//*[@id], //a[position() > 1])", "a2 a3"},
      {u"k:intersection(//a, //a)", "a1 a2 a3"},
      {u"k:distinct(//a)", "a1 a2"},
      {u"k:distinct(//*[@id])", "a1 a2 c1"},
      {u"k:distinct(//b)", "b1"},
      {u"k:distinct(/..)", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(nodes(c.expression, m_doc), c.nodes) << narrowOf(c.expression);
  }
}

// Two sets are the same when each node of one is in the other, whatever order they are written in,
// and two empty sets are equal.
TEST_F(KestroExtensionFunctionsTest, HasSameNodesComparesWholeSets) {
  struct Case {
    const char16_t *expression;
    const char16_t *result;
  };
  // The fourth case has two nodes on each side with a1 in common, and the remaining b1 and a2 even
  // share the text "w". It is false only if nodes are compared by identity, and not by count or by
  // string value.
  const Case cases[] = {
      {u"k:hasSameNodes(/.., /..)", u"true"},
      {u"k:hasSameNodes(//a, //a[1])", u"false"},
      {u"k:hasSameNodes(//a, //a[3] | //a[2] | //a[1])", u"true"},
      {u"k:hasSameNodes(//a[1] | //b, //a[1] | //a[2])", u"false"},
      {u"k:hasSameNodes(//a[1], /..)", u"false"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

// The result keeps the type of the inner expression, which is why typed() is used: it gives the
// type name, a colon and the string value. A node-set's string value is that of its first node, so
// '//a' shows as "v" from a1, although count() finds all three nodes.
TEST_F(KestroExtensionFunctionsTest, EvaluateCompilesItsArgument) {
  struct Case {
    const char16_t *expression;
    const char16_t *typedResult;
  };
  // The argument is itself an expression, so concat('//', 'a') is computed first and its result
  // "//a" is then compiled. The inner expression can use the k and p prefixes, and its node-set
  // can be filtered further: distinct gives a1 a2, so [2] is a2.
  const Case cases[] = {
      {u"k:evaluate('1+1')", u"number:2"},
      {u"k:evaluate(concat('//', 'a'))", u"node-set:v"},
      {u"count(k:evaluate('//a'))", u"number:3"},
      {u"k:evaluate(\"'literal'\")", u"string:literal"},
      {u"k:evaluate('k:distinct(//a)')[2]/@id = 'a2'", u"boolean:true"},
      {u"k:evaluate('string(//p:c)')", u"string:c"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(typed(c.expression, m_doc), c.typedResult) << narrowOf(c.expression);
  }
}

// Syntax errors in the argument reach the caller as the parser's own messages. Calling rfind with
// position 0 can match only at the start of the text, so a result of 0 means that the message
// begins with the expected words.
TEST_F(KestroExtensionFunctionsTest, EvaluateFailsAsAnyExpressionDoes) {
  // The parser's message goes on with the tokens it did not read.
  EXPECT_EQ(error(u"k:evaluate('')", m_doc).rfind("The expression is empty.", 0), 0u);
  EXPECT_EQ(error(u"k:evaluate('1 +')", m_doc)
                .rfind("Expected a token but reached the end of the expression instead.", 0),
            0u);
  EXPECT_EQ(error(u"k:evaluate('q:x')", m_doc).rfind("The prefix 'q' is not declared.", 0), 0u);
}

// The string becomes a single text node inside a new fragment, and the node-set holds the
// fragment, not the text. That is why count() of the set is 1 and a further step, text() or
// node(), is needed to reach the text node.
TEST_F(KestroExtensionFunctionsTest, NodesetOfAStringIsOneFragment) {
  EXPECT_EQ(typed(u"count(k:nodeset('abc'))", m_doc), u"number:1");
  EXPECT_EQ(typed(u"string(k:nodeset('abc'))", m_doc), u"string:abc");
  EXPECT_EQ(typed(u"k:nodeset('abc')/text()", m_doc), u"node-set:abc");
  EXPECT_EQ(typed(u"count(k:node-set('abc')/node())", m_doc), u"number:1");
  // The fragment outlives the node-set made of it while a path still walks it.
  EXPECT_EQ(typed(u"k:nodeset('abc')[1]", m_doc), u"node-set:abc");
  EXPECT_EQ(typed(u"string(k:nodeset(concat('a', 'b'))/text())", m_doc), u"string:ab");
  // The character outside the basic plane takes two char16_t units, so the string is three units
  // long. It must come back whole, with neither half of the pair lost.
  const XObjectPtr result = value(u"k:node-set('\U0001F600x')", m_doc);
  // The type and the length are asserted, not just expected, because the lines after them call
  // nodeset() and item(0), which need a node-set with at least one node.
  ASSERT_EQ(result->getType(), XObject::eTypeNodeSet);
  ASSERT_EQ(result->nodeset().getLength(), 1u);
  EXPECT_EQ(result->nodeset().item(0)->getNodeType(), KestroNode::DOCUMENT_FRAGMENT_NODE);
  EXPECT_EQ(u16(result->str()), u"\U0001F600x");
}

// The name in a count message belongs to the function object and not to the name used in the call:
// hasSameNodes reports itself as 'has-same-nodes', and node-set as 'nodeset'. With the right count
// but a wrong type, the failed conversion is reported instead, and an unknown name is reported
// with its namespace URI in front.
TEST_F(KestroExtensionFunctionsTest, WrongArgumentCountsNameTheFunction) {
  struct Case {
    const char16_t *expression;
    const char *message;
  };
  const Case cases[] = {
      {u"k:difference(//a)", "The function 'difference' accepts two arguments."},
      {u"k:intersection(//a, //a, //a)", "The function 'intersection' accepts two arguments."},
      {u"k:hasSameNodes(//a)", "The function 'has-same-nodes' accepts two arguments."},
      {u"k:distinct()", "The function 'distinct' accepts one argument."},
      {u"k:evaluate('1', '2')", "The function 'evaluate' accepts one argument."},
      {u"k:nodeset()", "The function 'nodeset' accepts one argument."},
      {u"k:node-set(1, 2)", "The function 'nodeset' accepts one argument."},
      {u"k:difference('a', //a)", "Cannot convert 'string' to 'node-set'."},
      {u"k:distinct(1)", "Cannot convert 'number' to 'node-set'."},
      {u"k:nosuch(1)", "The function number 'http://kestro.dev/kestro:nosuch' is not available."},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(error(c.expression, m_doc), c.message) << narrowOf(c.expression);
  }
}

TEST_F(KestroExtensionFunctionsTest, GlobalTableAnswersFunctionAvailable) {
  // Nothing is installed on this environment, so each name found must come from the global table.
  XPathEnvSupportDefault env;
  const KestroDOMString space(KestroExtensionNamespaces::s_kestroNamespace);
  for (const char16_t *name : {u"difference", u"distinct", u"evaluate", u"hasSameNodes",
                               u"intersection", u"nodeset", u"node-set"}) {
    EXPECT_TRUE(env.functionAvailable(space, KestroDOMString(name))) << narrowOf(name);
  }
  // This spelling occurs only in the error message; the callable name is hasSameNodes.
  EXPECT_FALSE(env.functionAvailable(space, KestroDOMString(u"has-same-nodes")));
  EXPECT_FALSE(env.functionAvailable(KestroDOMString(u"urn:other"), KestroDOMString(u"distinct")));
}

// Uses no fixture, so it initializes and terminates the evaluator itself.
TEST(KestroExtensionsInstallerTest, LocalInstallationIsSeenByItsEnvironmentOnly) {
  XPathEvaluator::initialize(KestroMemMgrs::getDefault());
  ValueTestDocuments documents;
  KestroDocument *doc = documents.parse(s_document);
  {
    // Both harnesses live in an inner block, so they are destroyed before terminate() is called.
    // The second one is the control: it gets no installation and must go on failing.
    LocalHarness withFunctions;
    LocalHarness without;
    KestroExtensionsInstaller::installLocal(withFunctions.env());
    EXPECT_EQ(withFunctions.str(u"count(k:distinct(//a))", doc), u"2");
    EXPECT_EQ(without.error(u"k:distinct(//a)", doc),
              "The function number 'http://kestro.dev/kestro:distinct' is not available.");

    const KestroDOMString space(KestroExtensionNamespaces::s_kestroNamespace);
    EXPECT_TRUE(withFunctions.env().functionAvailable(space, KestroDOMString(u"node-set")));
    KestroExtensionsInstaller::uninstallLocal(withFunctions.env());
    EXPECT_FALSE(withFunctions.env().functionAvailable(space, KestroDOMString(u"node-set")));
    // Only the fact that the call now fails is checked here, not the wording of the message.
    EXPECT_NE(withFunctions.error(u"k:distinct(//a)", doc), "no error");
    // Uninstalling what is not there is ignored.
    KestroExtensionsInstaller::uninstallLocal(withFunctions.env());
  }
  XPathEvaluator::terminate();
}

// The environment is made before the installation and still sees it, so the global table is
// consulted at each query and not copied at construction. The first check also needs every earlier
// test to have left that table without these functions.
TEST(KestroExtensionsInstallerTest, GlobalInstallationReachesEveryEnvironmentUntilRemoved) {
  XPathEvaluator::initialize(KestroMemMgrs::getDefault());
  const KestroDOMString space(KestroExtensionNamespaces::s_kestroNamespace);
  XPathEnvSupportDefault env;
  EXPECT_FALSE(env.functionAvailable(space, KestroDOMString(u"evaluate")));
  KestroExtensionsInstaller::installGlobal();
  KestroExtensionsInstaller::installGlobal(); // a second time replaces, no duplicates
  EXPECT_TRUE(env.functionAvailable(space, KestroDOMString(u"evaluate")));
  // One removal is enough after two installations, so installations are not counted.
  KestroExtensionsInstaller::uninstallGlobal();
  EXPECT_FALSE(env.functionAvailable(space, KestroDOMString(u"evaluate")));
  XPathEvaluator::terminate();
}

// The evaluator is set up once for the whole suite, while each test gets its own document and its
// own harness with a local installation. Warnings gathered by the harness's environment therefore
// start empty in every test.
class NodesetWarningTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { XPathEvaluator::initialize(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() { XPathEvaluator::terminate(); }
  void SetUp() override {
    m_doc = m_documents.parse(s_document);
    KestroExtensionsInstaller::installLocal(m_harness.env());
  }
  ValueTestDocuments m_documents;
  KestroDocument *m_doc = nullptr;
  // Declared after m_documents, so it is destroyed first, while the documents its values may point
  // into still exist.
  LocalHarness m_harness;
};

// An argument that is neither a string nor a fragment comes back with its type and value
// unchanged, plus one warning. This holds even for a node-set, which needs no conversion, and the
// warning says 'nodeset' when the call was node-set.
TEST_F(NodesetWarningTest, OtherTypesWarnAndPassThrough) {
  struct Case {
    const char16_t *expression;
    XObject::eObjectType type;
    const char16_t *string;
  };
  const Case cases[] = {
      {u"k:nodeset(1)", XObject::eTypeNumber, u"1"},
      {u"k:nodeset(true())", XObject::eTypeBoolean, u"true"},
      {u"k:node-set(//b)", XObject::eTypeNodeSet, u"w"},
  };
  for (const Case &c : cases) {
    // The environment is shared by all the cases, so without this the count below would grow from
    // one case to the next.
    m_harness.env().warnings.clear();
    const XObjectPtr result = m_harness.value(c.expression, m_doc);
    EXPECT_EQ(result->getType(), c.type) << narrowOf(c.expression);
    EXPECT_EQ(u16(result->str()), c.string);
    // Asserted because the next line reads element 0.
    ASSERT_EQ(m_harness.env().warnings.size(), 1u) << narrowOf(c.expression);
    EXPECT_EQ(m_harness.env().warnings[0], "Invalid argument type in the function 'nodeset'.");
  }
}

TEST_F(NodesetWarningTest, StringsAreLeftAloneWhenNotConverted) {
  // With false, a string is treated like the other types: it passes through as a string and causes
  // a warning. Installing under the same name takes the place of the converting function that
  // SetUp installed.
  const FunctionNodeSet keepStrings(false);
  m_harness.env().installExternalFunctionLocal(
      KestroDOMString(KestroExtensionNamespaces::s_kestroNamespace), KestroDOMString(u"nodeset"),
      keepStrings);
  const XObjectPtr result = m_harness.value(u"k:nodeset('abc')", m_doc);
  EXPECT_EQ(result->getType(), XObject::eTypeString);
  EXPECT_EQ(m_harness.env().warnings.size(), 1u);
}

TEST_F(NodesetWarningTest, FragmentOfAVariableBecomesOneNode) {
  // A string bound to a variable stands in for a fragment: both have rtree().
  m_harness.context().variables[u"rtf"] = m_harness.factory().createString(u"text", 4);
  EXPECT_EQ(m_harness.str(u"count(k:nodeset($rtf))", m_doc), u"1");
  EXPECT_EQ(m_harness.str(u"k:nodeset($rtf)", m_doc), u"text");
  // A converted argument causes no warning, unlike one that is passed through.
  EXPECT_TRUE(m_harness.env().warnings.empty());
}

TEST_F(NodesetWarningTest, NodesetOfAFragmentSelectsItsTopLevelElements) {
  // Declared before the harness that binds it, so that it outlives the binding.
  FragmentTestValue fragment({{u"x", u"1"}, {u"y", u"2"}, {u"x", u"3"}});
  // A harness of its own, because the fixture's m_harness outlives this function and with it the
  // fragment.
  LocalHarness harness;
  KestroExtensionsInstaller::installLocal(harness.env());
  // The exsl: names used below come from this second installer.
  KestroEXSLTCommonFunctionsInstaller::installLocal(harness.env());
  harness.context().variables[u"rtf"] = XObjectPtr(&fragment);
  struct Case {
    const char16_t *expression;
    const char16_t *result;
  };
  const Case cases[] = {
      {u"count(k:nodeset($rtf))", u"1"},
      {u"count(k:nodeset($rtf)/*)", u"3"},
      {u"name(k:nodeset($rtf)/*[2])", u"y"},
      {u"k:nodeset($rtf)/x[2]", u"3"},
      {u"sum(k:node-set($rtf)/*)", u"6"},
      {u"count(exsl:node-set($rtf)/x)", u"2"},
      {u"exsl:object-type($rtf)", u"RTF"},
      {u"exsl:object-type(exsl:node-set($rtf))", u"node-set"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(harness.str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
  EXPECT_TRUE(harness.env().warnings.empty());
}

// The function is called directly, so that a context without a prefix resolver can be tested. The
// last argument of createString is the length in characters and must match the literal.
TEST_F(NodesetWarningTest, EvaluateWithoutAResolverUsesTheContextNodesScope) {
  KestroNode *const c = testing::findElement(m_doc, u"p:c");
  ASSERT_NE(c, nullptr);
  XPathExecutionContextDefault &context = m_harness.context();
  const FunctionEvaluate evaluate;
  Function::XObjectArgVectorType args;
  args.push_back(m_harness.factory().createString(u"local-name(self::p:c)", 21));
  // No resolver on the context: the prefixes in scope at the context node serve.
  EXPECT_EQ(u16(evaluate.execute(context, c, args, nullptr)->str()), u"c");
  EXPECT_TRUE(m_harness.env().warnings.empty());
  args[0] = m_harness.factory().createString(u"count(//a)", 10);
  // The same call with the document node as context gives a warning, where the element p:c gave
  // none. The expression is still evaluated, since it uses no prefix, and finds the three a
  // elements.
  EXPECT_EQ(u16(evaluate.execute(context, m_doc, args, nullptr)->str()), u"3");
  ASSERT_EQ(m_harness.env().warnings.size(), 1u);
  EXPECT_EQ(m_harness.env().warnings[0],
            "No PrefixResolver is available in the function 'evaluate()'.");
}

// The variable holds the very expression that evaluates it, so each level compiles the same text
// again and only the depth limit ends it. The second evaluation succeeds on the same harness,
// which shows that the depth is counted back down after the error: (1+2) + 4 = 7.
TEST_F(NodesetWarningTest, SelfReferringEvaluateStopsWithAnError) {
  m_harness.context().variables[u"loop"] =
      m_harness.factory().createString(u"k:evaluate($loop)", 17);
  EXPECT_EQ(m_harness.error(u"k:evaluate($loop)", m_doc),
            "The function 'evaluate()' is nested too deeply: more than 256 levels.");
  // The limit is on nesting, not on the number of calls.
  EXPECT_EQ(m_harness.str(u"k:evaluate('k:evaluate(\"1+2\")') + k:evaluate('4')", m_doc), u"7");
}

TEST(ExtensionNSHandlerTest, RecordsNamesAndWhetherAnythingWasDescribed) {
  ExtensionNSHandler bare(KestroDOMString(u"urn:x"), KestroMemMgrs::getDefault());
  EXPECT_FALSE(bare.isDescribed());
  EXPECT_FALSE(bare.isFunctionAvailable(KestroDOMString(u"f")));
  // An empty list describes nothing, so the handler still counts as not described.
  bare.setElements(KestroDOMString());
  EXPECT_FALSE(bare.isDescribed());
  // Names are split at spaces, tabs and line ends, with leading, trailing and repeated separators
  // skipped, and a name given twice does no harm. Lookups are exact and not trimmed, so "e1 " is
  // not found.
  bare.setElements(KestroDOMString(u" e1\te2\n\re1 "));
  EXPECT_TRUE(bare.isDescribed());
  EXPECT_TRUE(bare.isElementAvailable(KestroDOMString(u"e1")));
  EXPECT_TRUE(bare.isElementAvailable(KestroDOMString(u"e2")));
  EXPECT_FALSE(bare.isElementAvailable(KestroDOMString(u"e1 ")));
  bare.setFunctions(KestroDOMString(u"f g"));
  EXPECT_TRUE(bare.isFunctionAvailable(KestroDOMString(u"g")));
  const ExtensionFunctionHandler::ArgumentVectorType noArguments(KestroMemMgrs::getDefault());
  // The handler only records names: calling a function it lists still gives a null result.
  EXPECT_TRUE(bare.callFunction(KestroDOMString(u"g"), noArguments).null());

  // An object from create() is given back through destroy(). The assignment in between replaces
  // the whole record, including the namespace, so urn:y becomes urn:x.
  ExtensionNSHandler *made =
      ExtensionNSHandler::create(KestroDOMString(u"urn:y"), KestroMemMgrs::getDefault());
  *made = bare;
  EXPECT_EQ(u16(made->getNamespaceURI()), u"urn:x");
  EXPECT_TRUE(made->isElementAvailable(KestroDOMString(u"e2")));
  EXPECT_TRUE(made->isDescribed());
  ExtensionNSHandler::destroy(made);

  ExtensionNSHandler full(KestroMemMgrs::getDefault(), KestroDOMString(u"urn:z"),
                          KestroDOMString(u"el"), KestroDOMString(u"fn"), KestroDOMString(u"1"),
                          KestroDOMString(u"2"), KestroDOMString(u"3"));
  EXPECT_TRUE(full.isDescribed());
  EXPECT_TRUE(full.isFunctionAvailable(KestroDOMString(u"fn")));
  // Script texts are numbered from 1. Joining the three checks each text and its position in one
  // comparison.
  EXPECT_EQ(u16(full.getScriptText(1)) + u16(full.getScriptText(2)) + u16(full.getScriptText(3)),
            u"123");
}

// Namespaces are matched as whole strings: a trailing slash or a bare common prefix is not enough.
// Each EXSLT namespace also counts as built in.
TEST(KestroExtensionNamespacesTest, KnowsTheLibrarysOwnAndTheEXSLTNamespaces) {
  EXPECT_TRUE(
      KestroExtensionNamespaces::isKestroNamespace(KestroDOMString(u"http://kestro.dev/kestro")));
  EXPECT_FALSE(
      KestroExtensionNamespaces::isKestroNamespace(KestroDOMString(u"http://kestro.dev/kestro/")));
  for (const char16_t *uri :
       {u"http://exslt.org/common", u"http://exslt.org/math", u"http://exslt.org/sets",
        u"http://exslt.org/strings", u"http://exslt.org/dynamic",
        u"http://exslt.org/dates-and-times", u"http://exslt.org/functions"}) {
    EXPECT_TRUE(KestroExtensionNamespaces::isEXSLTNamespace(KestroDOMString(uri)));
    EXPECT_TRUE(KestroExtensionNamespaces::isBuiltInNamespace(KestroDOMString(uri)));
  }
  EXPECT_FALSE(KestroExtensionNamespaces::isEXSLTNamespace(KestroDOMString(u"http://exslt.org/")));
  EXPECT_FALSE(KestroExtensionNamespaces::isBuiltInNamespace(KestroDOMString(u"")));
  // The length leaves out the terminating null: 17 characters up to the last slash and 15 for
  // dates-and-times.
  EXPECT_EQ(KestroExtensionNamespaces::s_exsltDateTimeNamespaceLength, 32u);
}

} // namespace
} // namespace kestro::testing
