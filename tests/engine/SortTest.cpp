// xsl:sort in xsl:for-each and xsl:apply-templates: stylesheet + source -> exact output.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestro::testing {
namespace {

// Text keys collate under the environment's LC_COLLATE: pinned to code point order
// before anything makes the collation locale.
const bool s_localePinned = [] {
  setenv("LC_ALL", "C.UTF-8", 1);
  return true;
}();

std::string sheet(const std::string &body, const std::string &extra = "") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'" +
         extra + "><xsl:output method='text'/>" + body + "</xsl:stylesheet>";
}

// A for-each over r/i with the given sort keys, writing "@id " per node.
std::string forEach(const std::string &sorts) {
  return sheet("<xsl:template match='/'><xsl:for-each select='r/i'>" + sorts +
               "<xsl:value-of select='@id'/><xsl:text> </xsl:text></xsl:for-each>"
               "</xsl:template>");
}

struct Case {
  const char *name;
  std::string stylesheet;
  std::string source;
  std::string expected;
};

class SortTest : public ::testing::TestWithParam<Case> {};

TEST_P(SortTest, ProducesExactOutput) {
  ASSERT_TRUE(s_localePinned);
  static StylesheetRunner s_runner;
  const Case &c = GetParam();
  const RunnerResult result = s_runner.run(c.stylesheet, c.source);
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
}

const std::string kNumbers =
    "<r><i id='a' v='10'/><i id='b' v='9'/><i id='c' v='x'/><i id='d' v='100'/>"
    "<i id='e'/><i id='f' v='9'/></r>";

const std::string kPeople =
    "<r><i id='1' last='Smith' first='Bo' age='30'/><i id='2' last='Jones' first='Al' "
    "age='25'/><i id='3' last='Smith' first='Al' age='30'/><i id='4' last='Jones' "
    "first='Al' age='40'/><i id='5' last='Adams' first='Cy' age='25'/></r>";

INSTANTIATE_TEST_SUITE_P(
    Sorts, SortTest,
    ::testing::Values(
        Case{"TextAscending", forEach("<xsl:sort select='@last'/>"), kPeople,
             "5 2 4 1 3 "},
        // Ties keep their input order, descending as well as ascending.
        Case{"TextDescendingIsStable", forEach("<xsl:sort select='@last' order='descending'/>"),
             kPeople, "1 3 2 4 5 "},
        // As text, "10" < "100" < "9"; as numbers 9 < 10 < 100.
        Case{"NumbersAsText", forEach("<xsl:sort select='@v'/>"), kNumbers,
             "e a d b f c "},
        // NaN (a missing or non-numeric value) sorts first and keeps input order.
        Case{"NumbersAscendingNaNFirst",
             forEach("<xsl:sort select='@v' data-type='number'/>"), kNumbers,
             "c e b f a d "},
        Case{"NumbersDescendingNaNLast",
             forEach("<xsl:sort select='@v' data-type='number' order='descending'/>"),
             kNumbers, "d a b f c e "},
        // A second key decides only among the ties of the first.
        Case{"SecondKeyBreaksTies",
             forEach("<xsl:sort select='@last'/><xsl:sort select='@first'/>"), kPeople,
             "5 2 4 3 1 "},
        Case{"MixedTextAndNumberKeys",
             forEach("<xsl:sort select='@age' data-type='number' order='descending'/>"
                     "<xsl:sort select='@last'/>"),
             kPeople, "4 1 3 5 2 "},
        Case{"ThreeKeysWithRemainingTie",
             forEach("<xsl:sort select='@age' data-type='number'/><xsl:sort "
                     "select='@first'/><xsl:sort select='@last' order='descending'/>"),
             kPeople, "2 5 3 1 4 "},
        // Without select the key is the node's string value.
        Case{"DefaultSelectIsStringValue",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort/>"
                   "<xsl:value-of select='.'/></xsl:for-each></xsl:template>"),
             "<r><i>c</i><i>a</i><i>b</i></r>", "abc"},
        // A number key is the string of the value converted: a boolean is NaN, so
        // every key ties and the input order stays.
        Case{"NumberKeyIsTheStringConverted",
             forEach("<xsl:sort select='@v = 9' data-type='number' order='descending'/>"),
             kNumbers, "a b c d e f "},
        Case{"NumberKeyFromNodeSetUsesFirstNode",
             forEach("<xsl:sort select='../i/@v' data-type='number'/><xsl:sort select='@id' "
                     "order='descending'/>"),
             kNumbers, "f e d c b a "},
        // Attribute value templates on the sort are evaluated at the for-each's node.
        Case{"OrderFromTemplate",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort "
                   "select='@v' data-type='{/r/@type}' order='{/r/@order}'/><xsl:value-of "
                   "select='@id'/></xsl:for-each></xsl:template>"),
             "<r type='number' order='descending'><i id='a' v='2'/><i id='b' v='10'/>"
             "<i id='c' v='1'/></r>",
             "bac"},
        // position() and last() follow the sorted order; the sort keys see the whole
        // unsorted selection as their context list.
        Case{"PositionFollowsSortedOrder",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort "
                   "select='position()' data-type='number' order='descending'/><xsl:value-of "
                   "select='@id'/><xsl:value-of select='position()'/><xsl:value-of "
                   "select='last()'/>;</xsl:for-each></xsl:template>"),
             "<r><i id='a'/><i id='b'/><i id='c'/></r>", "c13;b23;a33;"},
        Case{"ApplyTemplatesWithSelect",
             sheet("<xsl:template match='/'><xsl:apply-templates select='r/i'><xsl:sort "
                   "select='@last'/><xsl:sort select='@age' data-type='number'/>"
                   "</xsl:apply-templates></xsl:template><xsl:template match='i'>"
                   "<xsl:value-of select='@id'/></xsl:template>"),
             kPeople, "52413"},
        Case{"ApplyTemplatesToChildrenSorts",
             sheet("<xsl:template match='/'><xsl:apply-templates/></xsl:template>"
                   "<xsl:template match='r'><xsl:apply-templates><xsl:sort "
                   "select='@id' order='descending'/></xsl:apply-templates></xsl:template>"
                   "<xsl:template match='i'><xsl:value-of select='@id'/></xsl:template>"),
             "<r><i id='1'/><i id='3'/><i id='2'/></r>", "321"},
        // A sort key that runs another sort (through a global evaluated on first use)
        // does not disturb the outer sort.
        Case{"NestedSortInsideKey",
             sheet("<xsl:variable name='order'><xsl:for-each select='/r/o'><xsl:sort "
                   "select='.' order='descending'/><xsl:value-of select='.'/></xsl:for-each>"
                   "</xsl:variable><xsl:template match='/'><xsl:for-each select='r/i'>"
                   "<xsl:sort select=\"string-length(substring-before($order, @id))\" "
                   "data-type='number'/><xsl:value-of select='@id'/></xsl:for-each>"
                   "</xsl:template>"),
             "<r><o>a</o><o>c</o><o>b</o><i id='a'/><i id='b'/><i id='c'/></r>", "cba"},
        // case-order and lang are accepted; under the pinned collation they change
        // nothing.
        Case{"CaseOrderAndLangAccepted",
             sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort "
                   "case-order='lower-first' lang='en'/><xsl:value-of select='.'/>"
                   "</xsl:for-each></xsl:template>"),
             "<r><i>b</i><i>B</i><i>a</i><i>A</i></r>", "ABab"},
        // A data-type with a prefix names no type known here: the key sorts as text.
        Case{"PrefixedDataTypeSortsAsText",
             forEach("<xsl:sort select='@v' data-type='q:special'/>") ,
             kNumbers, "e a d b f c "},
        Case{"OneNodeNeedsNoSort", forEach("<xsl:sort select='@v' order='{nothing}'/>"),
             "<r><i id='z'/></r>", "z "}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

