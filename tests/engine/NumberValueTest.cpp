// xsl:number with a value attribute, formatted by its format attributes.
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

namespace kestro::testing {
namespace {

// Formats a number given by a value attribute and checks the text that results. Each case supplies
// only the attributes of one xsl:number, which number places in a template for the document root,
// and the test body runs that over a fixed source.
std::string number(const std::string &attributes) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text'/><xsl:template match='/'><xsl:number " +
         attributes + "/></xsl:template></xsl:stylesheet>";
}

struct Case {
  const char *name;
  // Pasted into the start tag as it stands, so the values need their own quotes.
  std::string attributes;
  std::string expected;
};

class NumberValueTest : public ::testing::TestWithParam<Case> {};

TEST_P(NumberValueTest, Formats) {
  // Shared by the cases run in this process, so no case may rely on a fresh runner.
  static StylesheetRunner s_runner;
  // The n attribute exists for the case that reads its value from the source; the others ignore
  // it.
  const RunnerResult result = s_runner.run(number(GetParam().attributes), "<r n='12'/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, GetParam().expected);
}

// Rounding comes before formatting, so 3.6 is written as 4, yet 0.3 is below one half and stays as
// it is. The token 001 sets a least width of three digits: 5 becomes 005.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberValueTest,
    ::testing::Values(Case{"Decimal", "value='3.6'", "4"},
                      Case{"FromTheSource", "value='r/@n' format='(1)'", "(12)"},
                      Case{"Roman", "value='1994' format='i'", "mcmxciv"},
                      Case{"Alphabetic", "value='28' format='A'", "AB"},
                      Case{"ZeroPadded", "value='5' format='001'", "005"},
                      Case{"Grouped",
                           "value='1234567' grouping-separator='.' grouping-size='3'",
                           "1.234.567"},
                      Case{"LargeNumbersAreNotWrapped", "value='4294967297'", "4294967297"},
                      Case{"BelowOneHalfAsItIs", "value='0.3'", "0.3"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(NumberCountingTest, IsRefusedUntilCountersExist) {
  StylesheetRunner runner;
  const RunnerResult result = runner.run(number("count='r'"), "<r/>");
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "The function 'xsl:number' is not implemented.");
}

} // namespace
} // namespace kestro::testing
