// Extension functions called from stylesheets during a transform.
#include "EngineExtensionsSupport.hpp"

#include "kestro/extensions/KestroExtensionNamespaces.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Runs small stylesheets that call extension functions and elements, and compares the text they
// produce. Test bodies pass through run(), which puts this output declaration in front and wraps
// them with extensionSheet(), and output() also expects success. The extensions are installed once
// for the suite and shared by its tests, while the runner is new for each test. Two tests use an
// ExtensionSession instead, to put availability questions straight to the execution context. With
// the text method no markup is added or escaped, so expected values are plain strings.
const std::string kText = "<xsl:output method='text'/>";
// Expected values depend on this shape: four elements in all, two of them a with n of 1 and 2, and
// three different leaf texts.
const std::string kSource = "<r><a n='1'>x</a><a n='2'>y</a><b>z</b></r>";

class EngineExtensionsTest : public ::testing::Test {
protected:
  // The installation is process-wide, so it is done once per suite and not per test. The plain
  // pointer lets TearDownTestSuite choose when it is undone, instead of leaving that to static
  // destruction at exit.
  static void SetUpTestSuite() { s_installed = new InstalledExtensions(); }
  static void TearDownTestSuite() {
    delete s_installed;
    s_installed = nullptr;
  }
  // The output declaration goes before the body because it is a top-level element; the body must
  // therefore consist of top-level elements too.
  RunnerResult run(const std::string &body, const std::string &source = kSource) {
    return m_runner.run(extensionSheet(kText + body), source);
  }
  // A failed transform is recorded with its message, but the test goes on and compares whatever
  // output there is. Tests that want a failure call run() instead.
  std::string output(const std::string &body, const std::string &source = kSource) {
    const RunnerResult result = run(body, source);
    EXPECT_TRUE(result.ok) << result.failure;
    return result.output;
  }

  static InstalledExtensions *s_installed;
  StylesheetRunner m_runner;
};

InstalledExtensions *EngineExtensionsTest::s_installed = nullptr;

// Three children under the fragment's root: two p elements and the text tail. The string value of
// the whole is onetwotail.
const std::string kFragment = "<xsl:variable name='rtf'><p>one</p><p>two</p>tail</xsl:variable>";

TEST_F(EngineExtensionsTest, NodeSetOfAFragmentSelectsItsNodes) {
  struct Case {
    const char *call;
    const char *expected;
  };
  // The first four rows tell the root from its children: the set itself holds one node, the root,
  // with two p children and three children when the text is counted. Both spellings in the k
  // namespace must give the same, and a plain string is accepted as well and keeps its text.
  const Case cases[] = {
      {"count(exsl:node-set($rtf))", "1"},
      {"count(exsl:node-set($rtf)/p)", "2"},
      {"exsl:node-set($rtf)/p[2]", "two"},
      {"count(exsl:node-set($rtf)/node())", "3"},
      {"string(exsl:node-set($rtf))", "onetwotail"},
      {"count(k:nodeset($rtf)/p)", "2"},
      {"count(k:node-set($rtf)/p)", "2"},
      {"exsl:node-set('abc')", "abc"},
  };
  // Each row is a transform of its own. The select attribute is in double quotes because a call
  // may contain single ones.
  for (const Case &c : cases) {
    EXPECT_EQ(output("<xsl:template match='/'>" + kFragment + "<xsl:value-of select=\"" +
                     c.call + "\"/></xsl:template>"),
              c.expected)
        << c.call;
  }
}

// The first transform joins position and text, so the second p gives 2two and a wrong order or a
// wrong context size shows at once. In the second, the escaped angle brackets come out as plain
// ones because the output method is text.
TEST_F(EngineExtensionsTest, ForEachOverANodeSetOfAFragmentVisitsEveryNode) {
  EXPECT_EQ(output("<xsl:template match='/'>" + kFragment +
                   "<xsl:for-each select='exsl:node-set($rtf)/p'>[<xsl:value-of "
                   "select='concat(position(), .)'/>]</xsl:for-each></xsl:template>"),
            "[1one][2two]");
  // The fragment's nodes can be copied and matched by templates like source nodes.
  EXPECT_EQ(output("<xsl:template match='/'>" + kFragment +
                   "<xsl:apply-templates select='exsl:node-set($rtf)/p'/></xsl:template>"
                   "<xsl:template match='p'>&lt;<xsl:value-of select='.'/>&gt;</xsl:template>"),
            "<one><two>");
}

