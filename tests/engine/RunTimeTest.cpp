// Run-time behaviour: errors and warnings, messages, recursion guards, variables,
// whitespace stripping, attribute sets, output methods and host parameters.
#include "../support/StylesheetRunner.hpp"
#include "../support/TestStrings.hpp"

#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Runs small stylesheets through a runner and checks the outcome a host would see: success or
// failure text, output, warnings and messages. Most tests share one runner, while those that
// change its settings or take the stylesheet from the source build their own. Results in XML are
// compared with kDecl in front, because the serializer writes that declaration before the
// document. The trace test at the end replaces the output check with a listener that records each
// instruction.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The default output method is text, which drops tags and the XML declaration and leaves only the
// characters a test is about. Tests that look at markup pass their own output argument in its
// place.
std::string sheet(const std::string &body, const std::string &output = "<xsl:output method='text'/>") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" +
         output + body + "</xsl:stylesheet>";
}

// Built on first use and kept for later tests, including those that follow a failed transform.
// Anything set on it would carry over, so a test that needs a depth limit or a listener makes a
// runner of its own.
StylesheetRunner &runner() {
  static StylesheetRunner s_runner;
  return s_runner;
}

TEST(RunTimeTest, MessageIsReportedAndTerminateEndsTheTransform) {
  // The first message has its content evaluated, so 1+1 arrives as 2, and the transform goes on.
  // The second ends it, and its text becomes the failure as well as the last entry in the
  // messages.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'>a<xsl:message>note <xsl:value-of select='1+1'/>"
            "</xsl:message>b<xsl:message terminate='yes'>stop</xsl:message>c</xsl:template>"),
      "<r/>");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "stop");
  EXPECT_EQ(result.messages(), (std::vector<std::string>{"note 2", "stop"}));
}

TEST(RunTimeTest, ApplyImportsWithoutCurrentTemplateIsAnError) {
  // The template for the root is current until xsl:for-each starts; inside the loop there is none,
  // so xsl:apply-imports has nothing to look up an import for.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:for-each select='r'><xsl:apply-imports/>"
            "</xsl:for-each></xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "There is no current template.");
}

