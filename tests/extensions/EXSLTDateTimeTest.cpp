// The EXSLT dates-and-times module: the zone offset under pinned time zones.
#include "kestro/extensions/KestroEXSLTFunctionDateTime.hpp"
#include "tests/extensions/ExtensionTestSupport.hpp"

#include <cstdlib>
#include <ctime>
#include <regex>

namespace kestro::testing {
namespace {

// POSIX zone texts need no zone database: "XYZ-5:30" is five and a half hours
// east of UTC.
class PinnedZone {
public:
  // The old value is copied because setenv may invalidate the pointer that getenv gave. tzset
  // makes the C library take up the new zone.
  explicit PinnedZone(const char *zone) {
    if (const char *previous = std::getenv("TZ")) {
      m_previous = previous;
      m_hadPrevious = true;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~PinnedZone() {
    if (m_hadPrevious) {
      setenv("TZ", m_previous.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

private:
  std::string m_previous;
  // Tells a TZ that was unset from one set to empty text, so that the destructor can put back
  // either.
  bool m_hadPrevious = false;
};

// A failed call turns into a word that no expected time equals, so the comparison reports it.
std::u16string formatted(std::time_t when) {
  KestroDOMString text;
  if (!KestroEXSLTFunctionDateTime::format(when, text)) {
    return u"failed";
  }
  return u16(text);
}

TEST(EXSLTDateTimeTest, OffsetsKeepTheirMinutes) {
  // 2024-02-29T23:10:05Z
  const std::time_t leapNight = 1709248205;
  struct Case {
    const char *zone;
    const char16_t *result;
  };
  // The sign in a zone text is the reverse of the one written out: IST-5:30 adds five and a half
  // hours, so 23:10:05 becomes 04:40:05 on the next day, which is 1 March because the leap day is
  // already used up. A zero offset is written as Z.
  const Case cases[] = {
      {"UTC0", u"2024-02-29T23:10:05Z"},          {"IST-5:30", u"2024-03-01T04:40:05+05:30"},
      {"NPT-5:45", u"2024-03-01T04:55:05+05:45"}, {"NST3:30", u"2024-02-29T19:40:05-03:30"},
      {"EST5", u"2024-02-29T18:10:05-05:00"},     {"CET-1", u"2024-03-01T00:10:05+01:00"},
      {"LINT-14", u"2024-03-01T13:10:05+14:00"},  {"BIT12", u"2024-02-29T11:10:05-12:00"},
  };
  for (const Case &c : cases) {
    // Lives for one round of the loop, so the former zone is back before the next one is pinned.
    const PinnedZone zone(c.zone);
    EXPECT_EQ(formatted(leapNight), c.result) << c.zone;
  }
}

TEST(EXSLTDateTimeTest, OffsetAcrossAYearEnd) {
  const PinnedZone zone("HST10");
  // 2025-01-01T05:00:00Z is still 2024 ten hours west.
  EXPECT_EQ(formatted(1735707600), u"2024-12-31T19:00:00-10:00");
}

class EXSLTDateTimeCallTest : public GlobalExtensionTest {};

TEST_F(EXSLTDateTimeCallTest, TheFunctionWritesTheCurrentTime) {
  // With the zone fixed, the pattern can ask for the literal offset +05:30 wherever the test runs.
  const PinnedZone zone("IST-5:30");
  ValueTestDocuments documents;
  KestroDocument *doc = documents.parse("<r/>");
  const std::time_t before = std::time(nullptr);
  const std::string text = narrowOf(str(u"date:date-time()", doc));
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+05:30)")))
      << text;
  // The text is one of the seconds the call spanned.
  const std::string first = narrowOf(formatted(before));
  const std::string last = narrowOf(formatted(after));
  // The clock may tick during the call, so the text may equal the time taken before it or the one
  // taken after it.
  EXPECT_TRUE(text == first || text == last) << text << " " << first << " " << last;
  EXPECT_EQ(error(u"date:date-time(1)", doc),
            "The EXSLT function 'date-time' does not accept any arguments.");
}

} // namespace
} // namespace kestro::testing
