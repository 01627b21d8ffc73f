// URL parsing and RFC 3986 resolution, and which URLs the layer opens.
#include "tovra/framework/BinInputStream.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/XMLException.hpp"
#include "tovra/util/XMLURL.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace tovra;

namespace {

std::string text(const XMLCh *s) {
  std::string out;
  for (; s != nullptr && *s != 0; ++s) {
    out += static_cast<char>(*s);
  }
  return out;
}

// Each char becomes one unit without any UTF-8 decoding, which is enough for the ASCII inputs used
// here. Callers take c_str() of the temporary this returns, so the pointer is dead after the
// statement that passes it on.
std::u16string wide(const std::string &s) { return std::u16string(s.begin(), s.end()); }

struct Resolution {
  const char *relative;
  const char *expected;
};

// RFC 3986 section 5.4: normal and abnormal examples against one base.
const Resolution kRfcExamples[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
};

class UrlResolution : public ::testing::TestWithParam<Resolution> {};

TEST_P(UrlResolution, AgainstRfcBase) {
  const Resolution &r = GetParam();
  // The base path is /b/c/d;p and its query is q. For "../g" the last segment "d;p" is dropped,
  // then "c", which leaves /b/g. In "g;x=1/../y" the parameters belong to the segment, so ".."
  // removes "g;x=1" as a whole and gives /b/c/y.
  XMLURL url(u"http://a/b/c/d;p?q", wide(r.relative).c_str());
  EXPECT_EQ(r.expected, text(url.getURLText())) << "relative: " << r.relative;
}

INSTANTIATE_TEST_SUITE_P(Rfc3986, UrlResolution, ::testing::ValuesIn(kRfcExamples));

TEST(Url, ComponentsOfAnAbsoluteUrl) {
  // Parsing normalises only some parts: the scheme is lowercased and dot segments go, so
  // /p/a/../q.xml becomes /p/q.xml, while the host keeps its capital E.
  XMLURL url(u"HTTP://user:pw@Example.org:8080/p/a/../q.xml?k=v#frag");
  EXPECT_EQ(XMLURL::HTTP, url.getProtocol());
  EXPECT_EQ("http", text(url.getProtocolName()));
  EXPECT_EQ("user", text(url.getUser()));
  EXPECT_EQ("pw", text(url.getPassword()));
  EXPECT_EQ("Example.org", text(url.getHost()));
  EXPECT_EQ(8080u, url.getPortNum());
  EXPECT_EQ("/p/q.xml", text(url.getPath()));
  EXPECT_EQ("k=v", text(url.getQuery()));
  EXPECT_EQ("frag", text(url.getFragment()));
  EXPECT_EQ("http://user:pw@Example.org:8080/p/q.xml?k=v#frag", text(url.getURLText()));
}

TEST(Url, FilePathsAndFileUrls) {
  const struct {
    const char16_t *base;
    const char16_t *rel;
    const char *expected;
  } cases[] = {
      {u"/tmp/a/b.xml", u"../c.xml", "file:///tmp/c.xml"},
      {u"/tmp/a/b.xml", u"sub/./d.xml", "file:///tmp/a/sub/d.xml"},
      {u"file:///tmp/a/b.xml", u"/etc/x", "file:///etc/x"},
      {u"file:/tmp/a/b.xml", u"c.xml", "file:/tmp/a/c.xml"},
      {nullptr, u"/abs/path.xml", "file:///abs/path.xml"},
      {u"/tmp/with space/b.xml", u"c.xml", "file:///tmp/with%20space/c.xml"},
      {u"file:///tmp/a/b.xml", u"http://h/x", "http://h/x"},
  };
  for (const auto &c : cases) {
    XMLURL url(c.base, c.rel);
    EXPECT_EQ(c.expected, text(url.getURLText())) << text(c.rel);
  }
  // The opposite direction: escapes are decoded to bytes first and the bytes then read as UTF-8,
  // so the two escapes %C3%A9 become the single unit U+00E9.
  XMLURL spaced(u"file:///tmp/with%20space/c%C3%A9.xml");
  // The caller owns the returned buffer and has to give it back to the memory manager it came
  // from. The lambda captures nothing, so it converts to the plain function pointer that is the
  // deleter's type.
  std::unique_ptr<XMLCh, void (*)(XMLCh *)> local(
      spaced.getLocalPath(), [](XMLCh *p) { XMLPlatformUtils::fgMemoryManager->deallocate(p); });
  EXPECT_EQ(u"/tmp/with space/c\u00e9.xml", std::u16string(local.get()));
}

TEST(Url, MalformedInputsThrow) {
  EXPECT_THROW(XMLURL(u"relative/only.xml"), MalformedURLException);
  EXPECT_THROW(XMLURL(nullptr, u"relative.xml"), MalformedURLException);
  // 99999 is above 65535, the highest port; the next case fails because the port is not all
  // digits.
  EXPECT_THROW(XMLURL(u"http://h:99999/x"), MalformedURLException);
  EXPECT_THROW(XMLURL(u"http://h:8x/x"), MalformedURLException);
  XMLURL out;
  EXPECT_FALSE(XMLURL::parse(u"no-scheme", out));
  // An unrecognised scheme is still a well-formed URL: parse succeeds and the protocol is reported
  // as Unknown.
  EXPECT_TRUE(XMLURL::parse(u"urn:isbn:123", out));
  EXPECT_EQ(XMLURL::Unknown, out.getProtocol());
}

TEST(Url, LookupByName) {
  EXPECT_EQ(XMLURL::File, XMLURL::lookupByName(u"file"));
  EXPECT_EQ(XMLURL::HTTP, XMLURL::lookupByName(u"HTTP"));
  EXPECT_EQ(XMLURL::HTTPS, XMLURL::lookupByName(u"https"));
  EXPECT_EQ(XMLURL::FTP, XMLURL::lookupByName(u"ftp"));
  EXPECT_EQ(XMLURL::Unknown, XMLURL::lookupByName(u"gopher"));
  // A prefix of a known name is no match, whereas letter case is ignored, as "HTTP" above shows.
  EXPECT_EQ(XMLURL::Unknown, XMLURL::lookupByName(u"fil"));
  EXPECT_EQ(XMLURL::Unknown, XMLURL::lookupByName(nullptr));
}

TEST(Url, OnlyFileUrlsAreOpened) {
  for (const char16_t *u :
       {u"http://127.0.0.1:9/x.xml", u"https://example.invalid/x", u"ftp://example.invalid/x",
        u"urn:x:y", u"file://otherhost/etc/hosts"}) {
    XMLURL url(u);
    // The delete only matters if a stream is returned after all: it then frees it instead of
    // leaking it while the test reports the missing exception.
    EXPECT_THROW(delete url.makeNewStream(), NetAccessorException) << text(u);
  }
  const std::string path = ::testing::TempDir() + "url-open-test.xml";
  {
    // The inner block closes the file, and so flushes it, before the URL opens it for reading.
    std::ofstream out(path);
    out << "<r/>";
  }
  XMLURL url(wide(path).c_str());
  EXPECT_EQ("file://" + path, text(url.getURLText()));
  std::unique_ptr<BinInputStream> stream(url.makeNewStream());
  XMLByte buf[16];
  const XMLSize_t n = stream->readBytes(buf, sizeof buf);
  EXPECT_EQ("<r/>", std::string(reinterpret_cast<char *>(buf), n));
  EXPECT_EQ(4u, stream->curPos());
  // A count of zero marks the end of the input.
  EXPECT_EQ(0u, stream->readBytes(buf, sizeof buf));
  std::remove(path.c_str());
  // Making the URL does not touch the file; a missing file shows up only when a stream is asked
  // for.
  EXPECT_THROW(delete url.makeNewStream(), IOException);
}

TEST(Url, CopyAndCompare) {
  XMLURL a(u"file:///x/y.xml");
  XMLURL b(a); // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
  EXPECT_TRUE(a == b);
  XMLURL c(a, u"z.xml");
  EXPECT_EQ("file:///x/z.xml", text(c.getURLText()));
  EXPECT_TRUE(a != c);
  c = a;
  EXPECT_TRUE(a == c);
}

} // namespace

