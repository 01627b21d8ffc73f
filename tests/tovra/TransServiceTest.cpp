// The transcoding service: encoding names, aliases and failures.
#include "tovra/util/TransService.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLString.hpp"
#include "tovra/util/XMLTranscoder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using tovra::XMLCh;
using tovra::XMLPlatformUtils;
using tovra::XMLSize_t;
using tovra::XMLString;
using tovra::XMLTranscoder;
using tovra::XMLTransService;

namespace {

// Checks how the platform's transcoding service resolves encoding names: known names and aliases
// yield a transcoder and Ok, while unknown or malformed ones yield null and UnsupportedEncoding.
// The tests reach the service through one global pointer, which must already be set when they run.
// Aliases are matched by comparing the canonical names the service gives for them. Further tests
// check that a transcoder's storage comes from the manager passed in, and that text comparison
// ignores case.
XMLTransService &service() { return *XMLPlatformUtils::fgTransService; }

std::u16string canonical(const XMLCh *name) {
  XMLCh *c = service().getCanonicalName(name);
  std::u16string out = c != nullptr ? std::u16string(c) : u"<none>";
  XMLString::release(&c);
  return out;
}

TEST(TransService, KnowsTheUsualNamesAndAliases) {
  const char *names[] = {
      "UTF-8",        "UTF8",         "utf-8",        "latin1",       "cp1252",
      "SJIS",         "x-sjis",       "Shift_JIS",    "EUC-JP",       "GBK",
      "GB2312",       "Big5",         "UTF-16",       "UTF-16LE",     "UTF-16BE",
      "UCS-2",        "UTF-32",       "US-ASCII",     "ASCII",        "ISO-8859-1",
      "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
      "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-13",
      "ISO-8859-14",  "ISO-8859-15",  "windows-1250", "windows-1251", "windows-1252",
      "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257",
      "windows-1258", "iso-8859-1",   "Iso-8859-1",   "SHIFT_JIS",    "big5",
  };
  for (const char *name : names) {
    // Starts at a failure value, so the Ok check below passes only if the call itself wrote the
    // code.
    XMLTransService::Codes code = XMLTransService::InternalFailure;
    std::unique_ptr<XMLTranscoder> t(service().makeNewTranscoderFor(name, code, 256));
    EXPECT_NE(t, nullptr) << name;
    EXPECT_EQ(code, XMLTransService::Ok) << name;
  }
}

TEST(TransService, AliasesNameTheSameEncoding) {
  struct Case {
    std::u16string a, b;
  } cases[] = {
      {u"UTF8", u"utf-8"},          {u"latin1", u"ISO-8859-1"},
      {u"cp1252", u"WINDOWS-1252"}, {u"SJIS", u"Shift_JIS"},
      {u"x-sjis", u"shift_jis"},    {u"ASCII", u"us-ascii"},
      {u"UTF-16", u"UTF-16BE"},     {u"UCS-2", u"utf-16be"},
      {u"UTF-32", u"UTF-32BE"},     {u"iso-8859-15", u"ISO-8859-15"},
  };
  for (const auto &c : cases) {
    EXPECT_NE(canonical(c.a.c_str()), u"<none>") << std::string(c.a.begin(), c.a.end());
    EXPECT_EQ(canonical(c.a.c_str()), canonical(c.b.c_str()));
  }
  EXPECT_NE(canonical(u"UTF-16LE"), canonical(u"UTF-16BE"));
  EXPECT_EQ(canonical(u"no-such-encoding"), u"<none>");
}

TEST(TransService, UnknownOrMalformedNamesAreUnsupported) {
  // Names must match exactly: a converter option after a comma or a trailing space is refused. The
  // escape takes four digits, so the fourth name holds U+2011, a non-breaking hyphen, and then the
  // digit 8.
  const XMLCh *names[] = {
      u"no-such-encoding", u"",    u"UTF-16,version=1", u"UTF\u20118", u"ISO-8859-1 ",
      u"latin1,swaplfnl",  nullptr};
  for (const XMLCh *name : names) {
    // Starts at Ok, the opposite of the expected answer, so a call that leaves the code alone is
    // noticed.
    XMLTransService::Codes code = XMLTransService::Ok;
    XMLTranscoder *t = service().makeNewTranscoderFor(name, code, 256);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(code, XMLTransService::UnsupportedEncoding);
    delete t;
  }
  XMLTransService::Codes code = XMLTransService::Ok;
  EXPECT_EQ(service().makeNewTranscoderFor("caf\xc3\xa9", code, 256), nullptr);
  EXPECT_EQ(code, XMLTransService::UnsupportedEncoding);
  code = XMLTransService::Ok;
  // The cast picks the char overload; a bare nullptr would fit both pointer overloads.
  EXPECT_EQ(service().makeNewTranscoderFor(static_cast<const char *>(nullptr), code, 256), nullptr);
  EXPECT_EQ(code, XMLTransService::UnsupportedEncoding);
}

using CountingManager = kestro::test::CountingMemoryManager;

TEST(TransService, TranscoderStorageComesFromTheGivenManager) {
  CountingManager manager;
  {
    XMLTransService::Codes code = XMLTransService::InternalFailure;
    std::unique_ptr<XMLTranscoder> t(service().makeNewTranscoderFor(u"UTF-8", code, 64, &manager));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getMemoryManager(), &manager);
    std::u16string text = u"some text \u00e9";
    tovra::XMLByte out[64];
    XMLSize_t eaten = 0;
    t->transcodeTo(text.data(), text.size(), out, sizeof out, eaten, XMLTranscoder::UnRep_Throw);
    EXPECT_GT(manager.live(), 0);
  }
  EXPECT_GT(manager.allocations(), 0);
  // The inner block has destroyed the transcoder by now, so everything it took from the manager
  // must have been given back.
  EXPECT_EQ(manager.live(), 0);
}

TEST(TransService, CompareIgnoringCase) {
  struct Case {
    std::u16string a, b;
    int sign;
  } cases[] = {
      {u"UTF-8", u"utf-8", 0},
      {u"\u00c9cole", u"\u00e9COLE", 0},
      {u"abc", u"ABD", -1},
      {u"abd", u"ABC", 1},
      {u"ab", u"abc", -1},
      {u"", u"", 0},
      {u"\U00010400", u"\U00010428", 0}, // Deseret capital and small long I
  };
  for (const auto &c : cases) {
    int r = service().compareIString(c.a.c_str(), c.b.c_str());
    // Reduces the result to -1, 0 or 1, so only its sign counts: -5 gives 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    r = XMLString::compareIString(c.a.c_str(), c.b.c_str());
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  EXPECT_EQ(service().compareNIString(u"ABCx", u"abcy", 3), 0);
  // The fourth unit is the first to differ, x against y, so the count decides the result.
  EXPECT_NE(service().compareNIString(u"ABCx", u"abcy", 4), 0);
  EXPECT_EQ(service().compareIString(nullptr, u""), 0);
}

} // namespace
