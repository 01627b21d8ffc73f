/*
 * Checks how message texts are built from catalogue codes: looking a code up, replacing {0}, {1}
 * and so on, and cutting what does not fit a fixed buffer. The loader is shared static state, so
 * the fixture installs one before each of its tests and removes it afterwards. The lifecycle tests
 * use no fixture and depend on that removal, because they start by asserting that no loader
 * exists. The last tests bypass getMessage and call the loading step with very small buffers,
 * where the terminator and surrogate pairs matter most.
 */
#include "kestro/foundation/KestroInMemoryMessageLoader.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using kestro::KestroDOMChar;
using kestro::KestroDOMString;
using kestro::KestroInMemoryMessageLoader;
using kestro::KestroMemMgrs;
using kestro::KestroMessageLoader;
using kestro::KestroMessages;
using kestro::MemoryManager;

namespace {

// Copies by length instead of stopping at the first zero, so a stray zero inside the text would
// show up as a mismatch.
std::u16string str(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

// Lets a test pass numbers outside the catalogue, such as -1 or 100000, where the enum type is
// required.
KestroMessages::Codes code(int value) { return static_cast<KestroMessages::Codes>(value); }

/// Counts what passes through it, so a test can see which manager was used.
using CountingManager = kestro::test::CountingMemoryManager;

// Gives each test a freshly installed loader and an empty result string, so no test sees another's
// text.
class MessageLoader : public ::testing::Test {
protected:
  void SetUp() override { KestroMessageLoader::initialize(KestroMemMgrs::getDefault()); }
  // Without this the loader would outlive the test, and the lifecycle tests would fail their
  // opening check for a null loader.
  void TearDown() override { KestroMessageLoader::terminate(); }

  // Loops reuse this one string for many messages, which works because getMessage replaces the
  // contents instead of appending.
  KestroDOMString result{KestroMemMgrs::getDefault()};
};

TEST_F(MessageLoader, BareTextIsTheCatalogueTextWithPlaceholdersKept) {
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, KestroMessages::XSLTError)), u"XSLT error");
  // No text is passed, so {0} has to come through unchanged.
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, KestroMessages::SystemErrorCode_1Param)),
            u"The system error code (errno) is {0}.");
  // The leading spaces belong to the catalogue text and must not be trimmed.
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, KestroMessages::UsageOptionDashNote)),
            u"                        ('-' cannot be used for both arguments.)");
}

TEST_F(MessageLoader, ReturnsTheResultStringAndReplacesItsContents) {
  // The string starts non-empty so that an append would be noticed: it would give "old textXPath
  // error".
  result.assign(u"old text");
  KestroDOMString &returned = KestroMessageLoader::getMessage(result, KestroMessages::XPathError);
  EXPECT_EQ(&returned, &result);
  EXPECT_EQ(str(result), u"XPath error");
}

// Pins the edges of the catalogue: 199 still has its own text, 200 gives "Message not defined",
// and both larger and negative codes give the fallback text.
TEST_F(MessageLoader, CodesPastTheCatalogue) {
  const struct {
    int code;
    std::u16string text;
  } cases[] = {
      {200, u"Message not defined"},
      {201, u"The message was not found in the message library."},
      {100000, u"The message was not found in the message library."},
      {-1, u"The message was not found in the message library."},
  };
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, code(199))),
            u"The fragment '{0}' was not found in the document '{1}'.");
  for (const auto &c : cases) {
    EXPECT_EQ(str(KestroMessageLoader::getMessage(result, code(c.code))), c.text) << c.code;
    // The same codes go through the overload that takes texts; these messages hold no
    // placeholders, so "a" and "b" must leave no trace.
    EXPECT_EQ(str(KestroMessageLoader::getMessage(result, code(c.code), u"a", u"b")), c.text)
        << c.code;
  }
}

