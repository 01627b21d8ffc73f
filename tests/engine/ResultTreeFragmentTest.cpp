// Variables with content: the fragment each makes, seen as a string, copied to the
// result and walked as nodes. Most such fragments hold text alone and are kept as
// text until their tree is needed; the cases check that every use sees the tree the
// content describes, in whatever order the uses come.
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace kestro;

std::string sheet(const std::string &output, const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
         " xmlns:exsl='http://exslt.org/common' exclude-result-prefixes='exsl'>" +
         output + "<xsl:template match='/'>" + body + "</xsl:template></xsl:stylesheet>";
}

const std::string kText = "<xsl:output method='text'/>";
const std::string kXml = "<xsl:output omit-xml-declaration='yes'/>";

struct Case {
  const char *name;
  std::string stylesheet;
  std::string expected;
};

class ResultTreeFragmentTest : public ::testing::TestWithParam<Case> {
protected:
  static void SetUpTestSuite() { KestroTransformer::initialize(); }
  static void TearDownTestSuite() { KestroTransformer::terminate(); }
};

TEST_P(ResultTreeFragmentTest, ProducesExactOutput) {
  const Case &c = GetParam();
  KestroTransformer transformer;
  std::istringstream source("<r><i>4</i><i>1</i></r>");
  std::istringstream stylesheet(c.stylesheet);
  std::ostringstream out;
  ASSERT_EQ(transformer.transform(XSLTInputSource(&source), XSLTInputSource(&stylesheet),
                                  XSLTResultTarget(out)),
            0)
      << transformer.getLastError();
  EXPECT_EQ(out.str(), c.expected);
}

// Describes the nodes of $v: for each child its kind and string value.
const std::string kShape =
    "<xsl:for-each select='exsl:node-set($v)/node()'>"
    "<xsl:choose><xsl:when test='self::text()'>T</xsl:when>"
    "<xsl:when test='self::comment()'>C</xsl:when>"
    "<xsl:when test='self::processing-instruction()'>P</xsl:when>"
    "<xsl:otherwise>E</xsl:otherwise></xsl:choose>(<xsl:value-of select='.'/>)"
    "</xsl:for-each>";

