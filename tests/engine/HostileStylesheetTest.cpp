// Stylesheets a fuzzer or a hostile author may write: ones that are not
// namespace-well-formed, ones that pass a parameter twice, ones that ask for the
// xml or xmlns prefixes and namespaces in results, and ones whose work or strings
// grow exponentially. Each must end in a result that reads back or in a clear error.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kestro::testing {
namespace {

// Feeds troublesome stylesheets to a StylesheetRunner and checks either the complete result or the
// text of the failure. Input comes from reproducer files in the test data directory, from strings
// assembled by sheet() and inTemplate(), and from generated recursive templates that grow by
// powers of two. Step and string limits are set on a runner before it runs and stay in force for
// later runs, so tests that set them create their own runner, while the namespace cases share one.
// Successful results are expected to start with the XML declaration held in kDecl.
const std::string kData = std::string(KESTRO_TEST_DATA) + "/engine/hostile/";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kXSL = "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'";

// A file that cannot be opened yields an empty string and no error. The caller relies on this to
// notice a missing reproducer.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Here the declarations are attribute text for the stylesheet element, so they must start with a
// space. The body is top-level content and has to bring its own templates.
std::string sheet(const std::string &body, const std::string &declarations = std::string()) {
  return "<xsl:stylesheet version='1.0' " + kXSL + declarations + ">" + body +
         "</xsl:stylesheet>";
}

// --- the reproducers ---------------------------------------------------------------------------

struct FileCase {
  const char *file;
  // Zero leaves the limit off, as it does for maxStringLength; the rows that expect a result pass
  // zero for both.
  std::size_t maxSteps;
  std::size_t maxStringLength;
  // Decides how expected is read: as the serialized result when true, as the whole failure message
  // when false.
  bool ok;
  std::string expected; ///< the result after the XML declaration, or the failure's text
};

class HostileFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(HostileFileTest, EndsSoundly) {
  const FileCase &c = GetParam();
  // A fresh runner for each case, since the limits set on it would otherwise carry over to the
  // next reproducer.
  StylesheetRunner runner;
  runner.setMaxSteps(c.maxSteps);
  runner.setMaxStringLength(c.maxStringLength);
  const std::string path = kData + c.file + ".xsl";
  // Checked first so that a missing or empty file is reported as such, and not as a transform that
  // failed with the wrong words.
  ASSERT_FALSE(readFile(path).empty()) << path;
  const RunnerResult result = runner.runFile(path, "<d/>");
  if (c.ok) {
    ASSERT_TRUE(result.ok) << result.failure;
    EXPECT_EQ(result.output, kDecl + c.expected);
  } else {
    ASSERT_FALSE(result.ok) << result.output;
    // The whole message is compared, so a stylesheet that fails for some other reason does not
    // pass as correctly refused.
    EXPECT_EQ(result.failure, c.expected);
  }
}

// Only the four exponential rows set a limit: two bound the steps and two the string length. 1 <<
// 20 is 1048576, and the reported 2097152 is exactly twice that, so the string refused is the
// first power of two past the limit. The other rows must end by themselves, with well-formed
// output or a message naming the offending name.
INSTANTIATE_TEST_SUITE_P(
    Reproducers, HostileFileTest,
    ::testing::Values(
        FileCase{"attribute-in-reserved-namespace", 0, 0, true, "<r xml:a=\"\" xml:b=\"\"/>"},
        FileCase{"attribute-reserved-prefix-other-namespace", 0, 0, true,
                 "<r xmlns:ns0=\"urn:o\" ns0:a=\"\" ns0:b=\"\"/>"},
        FileCase{"element-reserved-prefix-or-namespace", 0, 0, true,
                 "<out><ns0:a xmlns:ns0=\"urn:o\"/><ns1:b xmlns:ns1=\"urn:o\"/><xml:c/></out>"},
        FileCase{"stylesheet-duplicate-expanded-attribute", 0, 0, false,
                 "Namespaced Attribute x in 'urn:a' redefined"},
        FileCase{"stylesheet-name-not-qname", 0, 0, false, "Failed to parse QName ':e'"},
        FileCase{"stylesheet-reserved-namespace-declaration", 0, 0, false,
                 "Failed to parse QName 'xmlns:'"},
        FileCase{"stylesheet-dropped-namespace-declarations", 0, 0, true,
                 "<r><s/><s/><s/><s/><s/><s/></r>"},
        FileCase{"duplicate-with-param", 0, 0, false,
                 "Duplicate definition of xsl:with-param name=\"x\" element."},
        FileCase{"exponential-call-tree", 100000, 0, false,
                 "Infinite recursion was detected for element 'xsl:if (the transform has taken "
                 "more than 100000 steps, the limit set for it)'."},
        FileCase{"exponential-fragment-copy", 100000, 0, false,
                 "Infinite recursion was detected for element 'xsl:copy-of (the transform has "
                 "taken more than 100000 steps, the limit set for it)'."},
        FileCase{"exponential-text-merge", 0, 1 << 20, false,
                 "A string of 2097152 characters was built, past the limit of 1048576."},
        FileCase{"exponential-string-growth", 0, 1 << 20, false,
                 "A string of 2097152 characters was built, past the limit of 1048576."}),
    [](const ::testing::TestParamInfo<FileCase> &info) {
      // Test names may not contain hyphens, so they are dropped from the file name:
      // duplicate-with-param becomes duplicatewithparam. Two files whose names differ only in
      // hyphens would collide.
      std::string name;
      for (const char *p = info.param.file; *p != 0; ++p) {
        if (*p != '-') {
          name += *p;
        }
      }
      return name;
    });

// --- namespace-well-formedness -------------------------------------------------------------------

struct NamespaceCase {
  const char *name;
  // A complete document, because the same text is also parsed as a source and not only compiled.
  std::string stylesheet;
  std::string refusal; ///< what a namespace-aware parse of the same text says
};

class StylesheetNamespaceTest : public ::testing::TestWithParam<NamespaceCase> {
protected:
  // One runner serves all cases, so each refusal must leave it able to compile the next
  // stylesheet.
  static StylesheetRunner &runner() {
    static StylesheetRunner s_runner;
    return s_runner;
  }
};

// The stylesheet is refused with the words the same text gets as a source document.
TEST_P(StylesheetNamespaceTest, RefusedAsASourceIsRefused) {
  const NamespaceCase &c = GetParam();
  // First use of the text: as a stylesheet. The source is trivial and well-formed, so the failure
  // can only be about the stylesheet.
  const RunnerResult compiled = runner().run(c.stylesheet, "<d/>");
  ASSERT_FALSE(compiled.ok) << compiled.output;
  EXPECT_EQ(compiled.failure, c.refusal);
  // Second use: the text becomes the source of a stylesheet that does nothing but write ok. Since
  // that stylesheet is valid, the refusal comes from parsing the source, and both paths must
  // report it in the same words.
  const RunnerResult asSource =
      runner().run(sheet("<xsl:template match='/'>ok</xsl:template>"), c.stylesheet);
  ASSERT_FALSE(asSource.ok) << asSource.output;
  EXPECT_EQ(asSource.failure, c.refusal);
}

// Kept apart from inTemplate() for the tests that need further templates next to the one for the
// root.
const std::string kTemplateOpen = "<xsl:template match='/'>";
const std::string kTemplateClose = "</xsl:template>";

std::string inTemplate(const std::string &body) {
  return sheet(kTemplateOpen + body + kTemplateClose);
}

// Some rows turn on scope. In OneExpandedAttributeNameTwice, f inherits the prefix a and binds b
// to the same URI, so a:x and b:x on f are one name; the a:x on the outer e does not count, being
// on another element. PrefixOutOfScope uses q on a sibling after the element that declared it has
// ended. The last row writes its own root element, because the clash must sit on xsl:stylesheet
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, StylesheetNamespaceTest,
    ::testing::Values(
        NamespaceCase{"EmptyDeclaredPrefix", inTemplate("<r xmlns:='urn:q'/>"),
                      "Failed to parse QName 'xmlns:'"},
        NamespaceCase{"ElementNameWithLeadingColon", inTemplate("<:e/>"),
                      "Failed to parse QName ':e'"},
        NamespaceCase{"ElementNameWithTrailingColon", inTemplate("<a:/>"),
                      "Failed to parse QName 'a:'"},
        NamespaceCase{"ElementNameWithTwoColons", inTemplate("<a::b xmlns:a='urn:a'/>"),
                      "Failed to parse QName 'a:'"},
        NamespaceCase{"AttributeNameWithTwoPrefixes", inTemplate("<e a:b:c='1' xmlns:a='urn:a'/>"),
                      "Failed to parse QName 'a:b:'"},
        NamespaceCase{"AttributeNameWithLeadingColon", inTemplate("<e :a='1'/>"),
                      "Failed to parse QName ':a'"},
        NamespaceCase{"UndeclaredElementPrefix", inTemplate("<q:e/>"),
                      "Namespace prefix q on e is not defined"},
        NamespaceCase{"XMLNSAsElementPrefix", inTemplate("<xmlns:e/>"),
                      "Namespace prefix xmlns on e is not defined"},
        NamespaceCase{"UndeclaredAttributePrefix", inTemplate("<e q:a='1'/>"),
                      "Namespace prefix q for a on e is not defined"},
        // Out of scope once the declaring element has ended.
        NamespaceCase{"PrefixOutOfScope", inTemplate("<a xmlns:q='urn:q'/><q:b/>"),
                      "Namespace prefix q on b is not defined"},
        NamespaceCase{"OneExpandedAttributeNameTwice",
                      inTemplate("<e xmlns:a='urn:a' a:x='1'><f a:x='2' xmlns:b='urn:a' "
                                 "b:x='3'/></e>"),
                      "Namespaced Attribute x in 'urn:a' redefined"},
        // What the reader skips must be namespace-well-formed too.
        NamespaceCase{"InsideAnIgnoredTopLevelElement",
                      sheet("<f:data xmlns:f='urn:f'><q:item/></f:data>"),
                      "Namespace prefix q on item is not defined"},
        NamespaceCase{"OnTheStylesheetElement",
                      "<xsl:stylesheet version='1.0' " + kXSL +
                          " xmlns:a='urn:a' xmlns:b='urn:a' a:x='1' b:x='2'/>",
                      "Namespaced Attribute x in 'urn:a' redefined"}),
    [](const ::testing::TestParamInfo<NamespaceCase> &info) {
      // These names are already plain letters and can be used as they are, unlike the hyphenated
      // file names above.
      return std::string(info.param.name);
    });

