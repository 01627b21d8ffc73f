// func:function and func:result: functions written in the stylesheet.
#include "EngineExtensionsSupport.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Defines functions in a stylesheet, calls them from XPath in the root template and compares the
// text output or the failure. run() joins the output declaration, the top-level definitions and
// the template body; output() and failure() call it and check that the transform went as expected,
// which leaves the tests just the text to compare. Tests that need a depth limit, a compiled
// stylesheet, two sources or files on disk use a runner or session directly. Messages about a
// function mostly give its name as {urn:my}name.
const std::string kText = "<xsl:output method='text'/>";
// Tests rely on there being two a elements: one loops over them to reach a second result, others
// count them.
const std::string kSource = "<r><a>x</a><a>y</a><b>z</b></r>";

// Exactly one branch runs in each call, so each call sets one result. Without an argument n is the
// empty string, which is NaN as a number; NaN <= 1 is false and NaN - 1 is NaN again, so the first
// branch is never reached. The recursion limit test uses this.
const std::string kFactorial =
    "<func:function name='my:fact'><xsl:param name='n'/><xsl:choose>"
    "<xsl:when test='$n &lt;= 1'><func:result select='1'/></xsl:when>"
    "<xsl:otherwise><func:result select='$n * my:fact($n - 1)'/></xsl:otherwise>"
    "</xsl:choose></func:function>";

// The installed extensions are shared by the suite; the runner belongs to the fixture, so each
// test gets a new one.
class EXSLTFunctionElementsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_installed = new InstalledExtensions(); }
  static void TearDownTestSuite() {
    delete s_installed;
    s_installed = nullptr;
  }
  RunnerResult run(const std::string &topLevel, const std::string &templateBody,
                   const std::string &source = kSource) {
    return m_runner.run(extensionSheet(kText + topLevel + "<xsl:template match='/'>" +
                                       templateBody + "</xsl:template>"),
                        source);
  }
  // A failed run is reported but doesn't end the test, and the output it left is still returned
  // and compared.
  std::string output(const std::string &topLevel, const std::string &templateBody) {
    const RunnerResult result = run(topLevel, templateBody);
    EXPECT_TRUE(result.ok) << result.failure;
    return result.output;
  }
  /// The failure of a run that must fail.
  std::string failure(const std::string &topLevel, const std::string &templateBody) {
    const RunnerResult result = run(topLevel, templateBody);
    EXPECT_FALSE(result.ok) << result.output;
    return result.failure;
  }

  static InstalledExtensions *s_installed;
  StylesheetRunner m_runner;
};

InstalledExtensions *EXSLTFunctionElementsTest::s_installed = nullptr;

TEST_F(EXSLTFunctionElementsTest, RecursiveFactorial) {
  // The last expression adds two separate calls, 1 and 6, to give 7.
  EXPECT_EQ(output(kFactorial, "<xsl:value-of select='my:fact(5)'/>,"
                               "<xsl:value-of select='my:fact(10)'/>,"
                               "<xsl:value-of select='my:fact(1) + my:fact(3)'/>"),
            "120,3628800,7");
}

TEST_F(EXSLTFunctionElementsTest, ParametersTakeArgumentsInOrderAndDefaultsOtherwise) {
  const std::string function =
      "<func:function name='my:join'><xsl:param name='a'/><xsl:param name='b' select=\"'B'\"/>"
      "<xsl:param name='c' select=\"'C'\"/><func:result select='concat($a, $b, $c)'/>"
      "</func:function>";
  // Missing arguments fall back to the parameter's select. The first parameter has none and
  // becomes the empty string, so the call without arguments gives BC.
  EXPECT_EQ(output(function, "<xsl:value-of select=\"my:join('1', '2', '3')\"/>|"
                             "<xsl:value-of select=\"my:join('1', '2')\"/>|"
                             "<xsl:value-of select=\"my:join('1')\"/>|"
                             "<xsl:value-of select='my:join()'/>"),
            "123|12C|1BC|BC");
  // Too few arguments are filled up, but one too many is an error that names both counts.
  const std::string text = failure(function, "<xsl:value-of select=\"my:join(1, 2, 3, 4)\"/>");
  EXPECT_NE(text.find("has 3 parameter(s) but is called with 4 argument(s)"), std::string::npos)
      << text;
}

