// normalize-space: leading and trailing white space go, inner runs become one space,
// whichever end the white space is at and however long the run is.
#include "../support/EvalTestContext.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

TEST(NormalizeSpace, WhiteSpaceAtEitherEndOrInside) {
  struct Case {
    const char *argument;
    const char *expected;
  } const cases[] = {
      {"'a '", "a"},        // one trailing space, none leading
      {"'ab '", "ab"},      //
      {"' a'", "a"},        // one leading space, none trailing
      {"'a b '", "a b"},    //
      {"'a\tb\t'", "a b"},  // a trailing tab
      {"'a\n'", "a"},       // a trailing line feed
      {"' '", ""},          // nothing but one space
      {"'a'", "a"},         // nothing to do
      {"'a  b   '", "a b"}, // runs inside and at the end
      {"'  a  b'", "a b"},  // runs at the start and inside
  };
  EvalFixture fixture;
  KestroNode *document = fixture.parse("<r/>");
  for (const Case &c : cases) {
    const std::string expression = std::string("normalize-space(") + c.argument + ")";
    EXPECT_EQ(fixture.str(expression, document), c.expected) << expression;
  }
}

TEST(NormalizeSpace, ContextNodeWithOneTrailingSpace) {
  EvalFixture fixture;
  KestroNode *document = fixture.parse("<r><w>x y </w></r>");
  EXPECT_EQ(fixture.str("normalize-space(//w)", document), "x y");
  const XObjectPtr w = fixture.value("//w", document);
  ASSERT_EQ(w->nodeset().getLength(), 1u);
  EXPECT_EQ(fixture.str("normalize-space()", w->nodeset().item(0)), "x y");
}

} // namespace
} // namespace kestro