// Namespace-well-formed uses of the same names still compile and run.
TEST(StylesheetNamespaceAcceptedTest, WellFormedUsesCompile) {
  StylesheetRunner runner;
  // The three attributes named x differ in namespace: none, urn:a and urn:b. Inside s the prefix a
  // is bound to another URI, and q is declared on the very element that uses it. None of these may
  // be mistaken for a duplicate or an undeclared prefix.
  const RunnerResult result = runner.run(
      sheet(kTemplateOpen +
                "<r xmlns:xml='http://www.w3.org/XML/1998/namespace' xml:lang='en' x='0' "
                "a:x='1' b:x='2'><s xmlns:a='urn:other' a:x='3'/><q:t xmlns:q='urn:q'/></r>" +
                kTemplateClose,
            " xmlns:a='urn:a' xmlns:b='urn:b' exclude-result-prefixes='b'"),
      "<d/>");
  ASSERT_TRUE(result.ok) << result.failure;
  // The prefix b is declared in the result although exclude-result-prefixes lists it, because b:x
  // still needs it. The explicit declaration of xml is not written out, since that prefix is bound
  // by definition.
  EXPECT_EQ(result.output, kDecl + "<r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xml:lang=\"en\" x=\"0\" "
                                   "a:x=\"1\" b:x=\"2\"><s xmlns:a=\"urn:other\" a:x=\"3\"/>"
                                   "<q:t xmlns:q=\"urn:q\"/></r>");
}