TEST_F(EXSLTFunctionElementsTest, TheBodySeesTheCallersNodeAndOnlyItsOwnVariables) {
  const std::string functions =
      "<xsl:variable name='g' select=\"'G'\"/>"
      "<func:function name='my:here'><func:result select='concat(name(.), ., $g)'/>"
      "</func:function>";
  // For the first a the parts are its name a, its text x and the global G, joined to axG. The
  // context node comes from the call, and global variables can be seen inside the function.
  EXPECT_EQ(output(functions, "<xsl:for-each select='//a'><xsl:value-of select='my:here()'/>,"
                              "</xsl:for-each>"),
            "axG,ayG,");
  // The caller's locals are not visible inside.
  const RunnerResult result =
      run("<func:function name='my:peek'><func:result select='$local'/></func:function>",
          "<xsl:variable name='local' select='1'/><xsl:value-of select='my:peek()'/>");
  // An undefined variable is a warning, not an error: the transform still succeeds, so the test
  // has to look at the warnings.
  ASSERT_TRUE(result.ok) << result.failure;
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_EQ(result.warnings()[0], "The variable 'local' is not defined.");
}

TEST_F(EXSLTFunctionElementsTest, ResultValuesKeepTheirTypes) {
  const std::string functions =
      "<func:function name='my:rtf'><func:result><p>one</p><p>two</p></func:result>"
      "</func:function>"
      "<func:function name='my:nodes'><func:result select='//a'/></func:function>"
      "<func:function name='my:none'><xsl:variable name='x' select='1'/></func:function>"
      "<func:function name='my:yes'><func:result select='true()'/></func:function>";
  // A result with content instead of a select is a result tree fragment, which needs exsl:node-set
  // before its p children can be counted. A function that never runs func:result returns an empty
  // string, hence the type string and the length 0.
  EXPECT_EQ(output(functions,
                   "<xsl:value-of select=\"concat(exsl:object-type(my:rtf()), ',', "
                   "exsl:object-type(my:nodes()), ',', exsl:object-type(my:none()), ',', "
                   "exsl:object-type(my:yes()), ',', count(my:nodes()), ',', "
                   "count(exsl:node-set(my:rtf())/p), ',', string-length(my:none()))\"/>"),
            "RTF,node-set,string,boolean,2,2,0");
}

TEST_F(EXSLTFunctionElementsTest, NodesOfAFragmentMadeInsideTheCallOutliveIt) {
  // The fragment belongs to a variable of the call, which is gone once it returns.
  const std::string function =
      "<func:function name='my:items'><xsl:param name='n'/>"
      "<xsl:variable name='t'><item>1</item><item><xsl:value-of select='$n'/></item>"
      "</xsl:variable><func:result select='exsl:node-set($t)/item'/></func:function>";
  // The loop writes 1 and then the argument 7. The other two calls use the nodes through count()
  // and a predicate, each with a fragment of its own.
  EXPECT_EQ(output(function, "<xsl:for-each select='my:items(7)'><xsl:value-of select='.'/>"
                             "</xsl:for-each>|<xsl:value-of select='count(my:items(8))'/>|"
                             "<xsl:value-of select='my:items(9)[2]'/>"),
            "17|2|9");
}

TEST_F(EXSLTFunctionElementsTest, ASecondResultInOneCallFails) {
  // The function holds one func:result, so reading the stylesheet can't reveal the fault. The loop
  // runs it for the first a and again for the second, and the second run is the error.
  const std::string text = failure(
      "<func:function name='my:each'><xsl:for-each select='//a'><func:result select='.'/>"
      "</xsl:for-each></func:function>",
      "<xsl:value-of select='my:each()'/>");
  EXPECT_NE(text.find("A second func:result runs in one call of the function '{urn:my}each'"),
            std::string::npos)
      << text;
}

