// XMLString: strict UTF-8 conversion, placeholders and the array helpers.
#include "tovra/util/XMLString.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/TranscodingException.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tovra::TranscodingException;
using tovra::XMLCh;
using tovra::XMLSize_t;
using tovra::XMLString;

namespace {

// Messages are ASCII apart from the names they quote.
std::string narrow(const XMLCh *s) {
  std::string out;
  for (; *s != 0; ++s) {
    // A unit outside ASCII turns into '?', which keeps the rest of the message searchable. The
    // pointer must not be null.
    out += *s < 0x80 ? static_cast<char>(*s) : '?';
  }
  return out;
}

TEST(XMLString, TranscodeToUtf8) {
  // Here maxChars counts bytes of output without the terminator: U+00E9 fits in 2 and fails in 1.
  struct Case {
    std::u16string text;
    XMLSize_t maxChars;
    bool ok;
    std::string bytes;
  } cases[] = {
      {u"abc", 3, true, "abc"},
      {u"abc", 2, false, ""},
      {u"\u00e9", 2, true, "\xc3\xa9"},
      {u"\u00e9", 1, false, ""},
      {u"\u20ac", 3, true, "\xe2\x82\xac"},
      {u"\U0001F600", 4, true, "\xf0\x9f\x98\x80"},
      {u"\U0001F600", 3, false, ""},
      {u"", 0, true, ""},
      {u"a\xD800"
       u"b",
       16, false, ""},
      {u"\xDC00", 16, false, ""},
      {u"\xD83D", 16, false, ""},
      {u"\xDE00\xD83D", 16, false, ""}, // halves in the wrong order
  };
  for (const auto &c : cases) {
    // One element more than maxChars leaves room for the terminator. The 'Z' fill makes a buffer
    // that was left untouched differ from the expected text.
    std::vector<char> buf(c.maxChars + 1, 'Z');
    bool ok = XMLString::transcode(c.text.c_str(), buf.data(), c.maxChars);
    EXPECT_EQ(ok, c.ok) << c.bytes;
    // A failed conversion leaves an empty string, not the part that fitted: "abc" with room for 2
    // gives "", not "ab".
    EXPECT_EQ(std::string(buf.data()), c.bytes);
  }
  char buf[4] = "xyz";
  // A null source counts as empty text, so the call succeeds and still writes the terminator.
  EXPECT_TRUE(XMLString::transcode(static_cast<const XMLCh *>(nullptr), buf, 3));
  EXPECT_EQ(buf[0], 0);
}

TEST(XMLString, TranscodeFromUtf8IsStrict) {
  // In this direction maxChars counts UTF-16 units: the four bytes of U+1F600 need 2, while the
  // five bytes of U+00E9 and U+20AC also need only 2.
  struct Case {
    std::string bytes;
    XMLSize_t maxChars;
    bool ok;
    std::u16string text;
  } cases[] = {
      {"abc", 3, true, u"abc"},
      {"abc", 2, false, u""},
      {"\xc3\xa9\xe2\x82\xac", 2, true, u"\u00e9\u20ac"},
      {"\xf0\x9f\x98\x80", 2, true, u"\U0001F600"},
      {"\xf0\x9f\x98\x80", 1, false, u""},
      {"\xf4\x8f\xbf\xbf", 2, true, u"\U0010FFFF"},
      {"", 0, true, u""},
      {"\xc0\xaf", 8, false, u""},         // overlong two-byte form
      {"\xc1\xbf", 8, false, u""},         // overlong two-byte form
      {"\xe0\x80\xaf", 8, false, u""},     // overlong three-byte form
      {"\xf0\x80\x80\xaf", 8, false, u""}, // overlong four-byte form
      {"\xed\xa0\x80", 8, false, u""},     // encoded surrogate
      {"\xed\xbf\xbf", 8, false, u""},     // encoded surrogate
      {"\xf4\x90\x80\x80", 8, false, u""}, // above U+10FFFF
      {"\xf5\x80\x80\x80", 8, false, u""}, // no such lead byte
      {"\x80", 8, false, u""},             // continuation without a lead
      {"a\xe2\x82", 8, false, u""},        // cut short at the end
      {"\xe2\x82"
       "a",
       8, false, u""}, // cut short before ASCII
      {"\xfe\xff", 8, false, u""},
  };
  for (const auto &c : cases) {
    std::vector<XMLCh> buf(c.maxChars + 1, u'Z');
    bool ok = XMLString::transcode(c.bytes.c_str(), buf.data(), c.maxChars);
    EXPECT_EQ(ok, c.ok) << c.bytes;
    EXPECT_EQ(std::u16string(buf.data()), c.text);
  }
}

TEST(XMLString, AllocatingTranscodeRoundTripsAndThrows) {
  std::u16string text = u"Gr\u00fc\u00dfe \U0001F600";
  char *bytes = XMLString::transcode(text.c_str());
  // Stops the test here, because building a std::string from null in the next check would be
  // undefined.
  ASSERT_NE(bytes, nullptr);
  // The literal is split because a hex escape takes every hex digit after it, so the "e" would
  // otherwise become part of \x9f.
  EXPECT_EQ(std::string(bytes), "Gr\xc3\xbc\xc3\x9f"
                                "e \xf0\x9f\x98\x80");
  XMLCh *back = XMLString::transcode(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back), text);
  // Release takes the address of the pointer, so it can set it to null as well as free the buffer.
  XMLString::release(&bytes);
  XMLString::release(&back);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(back, nullptr);

