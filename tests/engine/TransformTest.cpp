// End-to-end transforms through the engine: stylesheet + source -> exact output.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Runs a table of small stylesheets through the engine and compares each result with an exact
// string. A row supplies the stylesheet, the source and the expected output, and a single
// parameterized test runs them all through one shared runner. Rows using the text output method
// expect bare text, while the others expect this XML declaration in front of the result. Adding a
// behaviour to the table takes a new row and no new test code.
const char *const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Joins everything without line breaks or spaces, so the wrapper brings no whitespace of its own
// and whatever whitespace a row is about stands in its body.
std::string sheet(const std::string &body, const std::string &extra = "") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'" +
         extra + ">" + body + "</xsl:stylesheet>";
}

// One row of the table. The three texts are std::string because many are concatenated on the spot
// and need an owner that lives as long as the row.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // characters GoogleTest accepts there, such as letters and digits. It is a plain pointer and
  // should therefore point to a string literal.
  const char *name;
  std::string stylesheet;
  std::string source;
  // Compared in full, so the declaration, quote style and empty-element form all count: an empty y
  // must come out as <y/>, and attribute values in double quotes.
  std::string expected;
};

class TransformTest : public ::testing::TestWithParam<Case> {
protected:
  static StylesheetRunner &runner() {
    // Built on first use and then kept for all rows run in this process. A row therefore also runs
    // after whatever earlier rows did to the runner, and none may rely on being the first.
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

TEST_P(TransformTest, ProducesExactOutput) {
  const Case &c = GetParam();
  const RunnerResult result = runner().run(c.stylesheet, c.source);
  // Stops here on failure, so the message shows the engine's reason instead of a second, less
  // useful mismatch of the output.
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

// Put in front of a body whose result is plain text. Without it the default method for these
// results is xml, which would add the declaration and escape characters such as < and &.
const std::string kText = "<xsl:output method='text'/>";

// Some rows turn on fine points of XSLT. In GlobalVariablesLazyAndOrdered, b uses a before a is
// declared: two i elements make a 2 and b 4. An empty xsl:text still makes a fragment, and a
// fragment is true, whereas a variable with no content is an empty string and false. In the
// attribute value templates, {{x}} gives {x}, and a brace inside a quoted string does not end the
// expression, so v='1' gives 1-}1. The comment a--b- is written as a- -b- with a space after it,
// because XML forbids "--" inside a comment and "-" at its end.
INSTANTIATE_TEST_SUITE_P(
    Basics, TransformTest,
    ::testing::Values(
        Case{"BuiltInRulesCopyText", sheet(kText), "<a>x<b>y</b>z</a>", "xyz"},
        Case{"ValueOfAndLiteral",
             sheet("<xsl:template match='/'><out><xsl:value-of select='a/@n'/></out>"
                   "</xsl:template>"),
             "<a n='7'/>", std::string(kDecl) + "<out>7</out>"},
        Case{"ApplyTemplatesSelect",
             sheet(kText + "<xsl:template match='/'><xsl:apply-templates select='//b'/>"
                           "</xsl:template><xsl:template match='b'>[<xsl:value-of "
                           "select='.'/>]</xsl:template>"),
             "<a><b>1</b><c><b>2</b></c></a>", "[1][2]"},
        Case{"TextInstructionKeepsWhitespace",
             sheet(kText + "<xsl:template match='/'>a<xsl:text> </xsl:text>b "
                           "</xsl:template>"),
             "<r/>", "a b "},
        Case{"ForEachPosition",
             sheet(kText + "<xsl:template match='/'><xsl:for-each select='r/i'><xsl:value-of "
                           "select='position()'/>/<xsl:value-of select='last()'/>;"
                           "</xsl:for-each></xsl:template>"),
             "<r><i/><i/><i/></r>", "1/3;2/3;3/3;"},
        Case{"ChooseWhenOtherwise",
             sheet(kText + "<xsl:template match='i'><xsl:choose><xsl:when test='@v &gt; 1'>"
                           "big</xsl:when><xsl:when test='@v = 1'>one</xsl:when>"
                           "<xsl:otherwise>small</xsl:otherwise></xsl:choose>,</xsl:template>"),
             "<r><i v='2'/><i v='1'/><i v='0'/></r>", "big,one,small,"},
        Case{"IfTest",
             sheet(kText + "<xsl:template match='i'><xsl:if test='@v'>[<xsl:value-of "
                           "select='@v'/>]</xsl:if></xsl:template>"),
             "<r><i v='a'/><i/><i v='b'/></r>", "[a][b]"},
        Case{"CallTemplateWithParam",
             sheet(kText + "<xsl:template match='/'><xsl:call-template name='t'>"
                           "<xsl:with-param name='p' select='3'/></xsl:call-template>"
                           "</xsl:template><xsl:template name='t'><xsl:param name='p' "
                           "select='1'/><xsl:param name='q' select='2'/><xsl:value-of "
                           "select='$p + $q'/></xsl:template>"),
             "<r/>", "5"},
        Case{"GlobalVariablesLazyAndOrdered",
             sheet(kText + "<xsl:variable name='b' select='$a * 2'/><xsl:variable name='a' "
                           "select='count(//i)'/><xsl:template match='/'><xsl:value-of "
                           "select='$b'/></xsl:template>"),
             "<r><i/><i/></r>", "4"},
        Case{"ResultTreeFragmentValueAndCopy",
             sheet("<xsl:variable name='f'><x a='1'>t<y/></x>u</xsl:variable>"
                   "<xsl:template match='/'><o s='{string($f)}'><xsl:copy-of select='$f'/>"
                   "</o></xsl:template>"),
             "<r/>", std::string(kDecl) + "<o s=\"tu\"><x a=\"1\">t<y/></x>u</o>"},
        Case{"AttributeValueTemplates",
             sheet("<xsl:template match='r'><o a='{{x}}' b='{@v}-{concat(\"}\", @v)}'/>"
                   "</xsl:template>"),
             "<r v='1'/>", std::string(kDecl) + "<o a=\"{x}\" b=\"1-}1\"/>"},
        Case{"ElementAndAttributeInstructions",
             sheet("<xsl:template match='r'><xsl:element name='{@n}'><xsl:attribute "
                   "name='k'>v<xsl:value-of select='@n'/></xsl:attribute>c</xsl:element>"
                   "</xsl:template>"),
             "<r n='e'/>", std::string(kDecl) + "<e k=\"ve\">c</e>"},
        Case{"CopyAndCopyOf",
             sheet("<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates "
                   "select='@*|node()'/></xsl:copy></xsl:template>"),
             "<a x='1'><!--c--><b>t</b><?p d?></a>",
             std::string(kDecl) + "<a x=\"1\"><!--c--><b>t</b><?p d?></a>"},
        Case{"CommentAndProcessingInstruction",
             sheet("<xsl:template match='/'><r><xsl:comment>a--b-</xsl:comment>"
                   "<xsl:processing-instruction name='pi'>x?&gt;y</xsl:processing-instruction>"
                   "</r></xsl:template>"),
             "<r/>", std::string(kDecl) + "<r><!--a- -b- --><?pi x? >y?></r>"},
        Case{"ModesSelectTemplates",
             sheet(kText + "<xsl:template match='/'><xsl:apply-templates select='r/i' "
                           "mode='m'/><xsl:apply-templates select='r/i'/></xsl:template>"
                           "<xsl:template match='i' mode='m'>M</xsl:template>"
                           "<xsl:template match='i'>D</xsl:template>"),
             "<r><i/><i/></r>", "MMDD"},
        Case{"BuiltInRuleKeepsMode",
             sheet(kText + "<xsl:template match='/'><xsl:apply-templates mode='m'/>"
                           "</xsl:template><xsl:template match='i' mode='m'>[<xsl:value-of "
                           "select='.'/>]</xsl:template><xsl:template match='i'>WRONG"
                           "</xsl:template>"),
             "<r><s><i>1</i></s><i>2</i></r>", "[1][2]"},
        Case{"EmptyTextMakesAnEmptyFragment",
             sheet(kText + "<xsl:variable name='e'><xsl:text/></xsl:variable><xsl:variable "
                           "name='n'/><xsl:template match='/'><xsl:value-of select='boolean($e)'/>,"
                           "<xsl:value-of select='boolean($n)'/></xsl:template>"),
             "<r/>", "true,false"},
        Case{"WhitespaceIsNoContentOfChooseEvenWhenPreserved",
             sheet(kText + "<xsl:template match='/'><xsl:choose xml:space='preserve'>\n  "
                           "<xsl:when test='false()'>no</xsl:when>\n  <xsl:otherwise>yes"
                           "</xsl:otherwise>\n</xsl:choose></xsl:template>"),
             "<r/>", "yes"},
        Case{"OutputAttributesAreTrimmed",
             sheet("<xsl:output method='  text  '/><xsl:template match='/'>t</xsl:template>"),
             "<r/>", "t"},
        Case{"UnknownDeclarationAttributesInForwardsCompatibleMode",
             "<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
             "<xsl:output method='text'/><xsl:strip-space elements='*' version='12.0'/>"
             "<xsl:template match='/'>ok</xsl:template></xsl:stylesheet>",
             "<r/>", "ok"},
        Case{"InstructionsAndCommentsDoNotSplitPreservedText",
             sheet(kText + "<xsl:template match='/'>[<xsl:text> <?pi?> <!--c--> </xsl:text>]"
                           "</xsl:template>"),
             "<r/>", "[   ]"},
        Case{"VersionOnALiteralHoldsForItsSubtreeOnly",
             sheet(kText + "<xsl:template match='/'><o xsl:version='2.0'><xsl:frob><xsl:fallback>"
                           "F</xsl:fallback></xsl:frob></o></xsl:template>"),
             "<r/>", "F"},
        Case{"DisableOutputEscaping",
             sheet("<xsl:template match='/'><r><xsl:text disable-output-escaping='yes'>&lt;b/&gt;"
                   "</xsl:text><xsl:value-of select='\"&lt;\"'/></r></xsl:template>"),
             "<r/>", std::string(kDecl) + "<r><b/>&lt;</r>"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kestro::testing