// The select of a result may itself call the function, so inner results are set while the outer
// one is still being worked out. With 3 as the argument the two calls give 6 + 6.
TEST_F(EXSLTFunctionElementsTest, ResultsInOtherCallsDoNotCount) {
  // Each call, nested or not, has its own result.
  EXPECT_EQ(output(kFactorial +
                       "<func:function name='my:twice'><xsl:param name='x'/>"
                       "<xsl:variable name='once' select='my:fact($x)'/>"
                       "<func:result select='$once + my:fact($x)'/></func:function>",
                   "<xsl:value-of select='my:twice(3)'/>"),
            "12");
}

TEST_F(EXSLTFunctionElementsTest, MisplacedResultsAreRefusedWhenRead) {
  struct Case {
    const char *name;
    std::string topLevel;
    std::string body;
    const char *expected;
  };
  // These are faults of position, which can be told from the stylesheet alone, unlike a second
  // result reached through a loop.
  const Case cases[] = {
      {"in a template", "", "<func:result select='1'/>", "it must stand inside func:function"},
      {"followed by an instruction",
       "<func:function name='my:f'><func:result select='1'/><xsl:variable name='v' "
       "select='2'/></func:function>",
       "", "only xsl:fallback may follow it"},
      {"two in a row",
       "<func:function name='my:f'><func:result select='1'/><func:result select='2'/>"
       "</func:function>",
       "", "only xsl:fallback may follow it"},
      {"in a variable",
       "<func:function name='my:f'><xsl:variable name='v'><func:result select='1'/>"
       "</xsl:variable></func:function>",
       "", "inside a variable or parameter binding"},
  };
  for (const Case &c : cases) {
    const RunnerResult result = run(c.topLevel, c.body);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.failure.find(c.expected), std::string::npos) << c.name << ": " << result.failure;
    // Nothing may have been written, since the stylesheet is refused before a template can run.
    EXPECT_EQ(result.output, "") << c.name;
  }
  // xsl:fallback after it is fine (and does not run).
  EXPECT_EQ(output("<func:function name='my:f'><func:result select='1'/><xsl:fallback>no"
                   "</xsl:fallback></func:function>",
                   "<xsl:value-of select='my:f()'/>"),
            "1");
}

TEST_F(EXSLTFunctionElementsTest, BadDefinitionsAreRefusedWhenRead) {
  struct Case {
    const char *name;
    std::string topLevel;
    const char *expected;
  };
  // A function's name must have a declared prefix. Defining it twice is refused only at equal
  // import precedence; the import test below has two definitions at different levels, and those
  // are accepted.
  const Case cases[] = {
      {"no name", "<func:function><func:result select='1'/></func:function>",
       "'func:function' requires a 'name' attribute."},
      {"no prefix", "<func:function name='f'><func:result select='1'/></func:function>",
       "has no prefix"},
      {"undeclared prefix", "<func:function name='zz:f'><func:result select='1'/></func:function>",
       "The prefix 'zz' is not declared."},
      {"twice", "<func:function name='my:f'/><func:function name='my:f'/>",
       "The function '{urn:my}f' is defined twice with the same import precedence."},
  };
  for (const Case &c : cases) {
    const RunnerResult result = run(c.topLevel, "x");
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_NE(result.failure.find(c.expected), std::string::npos) << c.name << ": " << result.failure;
  }
}

TEST_F(EXSLTFunctionElementsTest, WritingToTheResultInsideAFunctionFails) {
  const std::string text =
      failure("<func:function name='my:out'><out/><func:result select='2'/></func:function>",
              "<xsl:value-of select='my:out()'/>");
  EXPECT_NE(text.find("The function '{urn:my}out' writes to the result tree"), std::string::npos)
      << text;
  // Without the declaration func:result is a literal result element, so it is output.
  const RunnerResult undeclared = m_runner.run(
      extensionSheet(kText + "<func:function name='my:f'><func:result select='1'/>"
                             "</func:function><xsl:template match='/'><xsl:value-of "
                             "select='my:f()'/></xsl:template>",
                     "exsl"),
      kSource);
  EXPECT_FALSE(undeclared.ok);
  EXPECT_NE(undeclared.failure.find("writes to the result tree"), std::string::npos)
      << undeclared.failure;
}

// Here the message joins namespace and name with a colon, without the braces that other messages
// about functions use.
TEST_F(EXSLTFunctionElementsTest, UnknownStylesheetFunctionFails) {
  const std::string text = failure(kFactorial, "<xsl:value-of select='my:fac(3)'/>");
  EXPECT_NE(text.find("urn:my:fac"), std::string::npos) << text;
}