  // Both the XMLCh and the char overload accept a null pointer; the cast chooses which one is
  // tested.
  EXPECT_EQ(XMLString::transcode(static_cast<const XMLCh *>(nullptr)), nullptr);
  EXPECT_EQ(XMLString::transcode(static_cast<const char *>(nullptr)), nullptr);
  try {
    // This form has no bool to return, so an ill-formed source is reported by an exception whose
    // message names the offending unit.
    XMLString::transcode(u"ab\xD800");
    ADD_FAILURE() << "no exception";
  } catch (const TranscodingException &e) {
    EXPECT_NE(narrow(e.getMessage()).find("U+D800"), std::string::npos) << narrow(e.getMessage());
  }
  // Caught by the layer's common base as well.
  EXPECT_THROW(XMLString::transcode("\xc0\xaf"), tovra::XMLException);
}

using CountingManager = kestro::test::CountingMemoryManager;

TEST(XMLString, AllocationsUseTheGivenManager) {
  CountingManager manager;
  char *bytes = XMLString::transcode(u"x", &manager);
  XMLCh *units = XMLString::transcode("x", &manager);
  XMLCh *copy = XMLString::replicate(u"copy", &manager);
  // Each of the three calls holds exactly one block from this manager, and the matching release
  // has to name the same manager.
  EXPECT_EQ(manager.live(), 3);
  XMLString::release(&bytes, &manager);
  XMLString::release(&units, &manager);
  XMLString::release(&copy, &manager);
  EXPECT_EQ(manager.live(), 0);
  XMLCh buf[64] = u"{0} and {1}";
  XMLString::replaceTokens(buf, 64, u"a", u"b", nullptr, nullptr, &manager);
  // Whatever replaceTokens takes from the manager for its own work must be returned by the time it
  // ends.
  EXPECT_EQ(manager.live(), 0);
}

