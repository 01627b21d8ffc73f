// XMLString::patternMatch: the first index of the pattern in the text, also when the match
// ends exactly at the end of the text or is the whole text.
#include "tovra/util/XMLString.hpp"

#include <gtest/gtest.h>

using tovra::XMLCh;
using tovra::XMLString;

namespace {

TEST(XMLStringPatternMatch, MatchesEndingAtTheEndOfTheText) {
  struct Case {
    const XMLCh *text;
    const XMLCh *pattern;
    int expected;
  } const cases[] = {
      {u"hello", u"hello", 0},  // the whole text
      {u"a", u"a", 0},          // the whole text, one unit
      {u"hello", u"llo", 2},    // ends at the end
      {u"hello", u"o", 4},      // the last unit
      {u"abab", u"bab", 1},     // overlapping start, ends at the end
      {u"aaab", u"aab", 1},     // a false start just before the end
      {u"hello", u"lo!", -1},   // runs past the end
      {u"hello", u"helo", -1},  //
      {u"hel", u"hello", -1},   // longer than the text
      {u"hello wo", u"o w", 4}, // in the middle
  };
  for (const Case &c : cases) {
    EXPECT_EQ(XMLString::patternMatch(c.text, c.pattern), c.expected)
        << "pattern " << XMLString::stringLen(c.pattern) << " units in text of "
        << XMLString::stringLen(c.text);
  }
}

} // namespace