TEST_F(MessageLoader, SubstitutesUnitTexts) {
  const struct {
    KestroMessages::Codes code;
    // Each row goes through the four-text overload, with nullptr in the places where no text is
    // given.
    const KestroDOMChar *texts[4];
    std::u16string expected;
  } cases[] = {
      {KestroMessages::EncodingNotSupported_1Param,
       {u"UTF-9", nullptr, nullptr, nullptr},
       u"The encoding 'UTF-9' is not supported."},
      {KestroMessages::TranscoderCreationFailed_2Param,
       {u"7", u"X", nullptr, nullptr},
       u"The error code '7' was returned when creating a transcoder for the encoding 'X'."},
      {KestroMessages::LocationEntityLineColumn_3Param,
       {u"a.xsl", u"12", u"5", nullptr},
       u"Occurred in entity 'a.xsl', at line 12, column 5."},
      // Only {1} occurs: the first text is not used.
      {KestroMessages::UnknownOutputMethod_2Param,
       {u"unused", u"pdf", nullptr, nullptr},
       u"xsl:output has an unknown method 'pdf'."},
      // Extra texts are ignored; an empty text removes the placeholder.
      {KestroMessages::InvalidURI, {u"a", u"b", u"c", u"d"}, u"Invalid URI."},
      {KestroMessages::EncodingNotSupported_1Param,
       {u"", nullptr, nullptr, nullptr},
       u"The encoding '' is not supported."},
      // A null text leaves its placeholder.
      {KestroMessages::CannotConvert_2Param,
       {u"a", nullptr, nullptr, nullptr},
       u"Cannot convert 'a' to '{1}'."},
      // Substituted texts are not searched again.
      {KestroMessages::CannotConvert_2Param,
       {u"{1}", u"B", nullptr, nullptr},
       u"Cannot convert '{1}' to 'B'."},
      // Braces that are not placeholders stay.
      {KestroMessages::BraceInExpression,
       {u"x", nullptr, nullptr, nullptr},
       u"The brace '{' cannot appear within an expression."},
      {KestroMessages::NameAttributeText_1Param,
       {u"n", nullptr, nullptr, nullptr},
       u" name=\"n\" "},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(str(KestroMessageLoader::getMessage(result, c.code, c.texts[0], c.texts[1],
                                                  c.texts[2], c.texts[3])),
              c.expected)
        << c.code;
  }
}

// Covers the overloads that take one, two and three string objects; each string must land in the
// placeholder with its own position.
TEST_F(MessageLoader, SubstitutesStringTexts) {
  MemoryManager &m = KestroMemMgrs::getDefault();
  const KestroDOMString a(u"alpha", m), b(u"beta", m), c(u"gamma", m);
  EXPECT_EQ(
      str(KestroMessageLoader::getMessage(result, KestroMessages::VariableNotDefined_1Param, a)),
      u"The variable 'alpha' is not defined.");
  EXPECT_EQ(
      str(KestroMessageLoader::getMessage(result, KestroMessages::CannotConvert_2Param, a, b)),
      u"Cannot convert 'alpha' to 'beta'.");
  EXPECT_EQ(str(KestroMessageLoader::getMessage(
                result, KestroMessages::ElementHasIllegalAttributeValue_3Param, a, b, c)),
            u"The element 'alpha' has an attribute 'beta' with an illegal value of 'gamma'.");
}