// --- parameters passed twice ---------------------------------------------------------------------

TEST(DuplicateWithParamTest, RefusedForBothInstructionsWithItsLocation) {
  StylesheetRunner runner;
  // The target for the two call-template cases; without it they could fail for a missing template
  // instead of the repeated parameter.
  const std::string named = "<xsl:template name='t'><xsl:param name='x'/></xsl:template>";
  struct Case {
    const char *name;
    std::string instruction;
  };
  const Case cases[] = {
      {"call-template", "<xsl:call-template name='t'>\n<xsl:with-param name='x' select='1'/>\n"
                        "<xsl:with-param name='x' select='2'/></xsl:call-template>"},
      {"apply-templates", "<xsl:apply-templates>\n<xsl:with-param name='x' select='1'/>\n"
                          "<xsl:with-param name='x'>2</xsl:with-param></xsl:apply-templates>"},
      {"one expanded name, two prefixes",
       "<xsl:call-template name='t'>\n<xsl:with-param name='p:x' select='1'/>\n"
       "<xsl:with-param name='q:x' select='2' xmlns:q='urn:p'/></xsl:call-template>"},
  };
  for (const Case &c : cases) {
    const RunnerResult result =
        runner.run(sheet(kTemplateOpen + c.instruction + kTemplateClose + named,
                         " xmlns:p='urn:p'"),
                   "<d/>");
    ASSERT_FALSE(result.ok) << c.name;
    // rfind with position 0 matches only at the start, making this a prefix test. The quoted name
    // that follows is left open, as the cases spell it differently.
    EXPECT_EQ(result.failure.rfind("Duplicate definition of xsl:with-param name=", 0), 0u)
        << c.name << ": " << result.failure;
    ASSERT_FALSE(result.problems.empty()) << c.name;
    EXPECT_EQ(result.problems.back().line, 3) << c.name << ": the second xsl:with-param";
  }
}