TEST(XMLString, ReplaceTokens) {
  // The texts t1 to t4 stand for {0} to {3}, and null means that none is given. The pattern is
  // replaced in place, so one buffer holds both input and result.
  struct Case {
    std::u16string pattern;
    XMLSize_t maxChars;
    const XMLCh *t1, *t2, *t3, *t4;
    std::u16string expected;
    bool ok;
  } cases[] = {
      {u"The encoding '{0}' is not supported.", 64, u"X-1", nullptr, nullptr, nullptr,
       u"The encoding 'X-1' is not supported.", true},
      {u"{0}{1}{2}{3}", 64, u"a", u"b", u"c", u"d", u"abcd", true},
      {u"{3} {2} {1} {0} {0}", 64, u"a", u"b", u"c", u"d", u"d c b a a", true},
      // A placeholder without a text stays; others are not placeholders.
      {u"x{1}y{0}", 64, u"A", nullptr, nullptr, nullptr, u"x{1}yA", true},
      {u"{4} {x} {0 {} {", 64, u"A", u"B", u"C", u"D", u"{4} {x} {0 {} {", true},
      // Substituted text is not searched again.
      {u"{0}-{1}", 64, u"{1}", u"B", nullptr, nullptr, u"{1}-B", true},
      {u"{0}", 64, u"", nullptr, nullptr, nullptr, u"", true},
      // Capacity counts the terminator: 8 units hold 7 characters.
      {u"{0}", 8, u"1234567", nullptr, nullptr, nullptr, u"1234567", true},
      {u"{0}", 8, u"12345678", nullptr, nullptr, nullptr, u"1234567", false},
      {u"ab{0}", 5, u"cdef", nullptr, nullptr, nullptr, u"abcd", false},
      {u"abcdefgh", 5, nullptr, nullptr, nullptr, nullptr, u"abcd", false},
      // A cut never splits a pair.
      {u"{0}", 4, u"ab\U0001F600", nullptr, nullptr, nullptr, u"ab", false},
      {u"{0}", 5, u"ab\U0001F600", nullptr, nullptr, nullptr, u"ab\U0001F600", true},
      {u"ab\U0001F600", 4, nullptr, nullptr, nullptr, nullptr, u"ab", false},
      {u"{0}", 1, u"x", nullptr, nullptr, nullptr, u"", false},
  };
  for (const auto &c : cases) {
    // The buffer must hold the pattern with its terminator even when the capacity is smaller, and
    // has four spare units to reveal writes past the end. For "{0}" with capacity 1 that is max(1,
    // 4) + 4 = 8 units.
    std::vector<XMLCh> buf(std::max<XMLSize_t>(c.maxChars, c.pattern.size() + 1) + 4, u'Z');
    std::copy(c.pattern.begin(), c.pattern.end(), buf.begin());
    buf[c.pattern.size()] = 0;
    bool ok = XMLString::replaceTokens(buf.data(), c.maxChars, c.t1, c.t2, c.t3, c.t4);
    // With "ab{0}", capacity 5 and "cdef", four units fit beside the terminator, so the result is
    // "abcd" and the call returns false.
    EXPECT_EQ(std::u16string(buf.data()), c.expected)
        << std::string(c.pattern.begin(), c.pattern.end());
    EXPECT_EQ(ok, c.ok);
    // The check runs only when the capacity exceeds the pattern's length: "{0}" with capacity 8
    // checks units 8 to 11. For "abcdefgh" with capacity 5 the pattern itself lies beyond the
    // capacity, so the loop ends at once.
    for (XMLSize_t i = c.maxChars; i < buf.size() && i > c.pattern.size(); ++i) {
      EXPECT_EQ(buf[i], u'Z') << "written past the capacity at " << i;
    }
  }
}

TEST(XMLString, MessageSizedBufferNeverOverflows) {
  // The message loader's pattern: a 1024-unit buffer and a capacity of 1024.
  std::vector<XMLCh> buf(1024, u'a');
  // The placeholder sits at the very end, after 1020 units of text, so only 3 of the 3000
  // replacement units fit: 1020 + 3 = 1023, and the last unit holds the terminator.
  buf[1020] = u'{';
  buf[1021] = u'0';
  buf[1022] = u'}';
  buf[1023] = 0;
  std::u16string big(3000, u'x');
  EXPECT_FALSE(XMLString::replaceTokens(buf.data(), 1024, big.c_str(), nullptr, nullptr, nullptr));
  EXPECT_EQ(XMLString::stringLen(buf.data()), 1023u);
}