// Narrow texts are decoded as UTF-8. C0 cannot start a sequence and ED cannot be followed by A0,
// so C0 AF gives two marks and ED A0 80 gives three. E2 82 is a proper start of a three-byte
// sequence that breaks off, so the two bytes share one mark.
TEST_F(MessageLoader, SubstitutesNarrowTexts) {
  const struct {
    // The literal with \xFF is split before "b" because a hex escape takes in every hex digit that
    // follows, and b is one.
    const char *text;
    std::u16string expected;
  } cases[] = {
      {"plain", u"plain"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // Bytes that are not UTF-8 become one '?' each, and the message is still built.
      {"a\xFF"
       "b",
       u"a?b"},
      {"a\xC3", u"a?"},
      {"\xC0\xAF", u"??"},
      {"\xED\xA0\x80", u"???"},
      {"x\xE2\x82"
       "y",
       u"x?y"},
  };
  for (const auto &c : cases) {
    KestroMessageLoader::getMessage(result, KestroMessages::EncodingNotSupported_1Param, c.text);
    EXPECT_EQ(str(result), u"The encoding '" + c.expected + u"' is not supported.") << c.text;
  }
  // A null in the middle keeps {1} in place without shifting the later text, so "5" still fills
  // {2}.
  KestroMessageLoader::getMessage(result, KestroMessages::LocationEntityLineColumn_3Param, "u",
                                  nullptr, "5");
  EXPECT_EQ(str(result), u"Occurred in entity 'u', at line {1}, column 5.");
}

// The result holds at most 1023 units plus a terminator. The prefix takes 14 of them, so 1009 of
// the 3000 x's remain and the end of the message is lost.
TEST_F(MessageLoader, LongResultIsCutAndTerminated) {
  const std::u16string prefix = u"The encoding '";
  const std::u16string text(3000, u'x');
  KestroMessageLoader::getMessage(result, KestroMessages::EncodingNotSupported_1Param,
                                  text.c_str());
  ASSERT_EQ(result.length(), KestroMessageLoader::s_bufferSize - 1);
  EXPECT_EQ(str(result), prefix + std::u16string(1023 - prefix.size(), u'x'));
  EXPECT_EQ(result.c_str()[result.length()], 0);
}

TEST_F(MessageLoader, CutNeverSplitsASurrogatePair) {
  // These 14 units come before the substituted text, so subtracting them places the pair at an
  // exact index of the finished message.
  const std::u16string prefix = u"The encoding '";
  // The pair starts at the last unit that fits: it is dropped as a whole.
  std::u16string text(1022 - prefix.size(), u'x');
  // With 1008 x's the message fills indexes 0 to 1021. The high half would fit at 1022 but the low
  // half would not, so the result stops at 1022 units.
  text += u"\U0001F600 and more";
  KestroMessageLoader::getMessage(result, KestroMessages::EncodingNotSupported_1Param,
                                  text.c_str());
  EXPECT_EQ(str(result), prefix + std::u16string(1022 - prefix.size(), u'x'));

  // One unit earlier the whole pair fits.
  std::u16string shorter(1021 - prefix.size(), u'x');
  // With 1007 x's the pair takes indexes 1021 and 1022, the last two available, and only the text
  // after it is cut.
  shorter += u"\U0001F600 and more";
  KestroMessageLoader::getMessage(result, KestroMessages::EncodingNotSupported_1Param,
                                  shorter.c_str());
  ASSERT_EQ(result.length(), 1023U);
  EXPECT_EQ(result[1021], 0xD83D);
  EXPECT_EQ(result[1022], 0xDE00);
}

// The first text ends at unit 720 and the words after it at 731, so the second is cut after 292
// units. The third must then add nothing.
TEST_F(MessageLoader, SeveralLongTextsStayWithinTheBuffer) {
  const std::u16string text(700, u'y');
  KestroMessageLoader::getMessage(result, KestroMessages::LocationEntityLineColumn_3Param,
                                  text.c_str(), text.c_str(), text.c_str());
  EXPECT_EQ(result.length(), 1023U);
  EXPECT_EQ(str(result).substr(0, 20), u"Occurred in entity '");
}

TEST_F(MessageLoader, InitializeKeepsTheFirstLoader) {
  KestroMessageLoader *first = KestroMessageLoader::getLoader();
  ASSERT_NE(first, nullptr);
  // Counts allocations so the test can show that the second initialize takes no memory from the
  // manager it was given.
  CountingManager other;
  KestroMessageLoader::initialize(other);
  EXPECT_EQ(KestroMessageLoader::getLoader(), first);
  EXPECT_EQ(other.allocations(), 0);
}

TEST(MessageLoaderLifecycle, LoaderLivesInTheGivenManager) {
  ASSERT_EQ(KestroMessageLoader::getLoader(), nullptr);
  CountingManager manager;
  KestroMessageLoader::initialize(manager);
  ASSERT_NE(KestroMessageLoader::getLoader(), nullptr);
  // A lower bound, because the number of blocks the loader needs is not fixed here; the later
  // check only asks that each one is returned.
  EXPECT_GE(manager.allocations(), 1);
  KestroMessageLoader::terminate();
  EXPECT_EQ(KestroMessageLoader::getLoader(), nullptr);
  EXPECT_EQ(manager.deallocations(), manager.allocations());
  // A second terminate has nothing to do.
  KestroMessageLoader::terminate();
  EXPECT_EQ(manager.deallocations(), manager.allocations());
}

// Lookup and substitution must also work with no loader installed, with the same texts for codes
// 200 and 201.
TEST(MessageLoaderLifecycle, WithoutALoaderTheCatalogueIsReadDirectly) {
  ASSERT_EQ(KestroMessageLoader::getLoader(), nullptr);
  KestroDOMString result(KestroMemMgrs::getDefault());
  EXPECT_EQ(
      str(KestroMessageLoader::getMessage(result, KestroMessages::VariableNotDefined_1Param, u"v")),
      u"The variable 'v' is not defined.");
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, code(200))), u"Message not defined");
  EXPECT_EQ(str(KestroMessageLoader::getMessage(result, code(201))),
            u"The message was not found in the message library.");
}

