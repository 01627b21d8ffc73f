// Which template wins: default priorities, explicit priorities, import precedence,
// document order, apply-imports; and how modules are read (imports, includes,
// cycles).
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Wraps a row's top-level declarations in a version 1.0 stylesheet with text output, so expected
// strings hold bare characters without an XML declaration or tags. The body is inserted unescaped
// and must be well-formed XML. Of the prefixes a body may use, xsl is the one bound here; a row
// that writes p: has to declare it on its own elements. Because xsl:output comes first, a body
// cannot hold xsl:import, which must precede every other child of the stylesheet element; the
// import test below spells out its whole stylesheet instead.
std::string sheet(const std::string &body) {
  // The two adjacent literals are joined at compile time, so the first + already has a std::string
  // on its right. XML attributes use single quotes throughout, which spares the C++ text its
  // escapes until an expression needs a quoted string of its own.
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text'/>" +
         body + "</xsl:stylesheet>";
}

// A name longer than 64 units.
const std::string kLongName = "n" + std::string(69, 'x');

// One row of the table: a stylesheet body, a document and the exact text the transformation must
// give. The values are filled in by position, so the order of the fields matters to each row; the
// last three share one type, and swapping two of them would still compile.
struct Case {
  // Becomes the suffix of the test's name through the lambda at the end of the table. GoogleTest
  // accepts letters, digits and underscores there and refuses duplicates, so a new row needs a
  // fresh name without spaces or hyphens.
  const char *name;
  // A std::string and not a plain pointer, because one row builds its patterns at run time from
  // kLongName; the source and the expected text follow suit.
  std::string templates;
  // Written without indentation on purpose of the result: where no rule for text applies, the
  // built-in rule copies text nodes, so a stray space or line break between elements would turn up
  // in the output.
  std::string source;
  // Compared whole, so it fixes the order of the matches as well as the winners. In
  // StepPatternBeatsName the b directly under a takes a/b at priority 0.5 over b at 0 and gives
  // "a/b;", while the b under c fits the plain name alone and gives "b;".
  std::string expected;
};