TEST(XMLString, LengthsAndComparisons) {
  EXPECT_EQ(XMLString::stringLen(static_cast<const XMLCh *>(nullptr)), 0u);
  EXPECT_EQ(XMLString::stringLen(u"abc"), 3u);
  EXPECT_EQ(XMLString::stringLen("abcd"), 4u);
  // Null and the empty string count as equal, and compareString below agrees.
  EXPECT_TRUE(XMLString::equals(static_cast<const XMLCh *>(nullptr), u""));
  EXPECT_TRUE(XMLString::equals(u"ab", u"ab"));
  EXPECT_FALSE(XMLString::equals(u"ab", u"abc"));
  EXPECT_TRUE(XMLString::equals("ab", "ab"));
  // Only the first three units are compared, so the differing fourth does not matter.
  EXPECT_TRUE(XMLString::equalsN(u"abcX", u"abcY", 3));
  EXPECT_LT(XMLString::compareString(u"ab", u"abc"), 0);
  EXPECT_GT(XMLString::compareString(u"b", u"abc"), 0);
  // Units compare unsigned: a high unit sorts after ASCII.
  EXPECT_GT(XMLString::compareString(u"\uffff", u"a"), 0);
  EXPECT_EQ(XMLString::compareString(u"", static_cast<const XMLCh *>(nullptr)), 0);
  EXPECT_LT(XMLString::compareNString(u"abc", u"abd", 3), 0);
  EXPECT_EQ(XMLString::compareNString(u"abc", u"abd", 2), 0);
  EXPECT_EQ(XMLString::compareIString("Utf-8", "UTF-8"), 0);
  // Case is folded before ordering: "c" comes before "d". By raw codes 'a' (97) against 'A' (65)
  // would already give a positive result.
  EXPECT_LT(XMLString::compareIString("abc", "ABD"), 0);
  EXPECT_TRUE(XMLString::startsWith(u"prefix-rest", u"prefix"));
  EXPECT_TRUE(XMLString::startsWith(u"abc", u""));
  EXPECT_FALSE(XMLString::startsWith(u"ab", u"abc"));
  EXPECT_TRUE(XMLString::startsWithI(u"HTTP://x", u"http:"));
  EXPECT_FALSE(XMLString::startsWithI(u"ht", u"http:"));
  EXPECT_TRUE(XMLString::endsWith(u"file.xml", u".xml"));
  // A suffix longer than the text must give false without looking before the start of the text.
  EXPECT_FALSE(XMLString::endsWith(u"ml", u".xml"));
}

TEST(XMLString, Searching) {
  EXPECT_EQ(XMLString::indexOf(u"a/b/c", u'/'), 1);
  EXPECT_EQ(XMLString::lastIndexOf(u"a/b/c", u'/'), 3);
  EXPECT_EQ(XMLString::indexOf(u"abc", u'x'), -1);
  EXPECT_EQ(XMLString::lastIndexOf(u"", u'x'), -1);
  EXPECT_EQ(XMLString::indexOf("a:b", ':'), 1);
  EXPECT_EQ(XMLString::patternMatch(u"hello world", u"o w"), 4);
  EXPECT_EQ(XMLString::patternMatch(u"hello", u"hello!"), -1);
  // An empty pattern is found at the start, not reported as missing.
  EXPECT_EQ(XMLString::patternMatch(u"hello", u""), 0);
}

TEST(XMLString, WhiteSpaceAndTrim) {
  EXPECT_TRUE(XMLString::isAllWhiteSpace(u" \t\r\n"));
  EXPECT_TRUE(XMLString::isAllWhiteSpace(u""));
  EXPECT_FALSE(XMLString::isAllWhiteSpace(u" x "));
  EXPECT_FALSE(XMLString::isAllWhiteSpace(u"\u00a0")); // not XML white space
  struct Case {
    std::u16string in, out;
  } cases[] = {{u"  a b \t", u"a b"}, {u" \r\n\t ", u""}, {u"x", u"x"}, {u"", u""}};
  for (const auto &c : cases) {
    std::u16string s = c.in;
    // Trims in place through the string's own storage. The std::u16string does not learn of its
    // new length, so the check cuts it at the terminator; inner spaces stay.
    XMLString::trim(s.data());
    EXPECT_EQ(s.substr(0, XMLString::stringLen(s.c_str())), c.out);
  }
  char narrow[] = " \tabc \n";
  XMLString::trim(narrow);
  EXPECT_EQ(std::string(narrow), "abc");
  // Only the letters a to z and A to Z change case; U+00E9 and the hyphen pass through both calls
  // unchanged.
  std::u16string mixed = u"aZ\u00e9-Q";
  XMLString::upperCaseASCII(mixed.data());
  EXPECT_EQ(mixed, u"AZ\u00e9-Q");
  XMLString::lowerCaseASCII(mixed.data());
  EXPECT_EQ(mixed, u"az\u00e9-q");
}