// Reaches the protected loading step of the in-memory loader.
class Probe : public KestroInMemoryMessageLoader {
public:
  // The using declarations below make the inherited members public, so tests can call them
  // directly.
  Probe() : KestroInMemoryMessageLoader(KestroMemMgrs::getDefault()) {}
  using KestroInMemoryMessageLoader::loadFromCatalogue;
  using KestroInMemoryMessageLoader::loadMsg;
};

TEST(InMemoryMessageLoader, LoadsIntoTheGivenBufferSize) {
  Probe probe;
  KestroDOMChar buffer[8];
  // The marker shows which units a call has written, since the texts loaded here contain no '#'.
  for (auto &unit : buffer) {
    unit = u'#';
  }
  // A null buffer or a size of zero is refused with false, and the buffer keeps its marker.
  EXPECT_FALSE(probe.loadMsg(KestroMessages::XSLTError, nullptr, 8));
  EXPECT_FALSE(probe.loadMsg(KestroMessages::XSLTError, buffer, 0));
  EXPECT_EQ(buffer[0], u'#');

  // The size counts the terminator: 5 leaves room for the four units of "XSLT" and a zero at index
  // 4, so index 5 must stay '#'.
  ASSERT_TRUE(probe.loadMsg(KestroMessages::XSLTError, buffer, 5));
  EXPECT_EQ(std::u16string(buffer), u"XSLT");
  EXPECT_EQ(buffer[5], u'#');

  // One unit has room for the terminator alone; this still counts as success and gives an empty
  // string.
  ASSERT_TRUE(probe.loadMsg(KestroMessages::XSLTError, buffer, 1));
  EXPECT_EQ(buffer[0], 0);

  // An unknown code also succeeds, loading the fallback text cut to seven units.
  ASSERT_TRUE(probe.loadMsg(code(201), buffer, 8));
  EXPECT_EQ(std::u16string(buffer), u"The mes");
  EXPECT_EQ(str(probe.getFallbackText()), u"The message was not found in the message library.");
}

TEST(InMemoryMessageLoader, CopyNeverSplitsASurrogatePair) {
  const KestroDOMChar fallback[] = u"ab\U0001F600c";
  KestroDOMChar buffer[8];
  // Size 4 leaves three units for text: a, b and the high half of the pair. The half is dropped,
  // leaving "ab", while size 5 takes the whole pair.
  ASSERT_TRUE(Probe::loadFromCatalogue(code(201), fallback, buffer, 4));
  EXPECT_EQ(std::u16string(buffer), u"ab");
  ASSERT_TRUE(Probe::loadFromCatalogue(code(201), fallback, buffer, 5));
  EXPECT_EQ(std::u16string(buffer), u"ab\U0001F600");
  ASSERT_TRUE(Probe::loadFromCatalogue(code(201), fallback, buffer, 8));
  EXPECT_EQ(std::u16string(buffer), u"ab\U0001F600c");
  // Codes the catalogue holds, including the one just past its last text, do not use it.
  ASSERT_TRUE(Probe::loadFromCatalogue(code(200), fallback, buffer, 8));
  // Seven units of "Message not defined" fit, which shows that code 200 reads the catalogue and
  // not the fallback passed in.
  EXPECT_EQ(std::u16string(buffer), u"Message");
}

} // namespace
