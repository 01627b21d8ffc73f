/*
 * Compares the character class table with libxml2 over all 65536 code units, so an error in a
 * single entry is found. referenceClass turns libxml2's separate yes or no answers into one
 * KestroXMLChar constant, which the table test then expects. The predicates are checked directly
 * against libxml2 as well, and a short list of hand-picked units states its expectations without
 * that library.
 */
#include "kestro/foundation/KestroXMLChar.hpp"

#include <gtest/gtest.h>

#include <libxml/chvalid.h>

#include <cstdint>

namespace kestro {
namespace {

// libxml2 implements the same character classes of XML 1.0 (second edition),
// Appendix B; every code unit must land in the same class in both.
int referenceClass(unsigned int c) {
  // Stays NONE when no class claims the unit.
  int found = KestroXMLChar::NONE;
  // A later match overwrites found, so the count is what reveals an overlap; more than one match
  // gives -1, which is no class.
  int matches = 0;
  if (xmlIsBaseChar(c)) {
    found = KestroXMLChar::BASE_CHAR;
    ++matches;
  }
  if (xmlIsIdeographic(c)) {
    found = KestroXMLChar::IDEOGRAPHIC;
    ++matches;
  }
  if (xmlIsExtender(c)) {
    found = KestroXMLChar::EXTENDER;
    ++matches;
  }
  if (xmlIsDigit(c)) {
    found = KestroXMLChar::DIGIT;
    ++matches;
  }
  if (xmlIsCombining(c)) {
    found = KestroXMLChar::COMBINING_CHAR;
    ++matches;
  }
  if (xmlIsBlank(c)) {
    found = KestroXMLChar::WHITESPACE;
    ++matches;
  }
  return matches > 1 ? -1 : found;
}

TEST(KestroXMLChar, TableMatchesTheRecommendationForEveryCodeUnit) {
  int mismatches = 0;
  // The counter is wider than a code unit on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // the loop would never end.
  for (unsigned int c = 0; c <= 0xFFFF; ++c) {
    const int expected = referenceClass(c);
    ASSERT_NE(expected, -1) << "the classes overlap at " << std::hex << c;
    const int actual = KestroXMLChar::theUnicodeTable[c];
    // The count rises only on a mismatch, because the left side is tested first. Details are
    // printed for the first 20, while the total checked after the loop includes the rest.
    if (actual != expected && ++mismatches <= 20) {
      ADD_FAILURE() << "U+" << std::hex << c << ": table " << actual << ", expected " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(KestroXMLChar, PredicatesReadTheTable) {
  // Fatal assertions end the test at the first wrong unit, so one broken predicate cannot flood
  // the log with thousands of failures.
  for (unsigned int c = 0; c <= 0xFFFF; ++c) {
    const KestroDOMChar unit = static_cast<KestroDOMChar>(c);
    const bool base = xmlIsBaseChar(c) != 0;
    const bool ideographic = xmlIsIdeographic(c) != 0;
    ASSERT_EQ(KestroXMLChar::isBaseChar(unit), base) << std::hex << c;
    ASSERT_EQ(KestroXMLChar::isIdeographic(unit), ideographic) << std::hex << c;
    // Letters have no table class of their own here; they are the base characters and ideographs
    // together.
    ASSERT_EQ(KestroXMLChar::isLetter(unit), base || ideographic) << std::hex << c;
    ASSERT_EQ(KestroXMLChar::isExtender(unit), xmlIsExtender(c) != 0) << std::hex << c;
    ASSERT_EQ(KestroXMLChar::isDigit(unit), xmlIsDigit(c) != 0) << std::hex << c;
    ASSERT_EQ(KestroXMLChar::isCombiningChar(unit), xmlIsCombining(c) != 0) << std::hex << c;
    ASSERT_EQ(KestroXMLChar::isWhitespace(unit), xmlIsBlank(c) != 0) << std::hex << c;
  }
}

struct ClassCase {
  KestroDOMChar unit;
  int expected;
};

TEST(KestroXMLChar, KnownUnits) {
  // Includes close neighbours that differ, such as 0x3005 (extender) and 0x3007 (ideographic), and
  // units easily misjudged: the no-break space 0xA0 is not whitespace, and a surrogate has no
  // class.
  const ClassCase cases[] = {
      {u'A', KestroXMLChar::BASE_CHAR},
      {u'z', KestroXMLChar::BASE_CHAR},
      {u'_', KestroXMLChar::NONE},
      {u':', KestroXMLChar::NONE},
      {u'0', KestroXMLChar::DIGIT},
      {0x0660, KestroXMLChar::DIGIT},
      {0x00B7, KestroXMLChar::EXTENDER},
      {0x3005, KestroXMLChar::EXTENDER},
      {0x0300, KestroXMLChar::COMBINING_CHAR},
      {0x4E00, KestroXMLChar::IDEOGRAPHIC},
      {0x3007, KestroXMLChar::IDEOGRAPHIC},
      {0xAC00, KestroXMLChar::BASE_CHAR},
      {0x20, KestroXMLChar::WHITESPACE},
      {0x09, KestroXMLChar::WHITESPACE},
      {0x0A, KestroXMLChar::WHITESPACE},
      {0x0D, KestroXMLChar::WHITESPACE},
      {0xA0, KestroXMLChar::NONE},
      {0x0B, KestroXMLChar::NONE},
      {0xD800, KestroXMLChar::NONE},
      {0xFFFF, KestroXMLChar::NONE},
  };
  for (const ClassCase &c : cases) {
    EXPECT_EQ(KestroXMLChar::theUnicodeTable[c.unit], c.expected) << std::hex << c.unit;
  }
}

} // namespace
} // namespace kestro