struct ErrorCase {
  const char *name;
  std::string sorts;
  std::string message;
};

class SortErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SortErrorTest, Fails) {
  static StylesheetRunner s_runner;
  const ErrorCase &c = GetParam();
  const RunnerResult result = s_runner.run(forEach(c.sorts), kNumbers);
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.failure.find(c.message), std::string::npos) << result.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SortErrorTest,
    ::testing::Values(
        ErrorCase{"OrderConstant", "<xsl:sort order='up'/>",
                  "The xsl:sort 'order' value must be 'ascending' or 'descending'."},
        ErrorCase{"CaseOrderConstant", "<xsl:sort case-order='upper'/>",
                  "The xsl:sort attribute 'case-order' value must be 'upper-first' or "
                  "'lower-first'."},
        ErrorCase{"DataTypeConstant", "<xsl:sort data-type='numeric'/>",
                  "The xsl:sort attribute 'data-type' value must be 'text', 'number' or a "
                  "prefixed name."},
        ErrorCase{"OrderAtRunTime", "<xsl:sort order=\"{'sideways'}\"/>",
                  "The xsl:sort 'order' value must be 'ascending' or 'descending'."},
        ErrorCase{"CaseOrderAtRunTime", "<xsl:sort case-order=\"{'mixed'}\"/>",
                  "The xsl:sort attribute 'case-order' value must be 'upper-first' or "
                  "'lower-first'."},
        ErrorCase{"DataTypeAtRunTime", "<xsl:sort data-type=\"{'date'}\"/>",
                  "The xsl:sort 'data-type' attribute must evaluate to 'text', 'number' or "
                  "a prefixed name."}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(SortWarningTest, PrefixedDataTypeIsWarnedAbout) {
  StylesheetRunner runner;
  const RunnerResult result =
      runner.run(sheet("<xsl:template match='/'><xsl:for-each select='r/i'><xsl:sort "
                       "data-type='q:special'/><xsl:value-of select='.'/></xsl:for-each>"
                       "</xsl:template>",
                       " xmlns:q='urn:q'"),
                 "<r><i>b</i><i>a</i></r>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "ab");
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_NE(result.warnings()[0].find("unknown value in an attribute 'data-type'"),
            std::string::npos)
      << result.warnings()[0];
}

} // namespace
} // namespace kestro::testing