TEST(RunTimeTest, CircularGlobalsAreDetected) {
  // Evaluating a needs b, which needs a again before it has a value. The error names the cycle
  // itself, unlike the long chain further down, which has an end but is too deep.
  const RunnerResult result = runner().run(
      sheet("<xsl:variable name='a' select='$b'/><xsl:variable name='b' select='$a'/>"
            "<xsl:template match='/'><xsl:value-of select='$a'/></xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "A circular variable definition was detected.");
}

TEST(RunTimeTest, UndefinedVariableWarnsAndContinues) {
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'>[<xsl:value-of select='$nope'/>]</xsl:template>"), "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // The whole list is compared, so the single reference must give exactly one warning, and the run
  // still counts as a success.
  EXPECT_EQ(result.warnings(), (std::vector<std::string>{"The variable 'nope' is not defined."}));
}

TEST(RunTimeTest, LocalsOfTheCallerAreNotVisibleInACalledTemplate) {
  // The same name is bound twice. The calling template prints its local value, then the called one
  // must skip that binding and find the global, giving local;global.
  const RunnerResult result = runner().run(
      sheet("<xsl:variable name='v' select='\"global\"'/><xsl:template match='/'>"
            "<xsl:variable name='v' select='\"local\"'/><xsl:value-of select='$v'/>;"
            "<xsl:call-template name='t'/></xsl:template><xsl:template name='t'>"
            "<xsl:value-of select='$v'/></xsl:template>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "local;global");
}

TEST(RunTimeTest, VariableScopeEndsWithItsParent) {
  // Each pass of the loop binds v afresh to its position, printing 1 and then 2. After the loop
  // the binding is gone and the global 0 shows again.
  const RunnerResult result = runner().run(
      sheet("<xsl:variable name='v' select='0'/><xsl:template match='/'><xsl:for-each "
            "select='r/i'><xsl:variable name='v' select='position()'/><xsl:value-of "
            "select='$v'/></xsl:for-each>;<xsl:value-of select='$v'/></xsl:template>"),
      "<r><i/><i/></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "12;0");
}

TEST(RunTimeTest, SiblingScopesMayReuseAName) {
  // The two bindings have different parents, a and b, so neither is in scope where the other is
  // made and this is not shadowing. Text output drops the tags and leaves 12.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><a><xsl:variable name='v' select='1'/><xsl:value-of "
            "select='$v'/></a><b><xsl:variable name='v' select='2'/><xsl:value-of "
            "select='$v'/></b></xsl:template>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "12");
}

TEST(RunTimeTest, ShadowingIsAcceptedInForwardsCompatibleMode) {
  // Version 2.0 on a 1.0 processor turns on forwards-compatible processing, which is why the
  // stylesheet is written out here and not built by sheet. The second select still sees the first
  // v, so the result is 1 + 1.
  const RunnerResult result = runner().run(
      "<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:output method='text'/><xsl:template match='/'><xsl:variable name='v' select='1'/>"
      "<xsl:variable name='v' select='$v + 1'/><xsl:value-of select='$v'/></xsl:template>"
      "</xsl:stylesheet>",
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "2");
}

TEST(RunTimeTest, ParametersAreFreshForEveryNode) {
  // The passed value must reach both i elements. If the first one used it up, the second would
  // print default.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:apply-templates select='r/i'><xsl:with-param "
            "name='p' select='\"P\"'/></xsl:apply-templates></xsl:template><xsl:template "
            "match='i'><xsl:param name='p' select='\"default\"'/><xsl:value-of select='$p'/>;"
            "</xsl:template>"),
      "<r><i/><i/></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "P;P;");
}

TEST(RunTimeTest, HostParametersReachTopLevelParams) {
  // Host values are expressions, not plain strings: p is evaluated against the source and gives 5,
  // and a literal needs quotes of its own, as in 'host'. A parameter that is not passed keeps its
  // default, so q is 1, and a host value for v has no effect because v is declared with
  // xsl:variable.
  const RunnerResult result = runner().run(
      sheet("<xsl:param name='p' select='\"default\"'/><xsl:param name='q' select='1'/>"
            "<xsl:variable name='v' select='\"var\"'/><xsl:template match='/'><xsl:value-of "
            "select='$p'/>;<xsl:value-of select='$q'/>;<xsl:value-of select='$v'/>"
            "</xsl:template>"),
      "<r n='5'/>", {{"p", "string(/r/@n)"}, {"v", "'host'"}});
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "5;1;var");
}

TEST(RunTimeTest, DepthLimitNamesTheTemplate) {
  // A separate runner, so that the low limit does not stay in force for the other tests.
  StylesheetRunner limited;
  limited.setMaxTemplateDepth(50);
  const RunnerResult result = limited.run(
      sheet("<xsl:template match='/'><xsl:call-template name='loop'/></xsl:template>"
            "<xsl:template name='loop'><xsl:call-template name='loop'/></xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
  // Fifty templates may be active at once. The root template is the first and the calls to loop
  // make up the rest, so the call that would be number 51 fails, and the message gives that
  // number.
  EXPECT_EQ(result.failure, "Infinite recursion was detected for element 'xsl:template "
                            "name='loop' at template depth 51'.");
}

TEST(RunTimeTest, UnboundedRecursionStopsBeforeTheNativeStackRunsOut) {
  // No limit is set by this test. The literal element a around the call adds another level of
  // nested processing to every round, so the guard has to cope with more than bare template calls.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:call-template name='loop'/></xsl:template>"
            "<xsl:template name='loop'><a><xsl:call-template name='loop'/></a></xsl:template>",
            ""),
      "<r/>");
  ASSERT_FALSE(result.ok);
  // Only the fixed opening of the message is looked for; the rest is left open, and the failure is
  // printed if it does not match.
  EXPECT_NE(result.failure.find("Infinite recursion was detected for element"),
            std::string::npos)
      << result.failure;
}

TEST(RunTimeTest, LongChainsOfGlobalsStopBeforeTheNativeStackRunsOut) {
  std::string globals;
  // Long enough that following the chain by nested evaluation, one level for each variable, cannot
  // finish on an ordinary stack.
  const int count = 60000;
  for (int i = 0; i < count; ++i) {
    // Each variable refers to the next, v0 to v1 and so on, and each is declared before the one it
    // needs.
    globals += "<xsl:variable name='v" + std::to_string(i) + "' select='$v" +
               std::to_string(i + 1) + "'/>";
  }
  // Gives the chain an end, so it is long but not circular and must not be reported as a circular
  // definition.
  globals += "<xsl:variable name='v" + std::to_string(count) + "' select='1'/>";
  const RunnerResult result = runner().run(
      sheet(globals + "<xsl:template match='/'><xsl:value-of select='$v0'/></xsl:template>"),
      "<r/>");
  // Far more than a default thread stack holds: stopped with an error, not a crash.
  ASSERT_FALSE(result.ok) << result.output;
  // The wording tells this stop from the circular definition error, which would also leave ok
  // false.
  EXPECT_NE(result.failure.find("the native stack is exhausted"), std::string::npos)
      << result.failure;
}

TEST(RunTimeTest, DeepButFiniteRecursionCompletes) {
  // Counts n down from 2000 to 0, which takes 2001 nested calls of the template. It sets a lower
  // bound for the guards: they have to stop runaway recursion without refusing a depth that
  // ordinary recursive stylesheets reach.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:call-template name='count'><xsl:with-param "
            "name='n' select='2000'/></xsl:call-template></xsl:template><xsl:template "
            "name='count'><xsl:param name='n'/><xsl:choose><xsl:when test='$n = 0'>done"
            "</xsl:when><xsl:otherwise><xsl:call-template name='count'><xsl:with-param "
            "name='n' select='$n - 1'/></xsl:call-template></xsl:otherwise></xsl:choose>"
            "</xsl:template>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "done");
}

TEST(RunTimeTest, AttributeSetsInOrderAndOverridden) {
  // Sets are applied from the inside out: A gives x and a, then B replaces x and adds b. The
  // literal attribute b='own' comes after the sets and xsl:attribute after that, so each wins over
  // what was there.
  const RunnerResult result = runner().run(
      sheet("<xsl:attribute-set name='A'><xsl:attribute name='x'>A</xsl:attribute>"
            "<xsl:attribute name='a'>A</xsl:attribute></xsl:attribute-set>"
            "<xsl:attribute-set name='B' use-attribute-sets='A'><xsl:attribute name='x'>B"
            "</xsl:attribute><xsl:attribute name='b'>B</xsl:attribute></xsl:attribute-set>"
            "<xsl:template match='/'><e xsl:use-attribute-sets='B' b='own'><xsl:attribute "
            "name='a'>child</xsl:attribute></e></xsl:template>",
            ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // A replaced attribute keeps its first place. That is why x, a and b stay in the order in which
  // the sets created them, although a gets its final value last.
  EXPECT_EQ(result.output, kDecl + "<e x=\"B\" a=\"child\" b=\"own\"/>");
}

TEST(RunTimeTest, AttributeSetRecursionIsAnError) {
  // A uses B and B uses A, with no attributes in either. The cycle must be found while following
  // the references, since there is no content to evaluate.
  const RunnerResult result = runner().run(
      sheet("<xsl:attribute-set name='A' use-attribute-sets='B'/><xsl:attribute-set "
            "name='B' use-attribute-sets='A'/><xsl:template match='/'><e "
            "xsl:use-attribute-sets='A'/></xsl:template>",
            ""),
      "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "Infinite recursion was detected for element 'xsl:attribute-set'.");
}

TEST(RunTimeTest, LongAttributeSetChainsStopBeforeTheNativeStackRunsOut) {
  std::string sets;
  // The same length as in the test for globals, here for sets that name one another.
  const int count = 60000;
  for (int i = 0; i < count; ++i) {
    // Set s0 uses s1 and so on, so applying s0 means going down the whole chain first.
    sets += "<xsl:attribute-set name='s" + std::to_string(i) + "' use-attribute-sets='s" +
            std::to_string(i + 1) + "'/>";
  }
  // The last set uses no other, which makes the chain finite: the failure has to come from its
  // depth and not from a cycle.
  sets += "<xsl:attribute-set name='s" + std::to_string(count) + "'/>";
  const RunnerResult result = runner().run(
      sheet(sets + "<xsl:template match='/'><e xsl:use-attribute-sets='s0'/></xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok) << result.output;
  // This text differs from the one for sets that use each other, so a long chain may not be
  // mistaken for recursion.
  EXPECT_NE(result.failure.find("the native stack is exhausted"), std::string::npos)
      << result.failure;
}

TEST(RunTimeTest, AttributeSetSeesItsOwnLocalsButNotTheCallers) {
  // The name g is bound to G globally and to L in the template that uses the set. The set takes
  // the global, and the variable own declared inside its xsl:attribute is visible there as usual,
  // so x is GO.
  const RunnerResult result = runner().run(
      sheet("<xsl:variable name='g' select='\"G\"'/><xsl:attribute-set name='A'>"
            "<xsl:attribute name='x'><xsl:variable name='own' select='\"O\"'/><xsl:value-of "
            "select='concat($g, $own)'/></xsl:attribute></xsl:attribute-set>"
            "<xsl:template match='/'><xsl:variable name='g' select='\"L\"'/><e "
            "xsl:use-attribute-sets='A'/></xsl:template>",
            ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<e x=\"GO\"/>");
}

TEST(RunTimeTest, AttributeAfterChildIsIgnoredWithWarning) {
  // The text t is already a child of e when xsl:attribute runs, so the start tag can take no more
  // attributes. The instruction is dropped and the element is otherwise complete.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><e>t<xsl:attribute name='a'>v</xsl:attribute></e>"
            "</xsl:template>",
            ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<e>t</e>");
  EXPECT_EQ(result.warnings(),
            (std::vector<std::string>{"xsl:attribute cannot create an attribute if no element "
                                      "node is open, or if a child node exists."}));
}

TEST(RunTimeTest, IllegalElementNameWarnsAndKeepsTheContent) {
  // A name may not start with a digit, so no element is made for 1a. Its text goes into o instead,
  // but the attribute x must not end up on o.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><o><xsl:element name='1a'><xsl:attribute name='x'>1"
            "</xsl:attribute>text</xsl:element></o></xsl:template>",
            ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<o>text</o>");
  // One warning is expected for the whole instruction; the attribute lost along with the element
  // does not add a second.
  EXPECT_EQ(result.warnings(),
            (std::vector<std::string>{
                "xsl:element cannot create an element because '1a' is not a a legal name."}));
}

TEST(RunTimeTest, StripSpaceHonoursXmlSpacePreserve) {
  // The counts come in document order: r, a, keep, s, t. The spaces in r and a are stripped, keep
  // is exempt by name, s has no text of its own, and t keeps its space because it inherits
  // preserve from s.
  const RunnerResult result = runner().run(
      sheet("<xsl:strip-space elements='*'/><xsl:preserve-space elements='keep'/>"
            "<xsl:template match='/'><xsl:for-each select='//*'>[<xsl:value-of "
            "select='count(text())'/>]</xsl:for-each></xsl:template>"),
      "<r> <a> </a><keep> </keep><s xml:space='preserve'><t> </t></s></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "[0][0][1][0][1]");
}

TEST(RunTimeTest, StripSpaceTakesTheNearestXmlSpace) {
  // The nearest element that says anything decides, whatever other attributes it has:
  // default under preserve strips again, for that element's descendants too.
  const RunnerResult result = runner().run(
      sheet("<xsl:strip-space elements='*'/><xsl:template match='/'><xsl:for-each "
            "select='//*'>[<xsl:value-of select='count(text())'/>]</xsl:for-each>"
            "</xsl:template>"),
      "<r b='1' xml:space='preserve'> <t> </t><u a='1' xml:space='default' c='2'> <v> </v>"
      "<w xml:space='preserve'> </w></u></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "[1][1][0][0][1]");
}

TEST(RunTimeTest, StrippedWhitespaceIsNotCopiedByBuiltInRules) {
  // No templates are given, so the built-in rules copy all text that is left. The line breaks
  // directly in r are gone, while the spaces around y stay, because only text made up wholly of
  // whitespace can be stripped.
  const RunnerResult result = runner().run(sheet("<xsl:strip-space elements='r'/>"),
                                           "<r>\n <a>x</a>\n <b> y </b>\n</r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "x y ");
}

TEST(RunTimeTest, HtmlDocumentElementSwitchesToHtmlOutput) {
  // No output method is declared, so the choice waits for the first element. An html element in no
  // namespace selects HTML, where there is no XML declaration and br has no end tag or closing
  // slash. Only those two signs are checked, not the full layout.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><html><body><br/></body></html></xsl:template>", ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output.find("<?xml"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("<br>"), std::string::npos) << result.output;
}

TEST(RunTimeTest, HtmlInANamespaceStaysXml) {
  // The counterpart of the test above: the local name is the same, but the namespace urn:x rules
  // out HTML, so the declaration and the short form of br remain.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><html xmlns='urn:x'><br/></html></xsl:template>", ""),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<html xmlns=\"urn:x\"><br/></html>");
}

TEST(RunTimeTest, CdataSectionElements) {
  // The b elements are wrapped whether they are written directly or copied from a variable, and
  // inside the section the less-than sign stays as it is. The c element is not listed and is
  // written normally.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><a><b>x&lt;y</b><c>z</c><xsl:variable name='f'><b>in</b>"
            "</xsl:variable><xsl:copy-of select='$f'/></a></xsl:template>",
            "<xsl:output cdata-section-elements='b'/>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<a><b><![CDATA[x<y]]></b><c>z</c><b><![CDATA[in]]></b></a>");
}

TEST(RunTimeTest, IndentAmountFromTheLibrarysOwnAttribute) {
  // The attribute is recognised by the namespace bound to k, not by the prefix. With an amount of
  // 2, b is one level deep and is indented by two spaces.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><a><b/></a></xsl:template>",
            "<xsl:output indent='yes' k:indent-amount='2' xmlns:k='http://kestro.dev/kestro'/>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // A byte stream that is not the standard output gets the default newline.
  EXPECT_EQ(result.output, kDecl + "\r\n<a>\r\n  <b/>\r\n</a>\r\n");
}

TEST(RunTimeTest, UnknownOutputMethodWarnsAndKeepsTheMethod) {
  // The second xsl:output comes later and would normally override the first, but its method is
  // unknown, so text stays in force. With XML output the result would start with a declaration.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'>t</xsl:template>",
            "<xsl:output method='text'/><xsl:output method='p:fancy' xmlns:p='urn:p'/>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "t");
  EXPECT_EQ(result.warnings(), (std::vector<std::string>{"xsl:output has an unknown method 'p:fancy'."}));
}

TEST(RunTimeTest, ExtensionElementRunsItsFallback) {
  // The prefix e is declared as an extension namespace, so e:do is an instruction that nothing
  // here provides, not a literal element to copy. Its xsl:fallback child supplies the output, and
  // a warning tells the host that this happened.
  const RunnerResult result = runner().run(
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
      "xmlns:e='urn:ext' extension-element-prefixes='e'><xsl:output method='text'/>"
      "<xsl:template match='/'><e:do><xsl:fallback>fallback</xsl:fallback></e:do>"
      "</xsl:template></xsl:stylesheet>",
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "fallback");
  EXPECT_EQ(result.warnings(),
            (std::vector<std::string>{"The processor does not support extension elements."}));
}

TEST(RunTimeTest, DefaultNamespaceAsExtensionPrefix) {
  // The token #default stands for the namespace without a prefix, which makes the plain do an
  // extension element. The F shows that this was understood: in a literal element, xsl:fallback
  // would produce nothing.
  const RunnerResult result = runner().run(
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
      "xmlns='urn:ext' extension-element-prefixes='#default'><xsl:output method='text'/>"
      "<xsl:template match='/'><do><xsl:fallback>F</xsl:fallback></do></xsl:template>"
      "</xsl:stylesheet>",
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "F");
}

TEST(RunTimeTest, NamespacedAttributeWithoutAnOpenElementIsIgnored) {
  // The template writes at the top level, where there is no element to hold the attribute. The
  // value v must vanish with it and not slip into the output as text; only the t that follows is
  // written.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:attribute name='a' namespace='urn:a'>v"
            "</xsl:attribute>t</xsl:template>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "t");
  EXPECT_EQ(result.warnings(),
            (std::vector<std::string>{"xsl:attribute cannot create an attribute if no element "
                                      "node is open, or if a child node exists."}));
}

TEST(RunTimeTest, SamePatternAndPriorityIsReportedAsAConflict) {
  // Both templates match i with the same default priority, so the later one wins and prints 2. The
  // conflict is recoverable and is reported as a warning, not as a failure.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='i'>1</xsl:template>\n<xsl:template match='i'>2"
            "</xsl:template>"),
      "<i/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "2");
  // Asserted before the first element is read, and it also shows that one conflict is reported
  // once.
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_EQ(result.warnings()[0],
            "More than one matching template was found. The last found in stylesheet will be "
            "used.");
}

TEST(RunTimeTest, KeyExpressionsMayNotUseVariables) {
  // XSLT 1.0 forbids variable references in the use and match of a key, since a variable could
  // itself depend on the key. No template calls key here, so the declaration alone has to cause
  // the failure.
  const RunnerResult result = runner().run(
      sheet("<xsl:variable name='v'/><xsl:key name='k' match='i' use='$v'/>"), "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("variable reference"), std::string::npos) << result.failure;
}

TEST(RunTimeTest, NoOutputStillWritesTheDocument) {
  // The template for the root is empty, so nothing is ever written to the result. Ending the
  // document must still bring out the declaration, which otherwise comes with the first output.
  const RunnerResult result = runner().run(sheet("<xsl:template match='/'/>", ""), "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl);
}

TEST(RunTimeTest, LiteralResultElementStylesheet) {
  // The whole stylesheet is one result element carrying xsl:version, which counts as a single
  // template for the root. That is why the path to the attribute starts from the top.
  const RunnerResult result = runner().run(
      "<out xsl:version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:value-of "
      "select='/r/@v'/></out>",
      "<r v='1'/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "<out>1</out>");
}

TEST(RunTimeTest, SortedSelectionIsProcessedInSortOrder) {
  // The source has b before a, so ab can only come from the sort and not from document order.
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort select='.'/>"
            "<xsl:value-of select='.'/></xsl:for-each></xsl:template>"),
      "<r><i>b</i><i>a</i></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "ab");
}

TEST(RunTimeTest, XmlStylesheetInstructionWithFragment) {
  StylesheetRunner local;
  // No stylesheet input: the source's xml-stylesheet instruction names one inside it.
  const RunnerResult result = local.run(
      "", "<?xml-stylesheet type=\"text/xsl\" href=\"#s\"?><doc><xsl:stylesheet id='s' "
          "version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output "
          "method='text'/><xsl:template match='xsl:stylesheet'/><xsl:template match='v'>"
          "<xsl:value-of select='.'/></xsl:template></xsl:stylesheet><v>42</v></doc>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "42");
}

TEST(RunTimeTest, EmbeddedStylesheetSeesItsAncestorsNamespaces) {
  StylesheetRunner local;
  // Both xsl and d are declared on doc, outside the embedded stylesheet. They must still be in
  // scope when it is compiled, or neither its own elements nor the name d:v could be resolved.
  const RunnerResult result = local.run(
      "", "<?xml-stylesheet type='text/xsl' href='#s'?><doc "
          "xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xmlns:d='urn:d'><xsl:stylesheet "
          "id='s' version='1.0'><xsl:output method='text'/><xsl:template match='/'>"
          "<xsl:value-of select='count(//d:v)'/></xsl:template></xsl:stylesheet><d:v/></doc>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1");
}

TEST(RunTimeTest, FirstXmlStylesheetInstructionThatSaysAnythingDecides) {
  StylesheetRunner local;
  // The first instruction has a type that is not XSLT, and that settles the matter: the second,
  // which names a stylesheet that is really there, must not be tried.
  const RunnerResult result = local.run(
      "", "<?xml-stylesheet type=\"text/css\" href=\"#s\"?><?xml-stylesheet "
          "type=\"text/xsl\" href=\"#s\"?><doc><xsl:stylesheet id='s' version='1.0' "
          "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/></doc>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "Failed to process stylesheet.");
}

TEST(RunTimeTest, XmlStylesheetFragmentIsLookedUpAsData) {
  StylesheetRunner local;
  // A fragment that would be an expression if it were pasted into one.
  const RunnerResult result = local.run(
      "", "<?xml-stylesheet type='text/xsl' href=\"#x' or '1'='1\"?><doc><xsl:stylesheet "
          "id='s' version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/></doc>");
  ASSERT_FALSE(result.ok);
  // The message shows the fragment in full, taken as one plain id that no element has.
  EXPECT_EQ(result.failure, "The fragment 'x' or '1'='1' was not found.");
}

} // namespace
} // namespace kestro::testing

namespace kestro::testing {
namespace {

// Turns each trace event into a short string at the moment it arrives, so a test can compare the
// order of instructions after the run without keeping hold of events or nodes.
class RecordingTraceListener : public TraceListener {
public:
  void trace(const TracerEvent &event) override {
    const ElemTemplateElement &element = event.m_styleNode;
    // The node is asked of the execution context during the call, because the current node changes
    // as the transform moves on.
    const KestroNode *node = event.m_executionContext.getCurrentNode();
    std::string name = narrow(
        std::u16string(element.getElementName().c_str(), element.getElementName().length()));
    // Without a current node the entry is just the element name, with no @ part.
    if (node != nullptr) {
      name += "@" + narrow(std::u16string(node->getNodeName().c_str(),
                                          node->getNodeName().length()));
    }
    names.push_back(name);
  }
  // Selections and generated output are ignored, so the list holds nothing but instruction events.
  void selected(const SelectionEvent &) override {}
  void generated(const GenerateEvent &) override {}
  // One entry for each trace call, in the order of the calls, as instruction@node.
  std::vector<std::string> names;
};

TEST(TraceTest, ListenersSeeEachInstructionWithItsNode) {
  // Declared before the runner, which is given its address, so it is destroyed after the runner
  // and not before.
  RecordingTraceListener listener;
  StylesheetRunner traced;
  traced.setTraceListener(&listener);
  const RunnerResult result = traced.run(
      sheet("<xsl:template match='/'><xsl:apply-templates/></xsl:template><xsl:template "
            "match='a'><xsl:value-of select='.'/></xsl:template>"),
      "<a>x</a>");
  ASSERT_TRUE(result.ok) << result.failure;
  // An instruction is reported before the work it starts: the root template, then its
  // xsl:apply-templates, then the template chosen for a and the instruction inside it. The node
  // part changes from #document to a when that second template begins.
  EXPECT_EQ(listener.names,
            (std::vector<std::string>{"xsl:template@#document", "xsl:apply-templates@#document",
                                      "xsl:template@a", "xsl:value-of@a"}));
}

} // namespace
} // namespace kestro::testing
