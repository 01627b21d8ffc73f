// The XSLT functions the engine installs: current, generate-id, element-available,
// function-available, system-property, unparsed-entity-uri.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestro::testing {
namespace {

// Wraps a template body in a small stylesheet, runs it over a literal source and checks the exact
// text that comes out. The wrapper asks for text output, so no declaration or markup mixes with
// the expected string. It declares only the xsl prefix, which the test of an undeclared prefix
// relies on. The cases of the table share one runner and must succeed, while the two error tests
// each make their own runner and compare the failure text.
std::string sheet(const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text'/>" +
         body + "</xsl:stylesheet>";
}

// One row of the table. The name becomes the last part of the test's name, so it must be unique
// and made of letters, digits and underscores, or the suite can't be registered.
struct Case {
  const char *name;
  std::string stylesheet;
  std::string source;
  std::string expected;
};

class XSLTFunctionTest : public ::testing::TestWithParam<Case> {
protected:
  // The runner is made when the first case asks for it and then serves the later ones, so a case
  // must not count on what an earlier one left behind.
  static StylesheetRunner &runner() {
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

TEST_P(XSLTFunctionTest, Evaluates) {
  const Case &c = GetParam();
  const RunnerResult result = runner().run(c.stylesheet, c.source);
  // Stops here when the transform failed, so that the report shows the failure text and not also a
  // mismatch of the output.
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

// In the first case current() stays the i of the for-each while the step moves over its siblings:
// v='1' matches two of them, v='2' one, so the output is 212; taking the step's own node instead
// would give 333. In the namespace case r has the nodes xml, a and b, and each id matches just its
// own node, hence 111. The id of the empty set /.. is the empty string, which leaves nothing
// between the comma and the semicolon.
INSTANTIATE_TEST_SUITE_P(
    Cases, XSLTFunctionTest,
    ::testing::Values(
        Case{"CurrentIsNotTheStepContext",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:value-of "
                   "select='count(../i[@v = current()/@v])'/></xsl:for-each></xsl:template>"),
             "<r><i v='1'/><i v='2'/><i v='1'/></r>", "212"},
        Case{"GenerateIdIsStableAndDistinct",
             sheet("<xsl:template match='/'><xsl:value-of select='generate-id(r/i[1]) = "
                   "generate-id(r/i[1])'/>,<xsl:value-of select='generate-id(r/i[1]) = "
                   "generate-id(r/i[2])'/>,<xsl:value-of select='generate-id(/..)'/>;"
                   "<xsl:value-of select='string-length(generate-id()) &gt; 1'/>"
                   "</xsl:template>"),
             "<r><i/><i/></r>", "true,false,;true"},
        Case{"GenerateIdMakesAName",
             sheet("<xsl:template match='/'><xsl:for-each select='//node() | //@*'>"
                   "<xsl:element name='{generate-id()}'/></xsl:for-each>ok</xsl:template>"),
             "<r a='1'>t<i/></r>", "ok"},
        Case{"GenerateIdOfNamespaceNodesAreDistinct",
             sheet("<xsl:template match='/'><xsl:for-each select='r/namespace::*'><xsl:variable "
                   "name='me' select='generate-id()'/><xsl:value-of select='count(../namespace::*"
                   "[generate-id() = $me])'/></xsl:for-each></xsl:template>"),
             "<r xmlns:a='urn:a' xmlns:b='urn:b'/>", "111"},
        Case{"BuiltInRuleWritesNothingForNamespaceNodes",
             sheet("<xsl:template match='/'>[<xsl:apply-templates select='r/namespace::*'/>]"
                   "</xsl:template>"),
             "<r xmlns:a='urn:a'/>", "[]"},
        Case{"ElementAvailable",
             sheet("<xsl:template match='/'><xsl:value-of select='element-available(\"xsl:if\")'/>,"
                   "<xsl:value-of select='element-available(\"xsl:template\")'/>,<xsl:value-of "
                   "select='element-available(\"xsl:frob\")'/></xsl:template>"),
             "<r/>", "true,false,false"},
        Case{"FunctionAvailable",
             sheet("<xsl:template match='/'><xsl:value-of select='function-available(\"concat\")'/>,"
                   "<xsl:value-of select='function-available(\"current\")'/>,<xsl:value-of "
                   "select='function-available(\"no-such\")'/></xsl:template>"),
             "<r/>", "true,true,false"},
        Case{"SystemPropertyOfXSLT",
             sheet("<xsl:template match='/'><xsl:value-of select='system-property(\"xsl:version\")'/>,"
                   "<xsl:value-of select='system-property(\"xsl:vendor\")'/>,[<xsl:value-of "
                   "select='system-property(\"xsl:other\")'/>]</xsl:template>"),
             "<r/>", "1,Kestro,[]"},
        Case{"EnvironmentIsNotReadWithoutTheHostsLeave",
             sheet("<xsl:template match='/'>[<xsl:value-of select='system-property(\"HOME\")'/>]"
                   "</xsl:template>"),
             "<r/>", "[]"},
        Case{"UnparsedEntityURI",
             sheet("<xsl:template match='/'>[<xsl:value-of select='unparsed-entity-uri(\"pic\")'/>]"
                   "[<xsl:value-of select='unparsed-entity-uri(\"none\")'/>]</xsl:template>"),
             "<!DOCTYPE r [<!NOTATION gif SYSTEM 'image/gif'><!ENTITY pic SYSTEM "
             "'file:///pic.gif' NDATA gif>]><r/>",
             "[file:///pic.gif][]"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// An unknown name under a declared prefix yields an empty string, as the xsl:other case shows. A
// prefix without a declaration fails the transform instead.
TEST(XSLTFunctionErrorTest, UndeclaredPropertyPrefixIsAnError) {
  StylesheetRunner runner;
  const RunnerResult result = runner.run(
      sheet("<xsl:template match='/'><xsl:value-of select='system-property(\"q:x\")'/>"
            "</xsl:template>"),
      "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "The prefix 'q' is not declared.");
}

// The failure names the key() call, not the xsl:key declaration beside it. One i has v='1', so a
// key() that worked would make the stylesheet write 1.
TEST(XSLTFunctionErrorTest, KeyIsRefusedUntilKeysExist) {
  StylesheetRunner runner;
  const RunnerResult result = runner.run(
      sheet("<xsl:key name='k' match='i' use='@v'/><xsl:template match='/'><xsl:value-of "
            "select='count(key(\"k\", \"1\"))'/></xsl:template>"),
      "<r><i v='1'/></r>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "The function 'key' is not implemented.");
}

} // namespace
} // namespace kestro::testing