namespace {

// The length leaves out the colon, and 0 means that the text has no scheme.
struct Scheme {
  const char16_t *text;
  XMLSize_t length;
};

const Scheme kSchemes[] = {
    {u"file:///x", 4}, {u"a+b:x", 3},      {u"a1.-z:y", 5},  {u"URN:x", 3},
    {u"g:h", 1},       {u"c:/dir/x.xml", 1}, {u"1a:x", 0},   {u"+a:x", 0},
    {u":x", 0},        {u"a b:x", 0},      {u"a_b:x", 0},    {u"abc", 0},
    {u"", 0},          {u"/abs:x", 0},     {u"./a:b", 0},    {u"//host/x", 0},
};

class SchemeLength : public ::testing::TestWithParam<Scheme> {};

TEST_P(SchemeLength, FollowsTheSchemeGrammar) {
  const Scheme &s = GetParam();
  EXPECT_EQ(s.length, XMLURL::schemeLength(s.text)) << text(s.text);
  // The empty string is in the table: its first unit is the terminator, so the && stops before
  // text[1] is read past the end.
  const bool network = s.text[0] == u'/' && s.text[1] == u'/';
  EXPECT_EQ(s.length != 0 || network, XMLURL::isURLReference(s.text)) << text(s.text);
}

INSTANTIATE_TEST_SUITE_P(Table, SchemeLength, ::testing::ValuesIn(kSchemes));

TEST(Url, SchemeOfNothing) {
  EXPECT_EQ(0u, XMLURL::schemeLength(nullptr));
  EXPECT_FALSE(XMLURL::isURLReference(nullptr));
}

TEST(Url, NetworkPathNamesAHost) {
  // With no base, and against a file: base: the first segment is the host.
  for (const XMLCh *base : {static_cast<const XMLCh *>(nullptr), u"", u"file:///d/doc.xml"}) {
    // A null base and an empty one must behave alike, with file as the scheme in both cases.
    XMLURL url(base, u"//host/x");
    EXPECT_EQ("file://host/x", text(url.getURLText()));
    EXPECT_EQ("host", text(url.getHost()));
    EXPECT_EQ("/x", text(url.getPath()));
    EXPECT_THROW(delete url.makeNewStream(), NetAccessorException);
  }
  XMLURL plain(u"//host/x");
  EXPECT_EQ("host", text(plain.getHost()));
  EXPECT_THROW(delete plain.makeNewStream(), NetAccessorException);
}

} // namespace