// The leading :: is required: inside kestro::testing a bare testing would find the enclosing
// namespace and not GoogleTest's. A new fixture object is made for each row, so anything that
// should outlast a row has to be static.
class TemplateSelectionTest : public ::testing::TestWithParam<Case> {
protected:
  // Hands every row the same runner. It is built at the first call and lives until the program
  // ends, so a row must not count on a runner that no other row has used, nor on running after a
  // particular row, since GoogleTest can filter and shuffle them.
  static StylesheetRunner &runner() {
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

// Compiles one row, runs it and compares. NameBeatsWildcard shows the path: the built-in rule for
// the root passes on to a, which fits only * and writes "star;"; its apply-templates then visits
// b, where the name at priority 0 beats * at -0.5 and writes "b;", and c, which falls back to *
// again. Together that is "star;b;star;".
TEST_P(TemplateSelectionTest, ChoosesTheWinner) {
  const Case &c = GetParam();
  const RunnerResult result = runner().run(sheet(c.templates), c.source);
  // Ends the row on a failed compile or run and prints the message, so that a broken stylesheet is
  // not reported as a wrong choice of template.
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

// Default priorities behind the rows: -0.5 for *, node() and text(), -0.25 for p:*, 0 for a name,
// 0.5 for a pattern with several steps or a predicate. Each alternative of a union keeps its own.
// In UnionNamingOneElementTwice the b with x matches b[@x] at 0.5 and beats the other rule's 0.25,
// giving "union;", while the b without it matches at 0 and loses, giving "other;". On a tie the
// later rule wins, and in NaNPriorityRanksLowest a priority that is no number loses even to -100.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateSelectionTest,
    ::testing::Values(
        Case{"NameBeatsWildcard",
             "<xsl:template match='*'>star;<xsl:apply-templates/></xsl:template>"
             "<xsl:template match='b'>b;</xsl:template>",
             "<a><b/><c/></a>", "star;b;star;"},
        Case{"StepPatternBeatsName",
             "<xsl:template match='b'>b;</xsl:template>"
             "<xsl:template match='a/b'>a/b;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b'/></xsl:template>",
             "<a><b/><c><b/></c></a>", "a/b;b;"},
        Case{"NamespaceWildcardBetweenStarAndName",
             "<xsl:template match='*'>star;</xsl:template>"
             "<xsl:template match='p:*' xmlns:p='urn:p'>p-any;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='*/*'/></xsl:template>",
             "<a xmlns:p='urn:p'><p:x/><y/></a>", "p-any;star;"},
        // Rules by name are found whatever the names' lengths and first characters,
        // among names that share either with them (a 70-unit name, one starting
        // outside ASCII, attributes beside elements of the same names).
        Case{"NamesOfAnyLengthAndFirstCharacter",
             "<xsl:template match='/'><xsl:apply-templates select='*/* | */*/@*'/>"
             "</xsl:template>"
             "<xsl:template match='ab'>ab;</xsl:template>"
             "<xsl:template match='\u00e9t\u00e9'>ete;</xsl:template>"
             "<xsl:template match='" + kLongName + "'>long;</xsl:template>"
             "<xsl:template match='@ab'>@ab;</xsl:template>"
             "<xsl:template match='*'>*;</xsl:template>"
             "<xsl:template match='@*'>@*;</xsl:template>",
             "<r><ab ab='1' ba='2'/><ba/><a/><abc/>"
             "<\u00e9t\u00e9/><\u00e9ta/><" + kLongName + "/><" + kLongName + "y/></r>",
             "ab;@ab;@*;*;*;*;ete;*;long;*;"},
        // Modes are told apart by namespace as well as local name, the unnamed mode is
        // none of them, and a built-in rule passes its mode on to the children.
        Case{"ModesByExpandedName",
             "<xsl:template match='/' xmlns:p='urn:p' xmlns:q='urn:q'>"
             "<xsl:apply-templates select='r/i' mode='p:m'/>"
             "<xsl:apply-templates select='r/i' mode='q:m'/>"
             "<xsl:apply-templates select='r/i' mode='m'/>"
             "<xsl:apply-templates select='r/i'/>"
             "<xsl:apply-templates select='r' mode='q:m'/></xsl:template>"
             "<xsl:template match='i' mode='p:m' xmlns:p='urn:p'>p;</xsl:template>"
             "<xsl:template match='i' mode='p:m' xmlns:p='urn:q'>q;</xsl:template>"
             "<xsl:template match='i' mode='m'>m;</xsl:template>"
             "<xsl:template match='i'>none;</xsl:template>",
             "<r><i/></r>", "p;q;m;none;q;"},
        // One text read as an expression and as a pattern compiles to two things.
        Case{"SameTextAsSelectAndMatch",
             "<xsl:template match='/'><xsl:apply-templates select='a/b'/></xsl:template>"
             "<xsl:template match='a/b'>hit;</xsl:template>",
             "<a><b/><b/></a>", "hit;hit;"},
        // One prefixed text names different things under different bindings.
        Case{"SamePrefixedTextUnderTwoBindings",
             "<xsl:template match='/'><xsl:apply-templates select='*/*'/></xsl:template>"
             "<xsl:template match='p:x' xmlns:p='urn:1'>one;</xsl:template>"
             "<xsl:template match='p:x' xmlns:p='urn:2'>two;</xsl:template>",
             "<a xmlns:p='urn:1' xmlns:q='urn:2'><p:x/><q:x/></a>", "one;two;"},
        // Repeated prefixed expressions: each use answers to its own bindings, the
        // third use matching the first binding again, not the one just before it.
        Case{"SamePrefixedSelectUnderChangingBindings",
             "<xsl:template match='/'>"
             "<xsl:value-of select='count(//p:x)' xmlns:p='urn:1'/>"
             "<xsl:value-of select='count(//p:x)' xmlns:p='urn:2'/>"
             "<xsl:value-of select='count(//p:x)' xmlns:p='urn:1' xmlns:z='urn:z'/>"
             "<xsl:for-each select='*' xmlns:p='urn:2'>"
             "<xsl:value-of select='count(//p:x)' xmlns:q='urn:1'/></xsl:for-each>"
             "</xsl:template>",
             "<a xmlns:p='urn:1' xmlns:q='urn:2'><p:x/><q:x/><q:x/></a>", "1212"},
        // A prefixed variable and a prefix-like word inside a literal.
        Case{"SamePrefixedVariableUnderTwoBindings",
             "<xsl:variable name='p:v' xmlns:p='urn:1' select=\"'one'\"/>"
             "<xsl:variable name='p:v' xmlns:p='urn:2' select=\"'two'\"/>"
             "<xsl:template match='/'>"
             "<xsl:value-of select=\"concat($p:v, 'a:b')\" xmlns:p='urn:1'/>;"
             "<xsl:value-of select=\"concat($p:v, 'a:b')\" xmlns:p='urn:2'/>;"
             "<xsl:value-of select=\"concat($p:v, 'a:b')\" xmlns:p='urn:1'/>"
             "</xsl:template>",
             "<a/>", "onea:b;twoa:b;onea:b"},
        // One rule for every element and none for text: elements take the rule and text
        // the built-in copy, each at its own place in the list of children.
        Case{"OneRuleForAllElementsAndBuiltInText",
             "<xsl:template match='*'>[<xsl:value-of select='local-name()'/>:"
             "<xsl:value-of select='position()'/>/<xsl:value-of select='last()'/>]"
             "<xsl:apply-templates/></xsl:template>",
             "<r>a<p:q xmlns:p='urn:p'>b</p:q><!--c--><?pi x?>d<s/></r>",
             "[r:1/1]a[q:2/6]bd[s:6/6]"},
        // A second rule for any element, a rule by name or a namespace wildcard each
        // take their share of the elements beside or instead of `*`.
        Case{"StarBesideAnotherRuleForAnyElement",
             "<xsl:template match='*'>s;<xsl:apply-templates/></xsl:template>"
             "<xsl:template match='*[@x]'>x;</xsl:template>",
             "<r><a x='1'/><b/></r>", "s;x;s;"},
        Case{"StarBesideARuleByName",
             "<xsl:template match='*'>s;<xsl:apply-templates/></xsl:template>"
             "<xsl:template match='b'>b;</xsl:template>",
             "<r><a/><b/>t</r>", "s;s;b;t"},
        Case{"NamespaceWildcardAlone",
             "<xsl:template match='p:*' xmlns:p='urn:p'>p;</xsl:template>",
             "<r xmlns:p='urn:p'><p:a>no</p:a><b>t</b></r>", "p;t"},
        // Text has a rule in one mode only; a mode without rules copies all text.
        Case{"TextRuleInOneModeOnly",
             "<xsl:template match='/'><xsl:apply-templates/>;"
             "<xsl:apply-templates mode='m'/>;<xsl:apply-templates mode='none'/></xsl:template>"
             "<xsl:template match='text()' mode='m'>[<xsl:value-of select='.'/>]</xsl:template>",
             "<a>x<b>y</b></a>", "xy;[x][y];xy"},
        // apply-templates over one text child: copied by the built-in rule unless it is
        // stripped or the mode has a rule for text; a mode with no rules copies it too.
        Case{"LoneTextChild",
             "<xsl:strip-space elements='s'/>"
             "<xsl:template match='*'>(<xsl:apply-templates/>)</xsl:template>"
             "<xsl:template match='t'>[<xsl:apply-templates/>|<xsl:apply-templates mode='m'/>|"
             "<xsl:apply-templates mode='none'/>]</xsl:template>"
             "<xsl:template match='text()' mode='m'>T</xsl:template>",
             "<r><a>x</a><s> </s><p> </p><e/><t>y</t></r>", "((x)()( )()[y|T|y])"},
        Case{"ExplicitPriorityWins",
             "<xsl:template match='a/b'>a/b;</xsl:template>"
             "<xsl:template match='*' priority='1'>star;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b'/></xsl:template>",
             "<a><b/></a>", "star;"},
        Case{"LaterOfEqualTemplatesWins",
             "<xsl:template match='b'>first;</xsl:template>"
             "<xsl:template match='b'>second;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b'/></xsl:template>",
             "<a><b/></a>", "second;"},
        Case{"NaNPriorityRanksLowest",
             "<xsl:template match='b' priority='high'>nan;</xsl:template>"
             "<xsl:template match='node()' priority='-100'>low;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b'/></xsl:template>",
             "<a><b/></a>", "low;"},
        Case{"UnionAlternativesKeepTheirOwnPriorities",
             "<xsl:template match='x/b | c'>union;</xsl:template>"
             "<xsl:template match='b'>b;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b|//c'/></xsl:template>",
             "<a><b/><x><b/></x><c/></a>", "b;union;union;"},
        // A union of names is chosen for each of its names and no other.
        Case{"UnionOfNames",
             "<xsl:template match='b|c|d'>[<xsl:value-of select='name()'/>]</xsl:template>"
             "<xsl:template match='*'>*</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='a/*'/></xsl:template>",
             "<a><b/><c/><d/><e/></a>", "[b][c][d]*"},
        // Two alternatives naming the same element: the better one that matches counts.
        Case{"UnionNamingOneElementTwice",
             "<xsl:template match='b | b[@x]'>union;</xsl:template>"
             "<xsl:template match='b' priority='0.25'>other;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='a/b'/></xsl:template>",
             "<a><b x='1'/><b/></a>", "union;other;"},
        Case{"UnionOfElementAndAttributeOfOneName",
             "<xsl:template match='b|@b'>[<xsl:value-of select='name()'/>]</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='//b|//@b'/></xsl:template>",
             "<a b='1'><b/></a>", "[b][b]"},
        Case{"UnionOfNameAndWildcard",
             "<xsl:template match='b|*[@x]'>union;</xsl:template>"
             "<xsl:template match='c'>c;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='a/*'/></xsl:template>",
             "<a><c x='1'/><c/><b/></a>", "union;c;union;"},
        // text() never matches a text node that strip-space removes.
        Case{"TextTemplateSkipsStrippedText",
             "<xsl:strip-space elements='a'/>"
             "<xsl:template match='text()'>[<xsl:value-of select='.'/>]</xsl:template>",
             "<r><a> </a><b> </b><a>x</a></r>", "[ ][x]"},
        // * matches elements in any namespace and nothing else; comment() only comments.
        Case{"StarAndCommentTests",
             "<xsl:template match='*'>(<xsl:value-of select='local-name()'/>)"
             "<xsl:apply-templates select='*|@*|comment()'/></xsl:template>"
             "<xsl:template match='comment()'>C</xsl:template>",
             "<r xmlns='urn:d' a='1'><p:q xmlns:p='urn:p'/><!--x--><s/></r>", "(r)1(q)C(s)"},
        Case{"NodeTestOnTheAttributeAxisMatchesAttributes",
             "<xsl:template match='node()'>n;</xsl:template>"
             "<xsl:template match='attribute::node()'>[<xsl:value-of select='name()'/>]"
             "</xsl:template>"
             "<xsl:template match='a/@node()' priority='1'>{<xsl:value-of select='.'/>}"
             "</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='*/@* | */*/@*'/>"
             "</xsl:template>",
             "<a x='1'><b y='2'/></a>", "{1}[y]"},
        Case{"TextCommentAndPINodeTests",
             "<xsl:template match='text()'>T</xsl:template>"
             "<xsl:template match='comment()'>C</xsl:template>"
             "<xsl:template match='processing-instruction(\"p\")'>P</xsl:template>"
             "<xsl:template match='processing-instruction()'>Q</xsl:template>",
             "<a>x<!--c--><?p?><?q?></a>", "TCPQ"},
        Case{"AttributeTemplates",
             "<xsl:template match='/'><xsl:apply-templates select='//@*'/></xsl:template>"
             "<xsl:template match='@x'>x=<xsl:value-of select='.'/>;</xsl:template>"
             "<xsl:template match='@*'>other;</xsl:template>",
             "<a x='1' y='2'/>", "x=1;other;"},
        Case{"RootPattern",
             "<xsl:template match='/'>root;<xsl:apply-templates/></xsl:template>"
             "<xsl:template match='a'>a;</xsl:template>",
             "<a/>", "root;a;"},
        Case{"PredicatesWithPosition",
             "<xsl:template match='i[1]'>first;</xsl:template>"
             "<xsl:template match='i[last()]'>last;</xsl:template>"
             "<xsl:template match='i'>mid;</xsl:template>"
             "<xsl:template match='/'><xsl:apply-templates select='r/i'/></xsl:template>",
             "<r><i/><i/><i/></r>", "first;mid;last;"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

std::string dataFile(const std::string &name) {
  return std::string(KESTRO_TEST_DATA) + "/stylesheet/" + name;
}

// The output follows the source order a, b, c. For a, the imported text sits inside the
// parentheses of the main one, the shape apply-imports gives when an overriding template calls it
// in the middle of its own text.
TEST(ModuleTest, ImportsIncludesAndApplyImports) {
  // Each module test builds its own runner, unlike the table above, so no modules read by one test
  // are at hand in the next.
  StylesheetRunner runner;
  const RunnerResult result = runner.runFile(dataFile("main.xsl"), "<r><a/><b/><c/></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "main-a(imported-a)imported-bincluded-c;deeper");
}

// The same file reached through a path with dot segments must count as the same module. If
// addresses were compared as written, each round could look like a new file and the inclusion
// would not be recognised as a cycle.
TEST(ModuleTest, IncludingItselfThroughDotSegmentsIsACycle) {
  StylesheetRunner runner;
  const RunnerResult result = runner.runFile(dataFile("self-include.xsl"), "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("is directly or indirectly including itself."),
            std::string::npos)
      << result.failure;
  // The message has to name the module at fault as well as the kind of error; find gives npos when
  // the text is absent, so "not equal" means present.
  EXPECT_NE(result.failure.find("self-include.xsl"), std::string::npos) << result.failure;
  // Here the test is reversed: two dots in a row must be absent, which shows that the reported
  // address is the resolved one. The whole message is searched, so an ellipsis in its wording
  // would fail this too.
  EXPECT_EQ(result.failure.find(".."), std::string::npos) << result.failure;
}

// Imports have their own wording, "importing" where the case above has "including", so the two
// kinds of cycle stay distinguishable.
TEST(ModuleTest, ImportCycleIsDetected) {
  StylesheetRunner runner;
  const RunnerResult result = runner.runFile(dataFile("cycle-a.xsl"), "<r/>");
  ASSERT_FALSE(result.ok);
  // The file name is part of the searched text, directly before the verb, so a message that blames
  // another module of the cycle does not pass. Whatever path precedes the name is left open.
  EXPECT_NE(result.failure.find("cycle-a.xsl is directly or indirectly importing itself."),
            std::string::npos)
      << result.failure;
}

// A namespace alias changes the namespace of literal result elements, and one declared in an
// imported module has to reach the importing stylesheet's result as well.
TEST(ModuleTest, NamespaceAliasOfAnImportedModuleApplies) {
  StylesheetRunner runner;
  const RunnerResult result = runner.runFile(dataFile("alias-main.xsl"), "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // Comparing the whole document checks the prefix, the namespace and that no further declaration,
  // such as one for the aliased namespace, is left on the element.
  EXPECT_EQ(result.output, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o:e "
                           "xmlns:o=\"urn:out-imported\"/>");
}

// An include that cannot be read has to fail the run and not be skipped.
TEST(ModuleTest, MissingModuleFails) {
  StylesheetRunner runner;
  // The last argument gives the inline stylesheet an address in the data directory. The relative
  // href replaces the final segment, so inline.xsl becomes no-such-file.xsl in the same directory.
  // The empty braces fill the third argument to reach the fourth.
  const RunnerResult result = runner.run(
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:include href='no-such-file.xsl'/></xsl:stylesheet>",
      "<r/>", {}, "file://" + dataFile("inline.xsl"));
  EXPECT_FALSE(result.ok);
  // Any message will do, as long as the failure does not come back without one.
  EXPECT_FALSE(result.failure.empty());
}

// An http address in xsl:import must end in a load error. Names under .invalid are reserved and
// never resolve, so the outcome does not hang on a real server.
TEST(ModuleTest, OtherSchemesAreNotLoaded) {
  StylesheetRunner runner;
  // The href is absolute and needs no base, so the address argument is left out here.
  const RunnerResult result = runner.run(
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:import href='http://example.invalid/x.xsl'/></xsl:stylesheet>",
      "<r/>");
  ASSERT_FALSE(result.ok);
  // The full message is fixed, including the address as the stylesheet gave it.
  EXPECT_EQ(result.failure,
            "The document 'http://example.invalid/x.xsl' could not be loaded.");
}

// Compiles from a tree and not from parsed text. The prefix p appears inside attribute values, in
// match and exclude-result-prefixes, so the namespace declarations have to arrive with the tree's
// elements or neither could be resolved.
TEST(ModuleTest, StylesheetCompiledFromATree) {
  StylesheetRunner runner;
  const RunnerResult result = runner.runFromTree(
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
      "xmlns:p='urn:p' exclude-result-prefixes='p'><xsl:template match='p:x'><o "
      "n='{@n}'><xsl:value-of select='.'/></o></xsl:template></xsl:stylesheet>",
      "<p:x xmlns:p='urn:p' n='1'>t</p:x>");
  ASSERT_TRUE(result.ok) << result.failure;
  // The template in braces yields n="1" from the source attribute, and the excluded p leaves no
  // xmlns:p on o. No output method is set, so the XML declaration appears, unlike in results made
  // through sheet.
  EXPECT_EQ(result.output, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o n=\"1\">t</o>");
}

// One compiled stylesheet is applied to two sources. The global variable n depends on the source,
// so its value has to be worked out anew for each run; a value kept from the first would print 1
// both times.
TEST(ModuleTest, CompiledStylesheetGivesTheSameResultTwice) {
  StylesheetRunner runner;
  const std::vector<RunnerResult> results = runner.runTwice(
      sheet("<xsl:variable name='n' select='count(//i)'/><xsl:template match='/'>"
            "<xsl:value-of select='$n'/></xsl:template>"),
      "<r><i/></r>", "<r><i/><i/><i/></r>");
  // Both runs are checked before either output, so a failure in the second is reported by its own
  // message and not as a wrong count.
  ASSERT_TRUE(results[0].ok) << results[0].failure;
  ASSERT_TRUE(results[1].ok) << results[1].failure;
  EXPECT_EQ(results[0].output, "1");
  // Three i elements in the second source against one in the first, so a leftover value cannot
  // pass by coincidence.
  EXPECT_EQ(results[1].output, "3");
}

} // namespace
} // namespace kestro::testing
