// Variable and parameter lookup: names that look alike must still be told apart by
// their expanded names, and names written with different prefixes for one namespace
// must still meet.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestro::testing {
namespace {

// Checks which binding a variable reference finds when several names could be confused. Each row
// of the table is a stylesheet body wrapped here and run over an empty document, and its bindings
// carry distinct values, so the output shows which one was picked. The wrapper binds p and q to
// one namespace and r to another: $p:v and $q:v must meet, while $p:v and $r:v must not. A
// separate test at the end covers a name that has no binding at all.
std::string sheet(const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
         " xmlns:p='urn:a' xmlns:q='urn:a' xmlns:r='urn:b'>"
         "<xsl:output method='text'/>" +
         body + "</xsl:stylesheet>";
}

// Shared by the table's tests and the error test, and built on first use.
StylesheetRunner &runner() {
  static StylesheetRunner s_runner;
  return s_runner;
}

// Holds bare pointers, so a row must be made of string literals or other text that lives as long
// as the program.
struct LookupCase {
  const char *label;
  const char *body;
  const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookupCase. Without it, a parameter would be printed as raw bytes, which here are mere pointer
// values.
void PrintTo(const LookupCase &c, std::ostream *out) { *out << c.label; }

class VariableLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(VariableLookupTest, FindsTheBindingOfTheExpandedName) {
  const LookupCase &c = GetParam();
  const RunnerResult result = runner().run(sheet(c.body), "<doc/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
  // An unbound variable shows up as a warning and not as a failed run, so result.ok alone would
  // not reveal a lookup that found nothing.
  EXPECT_TRUE(result.warnings().empty());
}

// Names of one length that share their first and last letters, and names that share
// a local part but not a namespace, are kept apart wherever a lookup walks past them.
const LookupCase kCases[] = {
    {"LookAlikeLocals",
     "<xsl:template match='/'><xsl:variable name='abc' select='1'/>"
     "<xsl:variable name='axc' select='2'/><xsl:variable name='ayc' select='3'/>"
     "<xsl:value-of select='concat($abc, $axc, $ayc)'/></xsl:template>",
     "123"},
    {"LookAlikeLocalShadowsNothing",
     "<xsl:variable name='abc' select='\"g\"'/>"
     "<xsl:template match='/'><xsl:variable name='axc' select='\"l\"'/>"
     "<xsl:value-of select='concat($abc, $axc)'/></xsl:template>",
     "gl"},
    {"SameLocalOtherNamespace",
     "<xsl:template match='/'><xsl:variable name='p:v' select='\"a\"'/>"
     "<xsl:variable name='r:v' select='\"b\"'/><xsl:variable name='v' select='\"c\"'/>"
     "<xsl:value-of select='concat($p:v, $r:v, $v)'/></xsl:template>",
     "abc"},
    {"OtherPrefixSameNamespace",
     "<xsl:template match='/'><xsl:variable name='p:v' select='\"a\"'/>"
     "<xsl:value-of select='$q:v'/></xsl:template>",
     "a"},
    {"OtherPrefixGlobal",
     "<xsl:variable name='q:g' select='\"G\"'/>"
     "<xsl:template match='/'><xsl:value-of select='$p:g'/></xsl:template>",
     "G"},
    {"EndedScopeLeavesNoBinding",
     "<xsl:template match='/'><xsl:for-each select='*'><xsl:variable name='v' select='1'/>"
     "<xsl:value-of select='$v'/></xsl:for-each><xsl:variable name='v' select='2'/>"
     "<xsl:value-of select='$v'/></xsl:template>",
     "12"},
    {"TreeFragmentValue",
     "<xsl:template match='/'><xsl:variable name='abc'>t<b>u</b></xsl:variable>"
     "<xsl:variable name='axc' select='\"-\"'/>"
     "<xsl:value-of select='concat($abc, $axc, string-length($abc))'/></xsl:template>",
     "tu-2"},
    {"LocalShadowsGlobal",
     "<xsl:variable name='v' select='\"g\"'/>"
     "<xsl:template match='/'><xsl:value-of select='$v'/><xsl:variable name='v' select='\"l\"'/>"
     "<xsl:value-of select='$v'/></xsl:template>",
     "gl"},
    {"WithParamLookAlikes",
     "<xsl:template match='/'><xsl:call-template name='t'>"
     "<xsl:with-param name='axc' select='\"x\"'/><xsl:with-param name='abc' select='\"b\"'/>"
     "<xsl:with-param name='r:v' select='\"r\"'/>"
     "</xsl:call-template></xsl:template>"
     "<xsl:template name='t'><xsl:param name='abc' select='\"-\"'/>"
     "<xsl:param name='ayc' select='\"y\"'/><xsl:param name='p:v' select='\"p\"'/>"
     "<xsl:param name='r:v' select='\"-\"'/>"
     "<xsl:value-of select='concat($abc, $ayc, $p:v, $r:v)'/></xsl:template>",
     "bypr"},
    {"WithParamOtherPrefix",
     "<xsl:template match='/'><xsl:call-template name='t'>"
     "<xsl:with-param name='q:v' select='\"passed\"'/></xsl:call-template></xsl:template>"
     "<xsl:template name='t'><xsl:param name='p:v' select='\"default\"'/>"
     "<xsl:value-of select='$p:v'/></xsl:template>",
     "passed"},
    {"CallerLocalsAreNotSeen",
     "<xsl:variable name='v' select='\"g\"'/>"
     "<xsl:template match='/'><xsl:variable name='v' select='\"caller\"'/>"
     "<xsl:call-template name='t'/></xsl:template>"
     "<xsl:template name='t'><xsl:value-of select='$v'/></xsl:template>",
     "g"},
    // Rules applied inside a frame that binds a name: those that bind nothing, those
    // that take a parameter and their children in turn see the global, their own
    // parameter, and never the binding of the rule that applied them.
    {"AppliedRulesSeeNoCallerLocals",
     "<xsl:variable name='v' select='\"g\"'/>"
     "<xsl:template match='/'><xsl:variable name='v' select='\"caller\"'/>"
     "<xsl:apply-templates/><xsl:apply-templates><xsl:with-param name='v' select='\"p\"'/>"
     "</xsl:apply-templates><xsl:value-of select='$v'/></xsl:template>"
     "<xsl:template match='doc'><xsl:param name='v' select='\"d\"'/>"
     "<xsl:value-of select='$v'/><xsl:apply-templates select='@*'/>"
     "<xsl:call-template name='t'/></xsl:template>"
     "<xsl:template name='t'><xsl:value-of select='$v'/>;</xsl:template>",
     "dg;pg;caller"},
    {"UnclaimedParamIsNotSeen",
     "<xsl:variable name='v' select='\"g\"'/>"
     "<xsl:template match='/'><xsl:call-template name='t'>"
     "<xsl:with-param name='v' select='\"passed\"'/></xsl:call-template></xsl:template>"
     "<xsl:template name='t'><xsl:value-of select='$v'/></xsl:template>",
     "g"},
    {"EmptyNamespaceAgainstDefault",
     "<xsl:template match='/' xmlns='urn:a'><xsl:variable name='v' select='\"none\"'/>"
     "<xsl:variable name='p:v' select='\"a\"'/>"
     "<xsl:value-of select='concat($v, $p:v)'/></xsl:template>",
     "nonea"},
};

// WithParamLookAlikes shows how a row is read. The template takes "b" for abc; the passed axc
// matches no parameter, so ayc keeps its default "y"; p:v keeps "p" because the value passed as
// r:v is in another namespace; and r:v takes "r", giving "bypr". In AppliedRulesSeeNoCallerLocals
// the doc rule first prints its default d, then the passed p, the template it calls sees the
// global g both times, and the caller's own variable is intact at the end: "dg;pg;caller".
INSTANTIATE_TEST_SUITE_P(Names, VariableLookupTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LookupCase> &info) {
                           return std::string(info.param.label);
                         });

// Both bindings are near misses for $axc: abc has the same length and the same first and last
// letters, and r:axc has the same local part in another namespace. A lookup that compares too
// little would accept one of them.
TEST(VariableLookupErrorTest, LookAlikeOfAnUnboundNameIsNotFound) {
  const RunnerResult result = runner().run(
      sheet("<xsl:template match='/'><xsl:variable name='abc' select='1'/>"
            "<xsl:variable name='r:axc' select='2'/><xsl:value-of select='$axc'/></xsl:template>"),
      "<doc/>");
  // The run has to succeed even so: an undefined variable is reported as a warning and does not
  // stop the transform.
  ASSERT_TRUE(result.ok) << result.failure;
  // Compares the whole list, so the message must appear exactly once and with nothing beside it.
  EXPECT_EQ(result.warnings(), std::vector<std::string>{"The variable 'axc' is not defined."});
  // The near misses hold 1 and 2, so either digit in the output would mean that a wrong binding
  // was used. What else is written is left open.
  EXPECT_EQ(result.output.find_first_of("12"), std::string::npos) << result.output;
}

} // namespace
} // namespace kestro::testing