TEST(DuplicateWithParamTest, DistinctNamesAndSeparateInstructionsAreFine) {
  StylesheetRunner runner;
  // The first call passes x and p:x, which share a local name but not a namespace, and writes 12.
  // The second passes x again, which is fine because duplicates are counted per instruction; its
  // p:x is empty, so it adds only 3.
  const RunnerResult result = runner.run(
      sheet(kTemplateOpen +
            "<xsl:call-template name='t'><xsl:with-param name='x' select='1'/>"
            "<xsl:with-param name='p:x' select='2'/></xsl:call-template>"
            "<xsl:call-template name='t'><xsl:with-param name='x' select='3'/>"
            "</xsl:call-template>" +
            kTemplateClose +
            "<xsl:template name='t'><xsl:param name='x'/><xsl:param name='p:x'/>"
            "<xsl:value-of select='concat($x, $p:x)'/></xsl:template>",
            " xmlns:p='urn:p'"),
      "<d/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "123");
}

// --- the host's limits -----------------------------------------------------------------------

// Doubles a string `n` times and writes its length.
std::string doubling(int n) {
  // The first call passes only n, so s starts from its default of one character. Each level passes
  // concat($s, $s) and n - 1 until n is 0, so the length written is 2 to the power n: 10 gives
  // 1024. The string is passed along and measured but not output.
  return sheet(kTemplateOpen + "<xsl:call-template name='d'><xsl:with-param name='n' select='" +
               std::to_string(n) + "'/></xsl:call-template>" + kTemplateClose +
               "<xsl:template name='d'><xsl:param name='s' select=\"'x'\"/>"
               "<xsl:param name='n'/><xsl:choose><xsl:when test='$n = 0'>"
               "<xsl:value-of select='string-length($s)'/></xsl:when><xsl:otherwise>"
               "<xsl:call-template name='d'><xsl:with-param name='s' select='concat($s, $s)'/>"
               "<xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
               "</xsl:otherwise></xsl:choose></xsl:template>");
}

TEST(TransformLimitTest, StringLengthLimitHoldsAtItsBound) {
  StylesheetRunner runner;
  runner.setMaxStringLength(1024);
  // Ten doublings build exactly 1024 characters, which shows that the limit is inclusive: a string
  // as long as the limit is still accepted.
  const RunnerResult atLimit = runner.run(doubling(10), "<d/>");
  ASSERT_TRUE(atLimit.ok) << atLimit.failure;
  EXPECT_EQ(atLimit.output, kDecl + "1024");
  // One more doubling jumps straight to 2048, the length the message reports. The limit was set
  // once and still applies to this later run.
  const RunnerResult past = runner.run(doubling(11), "<d/>");
  ASSERT_FALSE(past.ok) << past.output;
  EXPECT_EQ(past.failure, "A string of 2048 characters was built, past the limit of 1024.");
  // Other string functions go through the same check.
  const RunnerResult translated = runner.run(
      inTemplate("<xsl:value-of select=\"translate('" + std::string(1025, 'y') +
                 "', 'y', 'z')\"/>"),
      "<d/>");
  ASSERT_FALSE(translated.ok);
  EXPECT_EQ(translated.failure, "A string of 1025 characters was built, past the limit of 1024.");
}

TEST(TransformLimitTest, WithoutLimitsLongStringsAndLongRunsAreFine) {
  StylesheetRunner runner;
  // No limit is set on this runner, so sixteen doublings reach 65536 characters, well past the
  // bound used in the test above.
  const RunnerResult result = runner.run(doubling(16), "<d/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kDecl + "65536");
}

TEST(TransformLimitTest, StepLimitStopsARunOnceAndResetsForTheNext) {
  StylesheetRunner runner;
  runner.setMaxSteps(2000);
  // 2^5 calls fit; 2^12 do not.
  const auto tree = [](int n) {
    // Each call with n above 0 makes two calls with n - 1, and each call that reaches 0 writes one
    // dot. That is 2 to the power n dots from 2 to the power n + 1, less one, calls: n = 5 gives
    // 32 dots from 63 calls, while n = 12 would need 8191 calls, far over the limit of 2000 steps.
    return sheet(kTemplateOpen + "<xsl:call-template name='t'><xsl:with-param name='n' select='" +
                 std::to_string(n) + "'/></xsl:call-template>" + kTemplateClose +
                 "<xsl:template name='t'><xsl:param name='n'/><xsl:if test='$n &gt; 0'>"
                 "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/>"
                 "</xsl:call-template><xsl:call-template name='t'>"
                 "<xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
                 "</xsl:if><xsl:if test='$n = 0'>.</xsl:if></xsl:template>");
  };
  // The same stylesheet runs on two sources under one limit. Both must finish with all their dots,
  // since the steps are counted for each run and not summed.
  const std::vector<RunnerResult> twice = runner.runTwice(tree(5), "<d/>", "<e/>");
  ASSERT_EQ(twice.size(), 2u);
  for (const RunnerResult &run : twice) {
    ASSERT_TRUE(run.ok) << run.failure;
    EXPECT_EQ(run.output, kDecl + std::string(32, '.'));
  }
  // Uses the same runner after two good runs, so the limit is shown to be still in force and not
  // used up or cleared by them.
  const RunnerResult tooMuch = runner.run(tree(12), "<d/>");
  ASSERT_FALSE(tooMuch.ok) << tooMuch.output.size();
  // Only the part that states the limit is checked, because which element happens to be running
  // when the count is exceeded is not what this test is about.
  EXPECT_NE(tooMuch.failure.find("more than 2000 steps"), std::string::npos)
      << tooMuch.failure;
}

} // namespace
} // namespace kestro::testing