// The same variable is asked about first and last: as bound it is a fragment, and after
// exsl:node-set it is a node-set. The variable sel is bound by a select attribute and so holds a
// node-set from the start.
TEST_F(EngineExtensionsTest, ObjectTypeNamesEveryKindOfValue) {
  EXPECT_EQ(output("<xsl:template match='/'>" + kFragment +
                   "<xsl:variable name='sel' select='//a'/>"
                   "<xsl:value-of select=\"concat(exsl:object-type($rtf), ',', "
                   "exsl:object-type($sel), ',', exsl:object-type(1), ',', "
                   "exsl:object-type('s'), ',', exsl:object-type(true()), ',', "
                   "exsl:object-type(exsl:node-set($rtf)))\"/></xsl:template>"),
            "RTF,node-set,number,string,boolean,node-set");
}

// Each character of the second argument is a separator by itself, so comma and semicolon both
// split and give three tokens. The second call leaves that argument out and splits at the blank;
// the index [2] finds a node only if it did.
TEST_F(EngineExtensionsTest, TokenizeFeedsForEach) {
  EXPECT_EQ(output("<xsl:template match='/'><xsl:for-each select=\"str:tokenize('a,bb;c', ',;')\">"
                   "<xsl:value-of select='concat(position(), \":\", ., \" \")'/></xsl:for-each>"
                   "</xsl:template>"),
            "1:a 2:bb 3:c ");
  // Tokens are element nodes named token.
  EXPECT_EQ(output("<xsl:template match='/'><xsl:value-of select=\"name(str:tokenize('x y')[2])\"/>"
                   "</xsl:template>"),
            "token");
}

// The evaluated text reads a global and a local variable, 40 + 2, and then an attribute of the
// current node, which gives 10 and 20 as the loop moves on.
TEST_F(EngineExtensionsTest, FunctionsSeeTheTransformsVariablesAndNodes) {
  // dyn:evaluate compiles and runs its text in the calling stylesheet's context.
  EXPECT_EQ(output("<xsl:variable name='g' select='40'/><xsl:template match='/'>"
                   "<xsl:variable name='l' select='2'/>"
                   "<xsl:value-of select=\"dyn:evaluate('$g + $l')\"/>|"
                   "<xsl:for-each select='//a'><xsl:value-of "
                   "select=\"dyn:evaluate('@n * 10')\"/>,</xsl:for-each></xsl:template>"),
            "42|10,20,");
  // Three digits written without a separator: 3 distinct values among x, y and z, the largest n,
  // 2, and 4 elements less the 2 named a, which leaves 2.
  EXPECT_EQ(output("<xsl:template match='/'><xsl:value-of select='count(set:distinct(//a | //b))'/>"
                   "<xsl:value-of select=\"math:max(//@n)\"/>"
                   "<xsl:value-of select='count(k:difference(//*, //a))'/></xsl:template>"),
            "322");
}

