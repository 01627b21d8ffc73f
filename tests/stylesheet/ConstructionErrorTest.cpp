// Broken stylesheets: compilation fails as a whole with the exact message, at the
// line of the offending element.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// A broken stylesheet and the failure it must produce. One test body checks the rows listed in the
// instantiation below, so a new case needs only a new row.
struct Case {
  // Becomes the suffix of the test's name through the lambda that closes the instantiation.
  // GoogleTest needs it to be unique within the suite and made of ASCII letters, digits or
  // underscores.
  const char *name;
  std::string stylesheet;
  // Compared as a whole rather than searched for, so quotes, full stops and, in the two xsl:key
  // rows, the line break and the list of remaining tokens all count.
  std::string message;
  long line;
};

class ConstructionErrorTest : public ::testing::TestWithParam<Case> {
protected:
  // The parameterised cases in one process share this runner, which is built on the first call. A
  // failed compilation must therefore leave nothing behind that changes the next case, and no case
  // may rely on an earlier one, because a test filter can run it alone.
  static StylesheetRunner &runner() {
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

std::string sheet(const std::string &body, const std::string &attributes = " version='1.0'") {
  return "<xsl:stylesheet" + attributes +
         " xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n" + body + "\n</xsl:stylesheet>";
}

TEST_P(ConstructionErrorTest, FailsWithMessageAndLocation) {
  const Case &c = GetParam();
  // The source document is as small as it can be, because the run is expected to fail while the
  // stylesheet is compiled.
  const RunnerResult result = runner().run(c.stylesheet, "<r/>");
  // Stops here if the run succeeded, since the checks below describe a failure; the unexpected
  // output is printed to show what was accepted.
  ASSERT_FALSE(result.ok) << result.output;
  EXPECT_EQ(result.failure, c.message);
  // A failed compilation must not leave partial output either.
  EXPECT_TRUE(result.output.empty()) << result.output;
  const std::vector<std::string> errors = result.errors();
  // Has to be an ASSERT: front() on an empty vector is undefined behaviour, so the test must end
  // before it.
  ASSERT_FALSE(errors.empty());
  // Only the first error is fixed; further errors may follow it without failing the case.
  EXPECT_EQ(errors.front(), c.message);
  bool located = false;
  // Looks for the first problem with classification 2 and checks its position. Problems of other
  // classifications that come earlier are passed over, and later ones are not looked at because of
  // the break.
  for (const RunnerProblem &problem : result.problems) {
    if (problem.classification == 2) {
      EXPECT_EQ(problem.line, c.line) << problem.message;
      // A substring is enough here, so the system id may carry a path or scheme in front of the
      // file name.
      EXPECT_NE(problem.systemId.find("stylesheet.xsl"), std::string::npos) << problem.systemId;
      located = true;
      break;
    }
  }
  // Without this flag, a run that reported no problem of that classification would skip both
  // expectations in the loop and still pass.
  EXPECT_TRUE(located);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConstructionErrorTest,
    ::testing::Values(
        Case{"MissingVersion", sheet("<xsl:template match='/'/>", ""),
             "The stylesheet element did not specify a version attribute.", 1},
        Case{"UnknownXSLTElement", sheet("<xsl:frobnicate/>"),
             "The element xsl:frobnicate is an unknown XSLT element.", 2},
        Case{"TemplateWithoutMatchOrName", sheet("<xsl:template/>"),
             "The element 'xsl:template' requires either a 'name' or 'match' attribute.", 2},
        Case{"ValueOfWithoutSelect", sheet("<xsl:template match='/'>\n<xsl:value-of/>\n</xsl:template>"),
             "The element 'xsl:value-of' must have a 'select' attribute.", 3},
        Case{"InvalidAttribute", sheet("<xsl:template match='/' bogus='1'/>"),
             "'xsl:template' has an invalid 'bogus' attribute.", 2},
        Case{"IllegalYesNoValue",
             sheet("<xsl:template match='/'><xsl:message terminate='maybe'/></xsl:template>"),
             "The element 'xsl:message' has an attribute 'terminate' with an illegal value of "
             "'maybe'.",
             2},
        Case{"UndeclaredPrefixInQName", sheet("<xsl:template name='p:x'/>"),
             "The prefix 'p' is not declared.", 2},
        Case{"InvalidQName", sheet("<xsl:template name='1x'/>"),
             "The attribute 'name' has a value '1x' which is not a valid QName.", 2},
        Case{"ImportAfterOtherElements",
             sheet("<xsl:template match='/'/>\n<xsl:import href='other.xsl'/>"),
             "Imports can only occur as the first elements in the stylesheet.", 3},
        Case{"InstructionAtTopLevel", sheet("<xsl:value-of select='1'/>"),
             "The element 'xsl:value-of' is not allowed at this position in the stylesheet.",
             2},
        Case{"TemplateInsideATemplate",
             sheet("<xsl:template match='/'>\n<xsl:template match='x'/></xsl:template>"),
             "The element 'xsl:template' is not allowed inside a template.", 3},
        Case{"WhenOutsideChoose",
             sheet("<xsl:template match='/'>\n<xsl:when test='1'/></xsl:template>"),
             "Element 'xsl:when' not parented by 'xsl:choose'.", 3},
        Case{"WhenAfterOtherwise",
             sheet("<xsl:template match='/'><xsl:choose><xsl:otherwise/>\n<xsl:when "
                   "test='1'/></xsl:choose></xsl:template>"),
             "The element 'xsl:when' is not allowed at this position in the stylesheet.", 3},
        Case{"StrayWithParam",
             sheet("<xsl:template match='/'>\n<xsl:with-param name='x'/></xsl:template>"),
             "The element 'xsl:with-param' is not allowed at this position in the stylesheet.",
             3},
        Case{"CallTemplateToUnknownName",
             sheet("<xsl:template match='/'>\n<xsl:call-template name='nope'/></xsl:template>"),
             "The template name specified in the 'xsl:call-template' instruction was not "
             "found.",
             3},
        Case{"DuplicateNamedTemplate",
             sheet("<xsl:template name='t'/>\n<xsl:template name='t'/>"),
             "The stylesheet already has a template with the expanded name 't'.", 3},
        Case{"DuplicateGlobalVariable",
             sheet("<xsl:variable name='v'/>\n<xsl:param name='v'/>"),
             "A global variable or parameter with this name has already been declared.", 3},
        Case{"UnmatchedBraceInAVT", sheet("<xsl:template match='/'>\n<a b='x}y'/></xsl:template>"),
             "An unmatched '}' was found.", 3},
        Case{"MissingBraceInAVT", sheet("<xsl:template match='/'>\n<a b='{x'/></xsl:template>"),
             "The attribute value template is missing a '}' brace.", 3},
        Case{"BraceInsideAVTExpression",
             sheet("<xsl:template match='/'>\n<a b='{a{b}'/></xsl:template>"),
             "The brace '{' cannot appear within an expression.", 3},
        Case{"TextAtTopLevel", sheet("stray text"),
             "Character data is not allowed at this position in the stylesheet.", 3},
        Case{"IllegalXmlSpace",
             sheet("<xsl:template match='/' xml:space='sometimes'/>"),
             "The element 'xsl:template' has an attribute 'xml:space' with an illegal value of "
             "'sometimes'.",
             2},
        Case{"UnknownAttributeSet",
             sheet("<xsl:template match='/'>\n<xsl:element name='e' use-attribute-sets='nope'/>"
                   "</xsl:template>"),
             "'xsl:attribute-set' is an unknown node type.", 3},
        Case{"ParamAfterInstruction",
             sheet("<xsl:template match='/'><a/>\n<xsl:param name='p'/></xsl:template>"),
             "The element 'xsl:param' is not allowed at this position in the stylesheet.", 3},
        Case{"StylesheetLevelIllegalAttribute", sheet("", " version='1.0' bogus='1'"),
             "The element 'xsl:stylesheet' has an illegal attribute 'bogus'.", 1},
        Case{"ConflictingDecimalFormats",
             sheet("<xsl:decimal-format name='d' minus-sign='~'/>\n<xsl:decimal-format "
                   "name='d' minus-sign='_'/>"),
             "Duplicate definition of xsl:decimal-format element.", 3},
        // A symbol of two characters is only a warning (the default is kept).
        Case{"DecimalFormatUnknownAttribute", sheet("<xsl:decimal-format\n colour='red'/>"),
             "'xsl:decimal-format' has an invalid 'colour' attribute.", 3},
        Case{"LocalShadowsLocal",
             sheet("<xsl:template match='/'><xsl:param name='v'/><a>\n<xsl:variable "
                   "name='v'/></a></xsl:template>"),
             "A variable or parameter with this name has already been declared in this "
             "template.",
             3},
        Case{"UnknownElementOutsideAForwardsCompatibleLiteral",
             sheet("<xsl:template match='/'><o xsl:version='2.0'/>\n<xsl:frob/>"
                   "</xsl:template>"),
             "The element xsl:frob is an unknown XSLT element.", 3},
        Case{"ElementInsideXslText",
             sheet("<xsl:template match='/'><xsl:text>a\n<b/></xsl:text></xsl:template>"),
             "The element 'b' is not allowed at this position in the stylesheet.", 3},
        Case{"LiteralResultStylesheetWithoutVersion", "<out/>",
             "The stylesheet element did not specify a version attribute.", 1},
        // The same text compiled first where it is allowed must still be refused where
        // key() or variables are not.
        Case{"KeyCallInKeyAfterTheSameTextInATemplate",
             sheet("<xsl:template match='/'><xsl:value-of select=\"key('k', 'x')\"/>"
                   "</xsl:template>\n<xsl:key name='k' match='a' use=\"key('k', 'x')\"/>"),
             "The value of either the 'use' attribute or the 'match' attribute of xsl:key "
             "cannot contain a call to the key() function.\nexpression = 'key('k', 'x')' "
             "Remaining tokens are:  ('key' '(' ''k'' ',' ''x'' ')')",
             3},
        Case{"VariableInKeyAfterTheSameTextInATemplate",
             sheet("<xsl:variable name='v' select='1'/><xsl:template match='/'>"
                   "<xsl:value-of select='$v'/></xsl:template>\n<xsl:key name='k' match='a' "
                   "use='$v'/>"),
             "A variable reference is allowed in a match pattern or expression in this "
             "context.\nexpression = '$v' Remaining tokens are:  ( '' 'v')",
             3}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The same kind of element that fails under version 1.0 in the UnknownXSLTElement row is accepted
// here, because version 2.0 switches on forwards-compatible processing. At the top level it is
// ignored; inside the template its xsl:fallback runs, which gives the F before ok.
TEST(ConstructionErrorTest, UnknownElementIsAcceptedInForwardsCompatibleMode) {
  // A plain TEST does not derive from the fixture class, so it cannot reach the shared runner and
  // makes its own.
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:output method='text'/><xsl:frobnicate/><xsl:template match='/'>"
                       "<xsl:frob><xsl:fallback>F</xsl:fallback></xsl:frob>ok</xsl:template>",
                       " version='2.0'"),
                 "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "Fok");
}

// An element in a foreign namespace is skipped together with its children. The nested xsl:template
// matches the same root node as the real one, so if the compiler went into f:data, WRONG could
// reach the output or the compilation could fail.
TEST(ConstructionErrorTest, ForeignTopLevelElementsAreIgnoredWithTheirContent) {
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:output method='text'/><f:data xmlns:f='urn:f'><xsl:template "
                       "match='/'>WRONG</xsl:template></f:data><xsl:template match='/'>ok"
                       "</xsl:template>"),
                 "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // The text output method writes no XML declaration, so the output can be compared exactly.
  EXPECT_EQ(result.output, "ok");
}

} // namespace
} // namespace kestro::testing