INSTANTIATE_TEST_SUITE_P(
    Fragments, ResultTreeFragmentTest,
    ::testing::Values(
        // Pieces of text from several instructions make one text node.
        Case{"TextPiecesMakeOneTextNode",
             sheet(kText, "<xsl:variable name='v'>a<xsl:value-of select='r/i[1]'/>"
                          "<xsl:text>b</xsl:text><xsl:for-each select='r/i'>"
                          "<xsl:value-of select='.'/></xsl:for-each></xsl:variable>"
                          "<xsl:value-of select='count(exsl:node-set($v)/node())'/>:" +
                              kShape),
             "1:T(a4b41)"},
        Case{"EmptyContentHasNoNodesButIsTrue",
             sheet(kText, "<xsl:variable name='v'><xsl:if test='false()'>x</xsl:if>"
                          "</xsl:variable>[<xsl:copy-of select='$v'/>]"
                          "<xsl:value-of select=\"concat(count(exsl:node-set($v)/node()), "
                          "' ', boolean($v), ' ', string-length($v))\"/>"),
             "[]0 true 0"},
        Case{"TextAsStringNumberAndBoolean",
             sheet(kText, "<xsl:variable name='v'><xsl:value-of select='r/i[1]'/>"
                          "<xsl:value-of select='r/i[2]'/></xsl:variable>"
                          "<xsl:value-of select=\"concat($v + 1, ' ', $v = '41', ' ', "
                          "$v = r/i, ' ', string-length($v), ' ', boolean($v))\"/>"),
             "42 true false 2 true"},
        // Copied text is escaped as text written directly would be.
        Case{"CopiedTextIsEscaped",
             sheet(kXml, "<xsl:variable name='v'>a&lt;b&amp;c</xsl:variable>"
                         "<out><xsl:copy-of select='$v'/><xsl:copy-of select='$v'/></out>"),
             "<out>a&lt;b&amp;ca&lt;b&amp;c</out>"},
        // The fragment's text node has the fragment's root for parent, and the same
        // identity each time it is reached.
        Case{"TextNodeHasOneIdentityAndARoot",
             sheet(kText, "<xsl:variable name='v'>t</xsl:variable>"
                          "<xsl:variable name='n' select='exsl:node-set($v)/text()'/>"
                          "<xsl:value-of select=\"concat(generate-id($n) = "
                          "generate-id(exsl:node-set($v)/text()), ' ', "
                          "count($n/..), ' ', count($n/../..), ' ', "
                          "generate-id($n) = generate-id(/r/i[1]/text()))\"/>"),
             "true 1 0 false"},
        // The value is the same whichever use comes first.
        Case{"StringAfterTree",
             sheet(kText, "<xsl:variable name='v'>xy</xsl:variable>" + kShape +
                              "<xsl:value-of select='concat(\" \", $v, string-length($v))'/>"),
             "T(xy) xy2"},
        Case{"TreeAfterCopy",
             sheet(kText, "<xsl:variable name='v'>xy</xsl:variable><xsl:copy-of select='$v'/>"
                          "|" + kShape + "|<xsl:copy-of select='$v'/>"),
             "xy|T(xy)|xy"},
        // Text on either side of other nodes stays in order and is not merged across.
        Case{"TextAroundAnElement",
             sheet(kXml, "<xsl:variable name='v'>a<b>c</b>d</xsl:variable>"
                         "<out><xsl:copy-of select='$v'/>|" + kShape + "</out>"),
             "<out>a<b>c</b>d|T(a)E(c)T(d)</out>"},
        Case{"TextAroundACommentAndAnInstruction",
             sheet(kXml, "<xsl:variable name='v'>a<xsl:comment>c</xsl:comment>b"
                         "<xsl:processing-instruction name='p'>q</xsl:processing-instruction>"
                         "</xsl:variable><out><xsl:copy-of select='$v'/>|" + kShape + "</out>"),
             "<out>a<!--c-->b<?p q?>|T(a)C(c)T(b)P(q)</out>"},
        Case{"CommentAlone",
             sheet(kXml, "<xsl:variable name='v'><xsl:comment>c</xsl:comment></xsl:variable>"
                         "<out><xsl:copy-of select='$v'/>|" + kShape + "</out>"),
             "<out><!--c-->|C(c)</out>"},
        // Text written without escaping keeps its own node, with the text either side
        // escaped as usual.
        Case{"UnescapedTextBetweenText",
             sheet(kXml, "<xsl:variable name='v'>&lt;<xsl:value-of select=\"'&lt;i/&gt;'\" "
                         "disable-output-escaping='yes'/>&amp;</xsl:variable>"
                         "<out><xsl:copy-of select='$v'/>|<xsl:value-of select='$v'/></out>"),
             "<out>&lt;<i/>&amp;|&lt;&lt;i/&gt;&amp;</out>"},
        // Unescaped text inside an element, copied into another fragment and back out,
        // and copied into an attribute, where nothing is written unescaped.
        Case{"UnescapedTextInsideAnElement",
             sheet(kXml, "<xsl:variable name='a'><e>&lt;<xsl:value-of select=\"'&lt;i/&gt;'\" "
                         "disable-output-escaping='yes'/></e></xsl:variable>"
                         "<xsl:variable name='b'><xsl:copy-of select='$a'/></xsl:variable>"
                         "<out><xsl:attribute name='q'><xsl:copy-of select='$a'/></xsl:attribute>"
                         "<xsl:copy-of select='$b'/>|<xsl:copy-of select='exsl:node-set($a)'/>"
                         "</out>"),
             "<out q=\"&lt;&lt;i/&gt;\"><e>&lt;<i/></e>|<e>&lt;<i/></e></out>"},
        // A fragment copied into another fragment joins its text.
        Case{"CopiedIntoAnotherFragment",
             sheet(kText, "<xsl:variable name='a'>x</xsl:variable>"
                          "<xsl:variable name='e'/>"
                          "<xsl:variable name='v'>w<xsl:copy-of select='$e'/>"
                          "<xsl:copy-of select='$a'/>y<xsl:copy-of select='$a'/></xsl:variable>"
                          "<xsl:value-of select='count(exsl:node-set($v)/node())'/>" + kShape),
             "1T(wxyx)"},
        // Parameters with content, passed down and copied into an attribute.
        Case{"ParameterCopiedIntoAttribute",
             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" +
                 kXml +
                 "<xsl:template match='/'><xsl:call-template name='t'><xsl:with-param "
                 "name='p'>a&quot;<xsl:value-of select='r/i[2]'/></xsl:with-param>"
                 "</xsl:call-template></xsl:template><xsl:template name='t'>"
                 "<xsl:param name='p'/><out><xsl:attribute name='q'><xsl:copy-of "
                 "select='$p'/></xsl:attribute><xsl:copy-of select='$p'/></out>"
                 "</xsl:template></xsl:stylesheet>",
             "<out q=\"a&quot;1\">a\"1</out>"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