// function-available() and element-available() answer from these questions of the
// execution context.
TEST_F(EngineExtensionsTest, EveryInstalledFunctionIsAvailableInATransform) {
  // Pairs a namespace with the table installed under it. A table has no length; an entry with a
  // null name ends it.
  struct Module {
    const KestroDOMChar *uri;
    const KestroExtensionsInstaller::FunctionTableEntry *table;
  };
  const Module modules[] = {
      {KestroExtensionNamespaces::s_kestroNamespace, KestroExtensionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltCommonNamespace,
       KestroEXSLTCommonFunctionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltDynamicNamespace,
       KestroEXSLTDynamicFunctionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltMathNamespace,
       KestroEXSLTMathFunctionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltSetsNamespace,
       KestroEXSLTSetFunctionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltStringsNamespace,
       KestroEXSLTStringFunctionsInstaller::getFunctionTable()},
      {KestroExtensionNamespaces::s_exsltDateTimeNamespace,
       KestroEXSLTDateTimeFunctionsInstaller::getFunctionTable()},
  };
  ExtensionSession session;
  StylesheetRoot *root = session.compile(extensionSheet(kText));
  // A fatal check, because the root is handed on in the next step.
  ASSERT_NE(root, nullptr) << session.result().failure;
  // No transform runs here, so the context is given its stylesheet by hand before it is asked
  // about functions.
  session.executionContext().setStylesheetRoot(root);
  int names = 0;
  for (const Module &module : modules) {
    for (const auto *entry = module.table; entry->m_functionName != nullptr; ++entry) {
      const KestroQNameByValue name(KestroDOMString(module.uri), KestroDOMString(entry->m_functionName),
                                    KestroMemMgrs::getDefault());
      EXPECT_TRUE(session.executionContext().functionAvailable(name))
          << narrowUnits(module.uri) << " " << narrowUnits(entry->m_functionName);
      ++names;
    }
  }
  // Keeps the loops from passing on empty tables. The names listed in ExtensionTablesTest.cpp add
  // up to 43.
  EXPECT_GT(names, 40);
  // A known namespace with an unknown name: a lookup that looked at the namespace alone would fail
  // here.
  const KestroQNameByValue unknown(KestroDOMString(KestroExtensionNamespaces::s_exsltCommonNamespace),
                                   KestroDOMString(u"nope"), KestroMemMgrs::getDefault());
  EXPECT_FALSE(session.executionContext().functionAvailable(unknown));
}

TEST_F(EngineExtensionsTest, TheImplementedInstructionsAreAvailable) {
  ExtensionSession session;
  StylesheetExecutionContextDefault &context = session.executionContext();
  // Asks with a namespace and local name directly, so no prefix or compiled stylesheet is
  // involved.
  const auto available = [&](const KestroDOMChar *uri, const KestroDOMChar *local) {
    return context.elementAvailable(KestroQNameByValue(KestroDOMString(uri), KestroDOMString(local),
                                                       KestroMemMgrs::getDefault()));
  };
  EXPECT_TRUE(available(KestroExtensionNamespaces::s_exsltCommonNamespace, u"document"));
  EXPECT_TRUE(available(KestroExtensionNamespaces::s_exsltFunctionsNamespace, u"result"));
  // A top-level element is no instruction.
  EXPECT_FALSE(available(KestroExtensionNamespaces::s_exsltFunctionsNamespace, u"function"));
  EXPECT_FALSE(available(KestroExtensionNamespaces::s_exsltCommonNamespace, u"nope"));
}

// The answers are joined in the order of the calls: four about functions, a comma, three about
// elements. The function my:f counts because this same stylesheet defines it, and func:function is
// false because it is a declaration and not an instruction.
TEST_F(EngineExtensionsTest, AvailabilityFunctionsAnswerInAStylesheet) {
  EXPECT_EQ(output("<func:function name='my:f'><func:result select='1'/></func:function>"
                   "<xsl:template match='/'><xsl:value-of select=\"concat("
                   "function-available('str:tokenize'), function-available('k:distinct'), "
                   "function-available('my:f'), function-available('exsl:nope'), ',', "
                   "element-available('exsl:document'), element-available('func:result'), "
                   "element-available('func:function'))\"/></xsl:template>"),
            "truetruetruefalse,truetruefalse");
}

TEST_F(EngineExtensionsTest, UnknownExtensionFunctionFailsTheTransform) {
  const RunnerResult result = run("<xsl:template match='/'><xsl:value-of select='exsl:nope(1)'/>"
                                  "</xsl:template>");
  EXPECT_FALSE(result.ok);
  // The message carries the namespace URI and not the prefix written in the stylesheet.
  EXPECT_NE(result.failure.find("http://exslt.org/common:nope"), std::string::npos)
      << result.failure;
}

// Because exsl is among the extension prefixes, the unknown element is an instruction and not
// copied to the output. The brackets show that the fallback's text takes the element's place. The
// transform still succeeds, with one warning.
TEST_F(EngineExtensionsTest, UnsupportedExtensionElementRunsItsFallback) {
  const RunnerResult result = run("<xsl:template match='/'>[<exsl:nope><xsl:fallback>fb"
                                  "</xsl:fallback></exsl:nope>]</xsl:template>",
                                  "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "[fb]");
  // Fatal, since the next line reads the first warning.
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_EQ(result.warnings()[0], "The processor does not support extension elements.");
}

} // namespace
} // namespace kestro::testing
