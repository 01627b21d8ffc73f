// xsl:number counting (level, count, from) and formatting: stylesheet + source -> exact
// output.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Wraps one xsl:number instruction, or a short template body, in a complete stylesheet, runs it
// over a small source and compares the text output character by character. The builders sheet,
// each and value make the stylesheet strings, and the parameter tables pair them with a source and
// an expected result. Successful runs and expected failures have separate fixtures, because one
// checks the output and the other the failure text. A last test runs one stylesheet over two
// sources in turn.
std::string sheet(const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text' encoding='UTF-8'/>" +
         body + "</xsl:stylesheet>";
}

// Numbers every node of `select` with the given xsl:number attributes, a space after
// each.
std::string each(const std::string &select, const std::string &attributes) {
  // The select is placed between double quotes, so an expression passed here may hold single
  // quotes but no double quote or bare less-than sign. The attributes go in as raw markup and
  // bring their own quotes. The separating space sits in xsl:text because a text node of nothing
  // but whitespace would be stripped from the stylesheet.
  return sheet("<xsl:template match='/'><xsl:for-each select=\"" + select +
               "\"><xsl:number " + attributes +
               "/><xsl:text> </xsl:text></xsl:for-each></xsl:template>");
}

// Runs xsl:number once, at the document root, with no separator after it. The expected string is
// therefore the formatted number alone, which suits cases where a value attribute supplies the
// number and no nodes are counted.
std::string value(const std::string &attributes) {
  return sheet("<xsl:template match='/'><xsl:number " + attributes + "/></xsl:template>");
}

struct Case {
  // Becomes the last part of the test's name, so it must be unique within its suite and hold only
  // characters that GoogleTest accepts there: letters, digits and underscores.
  const char *name;
  std::string stylesheet;
  std::string source;
  // Compared whole, so for stylesheets made by each it includes the space written after the last
  // number.
  std::string expected;
};

// One fixture serves both the Counting and the Formats tables; a new table only needs another
// instantiation with its own prefix.
class NumberTest : public ::testing::TestWithParam<Case> {};