TEST_F(EXSLTFunctionElementsTest, EndlessRecursionStopsAtTheDepthLimit) {
  StylesheetRunner limited;
  // Function calls count towards the same depth as templates. A low limit ends the recursion
  // early, and the failure is reported at depth 201, the first one past it.
  limited.setMaxTemplateDepth(200);
  // Called without its argument, $n is the empty string and the recursion never ends.
  const RunnerResult result = limited.run(
      extensionSheet(kText + kFactorial +
                     "<xsl:template match='/'><xsl:value-of select='my:fact()'/></xsl:template>"),
      kSource);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("Infinite recursion"), std::string::npos) << result.failure;
  EXPECT_NE(result.failure.find("depth 201"), std::string::npos) << result.failure;
  // Below the limit the same function completes.
  EXPECT_EQ(limited.run(extensionSheet(kText + kFactorial +
                                       "<xsl:template match='/'><xsl:value-of "
                                       "select='my:fact(150) &gt; 0'/></xsl:template>"),
                        kSource)
                .output,
            "true");
}

TEST_F(EXSLTFunctionElementsTest, DefinedFunctionsAreAvailable) {
  ExtensionSession session;
  StylesheetRoot *root = session.compile(extensionSheet(kText + kFactorial));
  ASSERT_NE(root, nullptr) << session.result().failure;
  // The context finds stylesheet functions through the root, so it has to be set before asking.
  // The names are given as namespace URI and local name, with no prefix to resolve.
  session.executionContext().setStylesheetRoot(root);
  EXPECT_TRUE(session.executionContext().functionAvailable(
      KestroQNameByValue(KestroDOMString(u"urn:my"), KestroDOMString(u"fact"),
                         KestroMemMgrs::getDefault())));
  EXPECT_FALSE(session.executionContext().functionAvailable(
      KestroQNameByValue(KestroDOMString(u"urn:my"), KestroDOMString(u"fac"),
                         KestroMemMgrs::getDefault())));
  // Takes the root out of the context again before the session ends.
  session.executionContext().setStylesheetRoot(nullptr);
}

TEST_F(EXSLTFunctionElementsTest, OneCompiledStylesheetServesTwoTransforms) {
  // Counts of 3 and 4 give 6 and 24. A value kept from the first transform would show up in the
  // second.
  const std::vector<RunnerResult> results = m_runner.runTwice(
      extensionSheet(kText + kFactorial +
                     "<xsl:template match='/'><xsl:value-of select='my:fact(count(//a))'/>"
                     "</xsl:template>"),
      "<r><a/><a/><a/></r>", "<r><a/><a/><a/><a/></r>");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].output, "6") << results[0].failure;
  EXPECT_EQ(results[1].output, "24") << results[1].failure;
}

TEST_F(EXSLTFunctionElementsTest, TheHigherImportPrecedenceWins) {
  TemporaryDirectory directory;
  {
    // The block closes both streams, so the files are complete on disk when the runner reads them.
    std::ofstream low(directory.file("low.xsl"));
    low << extensionSheet("<func:function name='my:which'><func:result select=\"'low'\"/>"
                          "</func:function><func:function name='my:only'><func:result "
                          "select=\"'imported'\"/></func:function>");
    std::ofstream main(directory.file("main.xsl"));
    // The import has to come before every other top-level element, so the output declaration
    // follows it here. The importing stylesheet has the higher precedence.
    main << extensionSheet("<xsl:import href='low.xsl'/>" + kText +
                           "<func:function name='my:which'><func:result "
                                   "select=\"'high'\"/></func:function>"
                                   "<xsl:template match='/'><xsl:value-of "
                                   "select=\"concat(my:which(), ',', my:only())\"/>"
                                   "</xsl:template>");
  }
  const RunnerResult result = m_runner.runFile(directory.file("main.xsl"), kSource);
  ASSERT_TRUE(result.ok) << result.failure;
  // The importing definition hides the imported one of the same name, while a function defined
  // only in the imported file can still be called.
  EXPECT_EQ(result.output, "high,imported");
}

} // namespace
} // namespace kestro::testing