TEST(XMLString, CopyingAndConcatenation) {
  XMLCh buf[16];
  XMLString::copyString(buf, u"ab");
  XMLString::catString(buf, u"cd");
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_TRUE(XMLString::copyNString(buf, u"abc", 3));
  EXPECT_EQ(std::u16string(buf), u"abc");
  // A cut is reported by false, but the part that fits is kept, unlike with transcode.
  EXPECT_FALSE(XMLString::copyNString(buf, u"abcdef", 4));
  EXPECT_EQ(std::u16string(buf), u"abcd");
  // The limit of 3 falls between the halves of the pair, so the whole pair is left out and two
  // units remain.
  EXPECT_FALSE(XMLString::copyNString(buf, u"ab\U0001F600", 3));
  EXPECT_EQ(std::u16string(buf), u"ab");
  // The start index is included and the end index is not: 1 to 4 of "hello" is "ell".
  EXPECT_TRUE(XMLString::subString(buf, u"hello", 1, 4));
  EXPECT_EQ(std::u16string(buf), u"ell");
  // An end past the text's 5 units fails and leaves the target as it was, so "ell" is still there.
  EXPECT_FALSE(XMLString::subString(buf, u"hello", 2, 9));
  EXPECT_EQ(std::u16string(buf), u"ell");
  char narrow[16];
  XMLString::copyString(narrow, "xy");
  XMLString::catString(narrow, "z");
  EXPECT_EQ(std::string(narrow), "xyz");
  XMLCh *copy = XMLString::replicate(u"dup");
  EXPECT_EQ(std::u16string(copy), u"dup");
  XMLString::release(&copy);
  EXPECT_EQ(XMLString::replicate(static_cast<const XMLCh *>(nullptr)), nullptr);
}

TEST(XMLString, Numbers) {
  // The limit again leaves out the terminator: 12345 fits in 5 and not in 4, and a failure gives
  // empty text. Digits above 9 are capital letters, so 35 in radix 36 is "Z", and radix 1 is
  // refused. The smallest value is written as a subtraction because its magnitude does not fit in
  // a long long literal.
  struct Case {
    long long value;
    unsigned int radix;
    XMLSize_t maxChars;
    bool ok;
    std::u16string text;
  } cases[] = {
      {0, 10, 8, true, u"0"},
      {255, 16, 8, true, u"FF"},
      {-42, 10, 8, true, u"-42"},
      {5, 2, 8, true, u"101"},
      {12345, 10, 4, false, u""},
      {12345, 10, 5, true, u"12345"},
      {35, 36, 8, true, u"Z"},
      {7, 1, 8, false, u""},
      {-9223372036854775807LL - 1, 10, 32, true, u"-9223372036854775808"},
  };
  for (const auto &c : cases) {
    XMLCh buf[40];
    EXPECT_EQ(XMLString::binToText(c.value, buf, c.maxChars, c.radix), c.ok) << c.value;
    EXPECT_EQ(std::u16string(buf), c.text);
  }
  XMLCh buf[40];
  // The largest 32-bit unsigned value would come out as -1 if it went through a signed type of
  // that width.
  EXPECT_TRUE(XMLString::binToText(4294967295u, buf, 16, 10));
  EXPECT_EQ(std::u16string(buf), u"4294967295");

  unsigned int value = 7;
  EXPECT_TRUE(XMLString::textToBin(u" 1234 ", value));
  EXPECT_EQ(value, 1234u);
  // This is 2^32 - 1, the last value that fits; the list below holds the next one, which must fail
  // instead of wrapping to 0.
  EXPECT_TRUE(XMLString::textToBin(u"4294967295", value));
  EXPECT_EQ(value, 4294967295u);
  // A known value set beforehand shows that a failed conversion does not write to its output.
  value = 7;
  for (const XMLCh *bad : {u"", u"  ", u"12a", u"-1", u"4294967296", u"1 2"}) {
    EXPECT_FALSE(XMLString::textToBin(bad, value));
    EXPECT_EQ(value, 7u);
  }
}

} // namespace