namespace {

// Once told, fails the allocation after `allowed` successful ones; counts what is
// still out.
class FailingManager : public MemoryManager {
public:
  void failAfter(long allowed) { fAllowed = allowed; }
  MemoryManager *getExceptionMemoryManager() override { return this; }
  void *allocate(XMLSize_t size) override {
    // The start value -1 only moves further from zero, so nothing fails before failAfter is
    // called. With failAfter(2) the counter is 2, then 1, and the third call sees 0 and throws.
    // That leaves -1, so allocations during the clean-up succeed again.
    if (fAllowed-- == 0) {
      throw OutOfMemoryException();
    }
    ++fLive;
    return ::operator new(size);
  }
  void deallocate(void *p) override {
    // Null was never counted by allocate, so counting it here would unbalance fLive.
    if (p != nullptr) {
      --fLive;
      ::operator delete(p);
    }
  }
  long live() const { return fLive; }

private:
  long fAllowed = -1;
  long fLive = 0;
};

TEST(Url, OpeningGivesBackEveryAllocationWhenMemoryRunsOut) {
  const std::string path = ::testing::TempDir() + "url-oom-test.xml";
  std::ofstream(path) << "<r/>";
  bool opened = false;
  // Each round lets one more allocation through, so every allocation made while opening fails once
  // until a round succeeds. The bound of 50 ends the loop if none does.
  for (long allowed = 0; !opened && allowed < 50; ++allowed) {
    FailingManager manager;
    {
      // The URL is built before the failure is armed, so only the opening can run out. The inner
      // block destroys it before the manager it allocates from.
      XMLURL url(wide(path).c_str(), &manager);
      manager.failAfter(allowed);
      const long before = manager.live();
      try {
        // The stream dies at the end of the try block, so a successful round must also be back at
        // the earlier count.
        std::unique_ptr<BinInputStream> stream(url.makeNewStream());
        opened = true;
      } catch (const OutOfMemoryException &) {
      }
      EXPECT_EQ(before, manager.live()) << "allocations allowed: " << allowed;
    }
  }
  // Tells a loop that ended in success from one that merely reached its bound.
  EXPECT_TRUE(opened);
  std::remove(path.c_str());
}

} // namespace