TEST_P(NumberTest, ProducesExactOutput) {
  // One runner is built on first use and then shared by the cases of both tables that run in this
  // process. A case must therefore not depend on what an earlier run left behind.
  static StylesheetRunner s_runner;
  const Case &c = GetParam();
  const RunnerResult result = s_runner.run(c.stylesheet, c.source);
  // Stops here on a failed run, so the report shows the reason and not a misleading difference in
  // output.
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

// The third i holds two more, so //i visits six nodes on two levels. Among the children of r, the
// i elements are numbered 1 to 4 by name, but 1, 3, 4 and 6 when j is counted too.
const std::string kList = "<r><i/><j/><i/><i><i/><i/></i><j/><i/></r>";
// Six fig elements at three depths: in a chapter, in a section and directly under doc. The t and p
// elements are there to be passed over, or counted when the pattern is '*': the first fig is then
// 1.1.2, because t comes before it.
const std::string kBook = "<doc><ch><t/><fig/><sec><fig/><fig/></sec></ch><fig/><ch><fig/>"
                          "<sec><p/><fig/></sec></ch></doc>";

// Expected strings list the numbers in the order of processing. For Multiple, the first fig in the
// first sec gives 1.2.1: first ch, then sec as the second counted child after a fig, then the
// first fig inside it. For AnyCountsAncestors the first ch takes 1, so its fig elements start at
// 2, and the second ch takes 6, so the last two are 7 and 8.
INSTANTIATE_TEST_SUITE_P(
    Counting, NumberTest,
    ::testing::Values(
        Case{"SingleDefaultCountsSameName", each("//i", ""), kList, "1 2 3 1 2 4 "},
        Case{"SingleWithCount", each("//i", "count='i|j'"), kList, "1 3 4 1 2 6 "},
        // The counted node is an ancestor of the current node.
        Case{"SingleCountsAnAncestor", each("//p", "count='ch'"), kBook, "2 "},
        // The search for the counted ancestor ends at the nearest from ancestor.
        Case{"SingleHonoursFrom", each("//p", "count='ch' from='sec'"), kBook, " "},
        Case{"SingleFromAboveTheCountedNode", each("//p", "count='ch' from='doc'"), kBook,
             "2 "},
        Case{"SingleCountMatchingNothingWritesNothing", each("//i", "count='k'"), kList,
             "      "},
        Case{"Multiple", each("//fig", "level='multiple' count='ch|sec|fig'"), kBook,
             "1.1 1.2.1 1.2.2 2 3.1 3.2.1 "},
        Case{"MultipleFormatTokens",
             each("//fig", "level='multiple' count='ch|sec|fig' format='1.a.i'"), kBook,
             "1.a 1.b.i 1.b.ii 2 3.a 3.b.i "},
        Case{"MultipleFrom", each("//fig", "level='multiple' count='ch|sec|fig' from='ch'"),
             kBook, "1 2.1 2.2 2 1 2.1 "},
        // More numbers than format tokens: the last token and separator repeat.
        Case{"MultipleDefaultSeparator",
             each("//fig", "level='multiple' count='*' format='(1)'"), kBook,
             "(1.1.2) (1.1.3.1) (1.1.3.2) (1.2) (1.3.1) (1.3.2.2) "},
        Case{"AnyThroughTheDocument", each("//fig", "level='any'"), kBook,
             "1 2 3 4 5 6 "},
        // Counting restarts after the nearest earlier node matching from; the figures
        // inside the first chapter are before the figure that follows it.
        Case{"AnyFrom", each("//fig", "level='any' from='ch'"), kBook, "1 2 3 4 1 2 "},
        Case{"AnyCountsAncestors", each("//fig", "level='any' count='ch|fig'"), kBook,
             "2 3 4 5 7 8 "},
        // Level any always gives one number: none counted is 0.
        Case{"AnyNothingCountedIsZero", each("//t", "level='any' count='fig'"), kBook, "0 "},
        Case{"AttributeHasNoSiblings", each("//@a", ""), "<r><x a='1' b='2'/><y a='3'/></r>",
             "1 1 "},
        Case{"AttributesAreNotBeforeOthers", each("//@a", "level='any' count='@a'"),
             "<r><x a='1' b='2'/><y a='3'/><z><w a='4'/></z></r>", "1 1 1 "},
        Case{"TextNodes", each("//text()", ""), "<r>a<b/>b<!--c-->c<d>x</d></r>",
             "1 2 3 1 "},
        // Numbers follow document order whatever order the nodes are processed in,
        // remembered counts included.
        Case{"SortedProcessingKeepsDocumentNumbers",
             sheet("<xsl:template match='/'><xsl:for-each select='//i'><xsl:sort "
                   "select='position()' data-type='number' order='descending'/><xsl:number "
                   "level='any'/>,<xsl:number/>;</xsl:for-each></xsl:template>"),
             kList, "6,4;5,2;4,1;3,3;2,2;1,1;"},
        Case{"TwoNumbersKeepTheirOwnCounts",
             sheet("<xsl:template match='/'><xsl:for-each select='//i'><xsl:number/>/"
                   "<xsl:number count='i|j'/><xsl:text> </xsl:text></xsl:for-each></xsl:template>"),
             kList, "1/1 2/3 3/4 1/1 2/2 4/6 "},
        Case{"LongListInDocumentOrder",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i[position() mod 250 = "
                   "0]'><xsl:number level='any' grouping-separator=',' grouping-size='3'/>"
                   "<xsl:text> </xsl:text></xsl:for-each></xsl:template>"),
             [] {
               // Builds a thousand i elements under r. The stylesheet picks positions 250, 500,
               // 750 and 1000, so the counts must be right across long gaps between numbered
               // nodes, and the last one also shows the grouping as 1,000.
               std::string source = "<r>";
               for (int n = 0; n < 1000; ++n) {
                 source += "<i/>";
               }
               return source + "</r>";
             }(),
             "250 500 750 1,000 "}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Formats, NumberTest,
    ::testing::Values(
        Case{"Parenthesised", each("//i", "format='(a) '"), kList,
             "(a)  (b)  (c)  (a)  (b)  (d)  "},
        Case{"ZeroPadded", each("//i", "format='001'"), kList, "001 002 003 001 002 004 "},
        Case{"Roman", each("//i", "format='I'"), kList, "I II III I II IV "},
        // The format is evaluated at the node: here the element name "i".
        Case{"FormatFromTemplate", each("//i", "format='{name()}'"), kList,
             "i ii iii i ii iv "},
        Case{"ValueRoman", value("value='1994' format='i'"), "<r/>", "mcmxciv"},
        Case{"ValueAlphabetic", value("value='28' format='A'"), "<r/>", "AB"},
        Case{"ValueGrouping",
             value("value='1234567' grouping-separator='.' grouping-size='2'"), "<r/>",
             "1.23.45.67"},
        Case{"GroupingSeparatorAlone", value("value='1234567' grouping-separator=','"),
             "<r/>", "1234567"},
        Case{"ValueRounds", value("value='2.5'"), "<r/>", "3"},
        Case{"ValueZero", value("value='0'"), "<r/>", "0"},
        Case{"ValueBelowOneHalf", value("value='0.3'"), "<r/>", "0.3"},
        Case{"ValueNegative", value("value='-1' format='i'"), "<r/>", "-1"},
        Case{"ValueNaN", value("value=\"number('x')\""), "<r/>", "NaN"},
        Case{"ValueInfinity", value("value='1 div 0'"), "<r/>", "Infinity"},
        // Large values are written in full, never wrapped to a machine word.
        Case{"ValueAbove32Bits", value("value='4294967297'"), "<r/>", "4294967297"},
        Case{"ValueAbove64Bits", value("value='100000000000000000000'"), "<r/>",
             "100000000000000000000"},
        Case{"GreekAlphabeticWithoutLetterValue", value("value='25' format='&#x3b1;'"),
             "<r/>", "\u03c9"},
        Case{"GreekAlphabetic", value("value='26' format='&#x3b1;' letter-value='alphabetic'"),
             "<r/>", "\u03b1\u03b1"},
        Case{"GreekTraditional",
             value("value='123' format='&#x3b1;' letter-value='traditional'"), "<r/>",
             "\u03c1\u03ba\u03b3"},
        // A grouping separator outside the basic plane is one character.
        Case{"GroupingSeparatorSurrogatePair",
             value("value='1234' grouping-separator='&#x1d11e;' grouping-size='3'"), "<r/>",
             "1\U0001d11e234"},
        Case{"ValueFromNodeSet", value("value='count(//i)' format='a'"), kList, "f"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

struct ErrorCase {
  const char *name;
  std::string stylesheet;
  // Text to look for inside the failure, not the whole of it, so a case need not spell out
  // anything reported around the message.
  std::string message;
};

class NumberErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(NumberErrorTest, Fails) {
  // This runner is separate from the one in the NumberTest body and goes on being used after each
  // failed run, so a failure must leave it fit for the next case.
  static StylesheetRunner s_runner;
  const ErrorCase &c = GetParam();
  // The source must contain i elements: each puts xsl:number inside a loop over //i, and
  // attributes written with braces are evaluated only when the loop body runs.
  const RunnerResult result = s_runner.run(c.stylesheet, kList);
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.failure.find(c.message), std::string::npos) << result.failure;
}

// A literal such as level='all' can be judged from the stylesheet alone. The braces around '::'
// and 'roman' turn those values into expressions, which takes the check to the moment the
// instruction is carried out.
INSTANTIATE_TEST_SUITE_P(
    Errors, NumberErrorTest,
    ::testing::Values(
        ErrorCase{"IllegalLevel", each("//i", "level='all'"),
                  "The element 'xsl:number' has an attribute 'level' with an illegal value of "
                  "'all'."},
        ErrorCase{"GroupingSeparatorAtRunTime",
                  each("//i", "grouping-separator=\"{'::'}\" grouping-size='3'"),
                  "The grouping-separator value must be one character in length."},
        ErrorCase{"LetterValueAtRunTime",
                  each("//i", "format='&#x3b1;' letter-value=\"{'roman'}\""),
                  "The legal values for letter-value are 'alphabetic' and 'traditional'."},
        ErrorCase{"BadCountPattern", each("//i", "count='i['"), ""}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// Counts belong to one run: the second source is counted afresh.
TEST(NumberRunTest, EachTransformCountsItsOwnSource) {
  StylesheetRunner runner;
  // The same stylesheet meets two sources with different numbers of i. Level any is used because
  // its count runs through the whole document, where a total kept from the first source would
  // show.
  const std::vector<RunnerResult> results =
      runner.runTwice(each("//i", "level='any'"), "<r><i/><i/></r>", "<r><j/><i/><i/><i/></r>");
  // The size is asserted first because the lines below index both results.
  ASSERT_EQ(results.size(), 2u);
  ASSERT_TRUE(results[0].ok) << results[0].failure;
  ASSERT_TRUE(results[1].ok) << results[1].failure;
  EXPECT_EQ(results[0].output, "1 2 ");
  // The second list starts again at 1 and does not go on from the 2 that ended the first.
  EXPECT_EQ(results[1].output, "1 2 3 ");
}

} // namespace
} // namespace kestro::testing
