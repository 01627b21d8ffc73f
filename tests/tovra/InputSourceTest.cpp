// Input sources and streams, and the layer's effect on a host's own libxml2 use.
#include "SaxTestSupport.hpp"

#include "tovra/framework/BinFileInputStream.hpp"
#include "tovra/framework/BinMemInputStream.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/framework/StdInInputSource.hpp"
#include "tovra/framework/URLInputSource.hpp"
#include "tovra/parsers/SAX2XMLReaderImpl.hpp"
#include "tovra/util/OutOfMemoryException.hpp"
#include "tovra/util/PlatformUtils.hpp"
#include "tovra/util/XMLException.hpp"

#include <libxml/parser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tovra;

namespace {

// Balances allocations against releases: live is 0 when everything taken from this manager went
// back to it, and negative if it was handed memory it never gave out.
struct CountingManager : MemoryManager {
  int live = 0;
  int frees = 0;
  MemoryManager *getExceptionMemoryManager() override { return this; }
  void *allocate(XMLSize_t size) override {
    ++live;
    return ::operator new(size);
  }
  void deallocate(void *p) override {
    --live;
    ++frees;
    ::operator delete(p);
  }
};

std::string dataPath(const char *name) {
  return std::string(KESTRO_TEST_DATA) + "/tovra/sax/" + name;
}

// The tiny buffer forces several reads even for short inputs: the ten bytes of "<x>ext</x>" need
// at least four. A return of 0 is taken as the end.
std::string readAll(BinInputStream &in) {
  std::string out;
  XMLByte buf[3];
  for (XMLSize_t n; (n = in.readBytes(buf, sizeof buf)) != 0;) {
    out.append(reinterpret_cast<char *>(buf), n);
  }
  return out;
}

TEST(InputSource, MemBufAdoptsOrBorrowsTheBuffer) {
  CountingManager mm;
  {
    // The buffer must come from mm, because the adopting source gives it back to that manager.
    // Nothing in the test frees it.
    auto *bytes = static_cast<XMLByte *>(mm.allocate(4));
    std::copy_n("<a/>", 4, bytes);
    MemBufInputSource adopted(bytes, 4, "id.xml", true, &mm);
    std::unique_ptr<BinInputStream> stream(adopted.makeStream());
    EXPECT_EQ("<a/>", readAll(*stream));
    EXPECT_EQ(4u, stream->curPos());
    EXPECT_EQ(u"id.xml", std::u16string(adopted.getSystemId()));
  }
  EXPECT_EQ(0, mm.live); // buffer, system id and stream all returned to the manager
  static const XMLByte borrowed[] = {'<', 'b', '/', '>'};
  {
    // Passing false leaves ownership with the caller. If the source released the static array
    // through mm, live would end at -1 instead of 0.
    MemBufInputSource source(borrowed, sizeof borrowed, u"b.xml", false, &mm);
    source.setCopyBufToStream(true);
    std::unique_ptr<BinInputStream> stream(source.makeStream());
    EXPECT_EQ("<b/>", readAll(*stream));
  }
  EXPECT_EQ(0, mm.live);
}

TEST(InputSource, IdentifiersAreCopies) {
  std::u16string id = u"first.xml";
  MemBufInputSource source(nullptr, 0, id.c_str());
  // Changes the caller's buffer after construction; a source that kept the pointer would now
  // report "Xirst.xml".
  id[0] = u'X';
  EXPECT_EQ(u"first.xml", std::u16string(source.getSystemId()));
  source.setPublicId(u"-//P");
  source.setEncoding(u"UTF-8");
  EXPECT_EQ(u"-//P", std::u16string(source.getPublicId()));
  EXPECT_EQ(u"UTF-8", std::u16string(source.getEncoding()));
  // Null clears the identifier rather than storing an empty string.
  source.setPublicId(nullptr);
  EXPECT_EQ(nullptr, source.getPublicId());
}

TEST(InputSource, LocalFileResolvesAgainstBaseAndOpens) {
  const std::u16string base = saxtest::u16(dataPath("doc-ext.xml"));
  // The base's last segment, doc-ext.xml, is dropped, and "./sub/../" cancels out, leaving ext.ent
  // in the same directory.
  LocalFileInputSource rel(base.c_str(), u"./sub/../ext.ent");
  EXPECT_EQ(dataPath("ext.ent"), saxtest::utf8(rel.getSystemId()));
  std::unique_ptr<BinInputStream> stream(rel.makeStream());
  EXPECT_EQ("<x>ext</x>", readAll(*stream));

  const std::u16string baseUrl = u"file://" + base;
  LocalFileInputSource fromUrl(baseUrl.c_str(), u"ext.dtd");
  // A file URL as base still yields a plain path. URLInputSource, tested below, keeps the scheme
  // in its system id.
  EXPECT_EQ(dataPath("ext.dtd"), saxtest::utf8(fromUrl.getSystemId()));

  LocalFileInputSource missing(u"/nonexistent/dir/x.xml");
  // The delete takes care of the stream should makeStream() return one instead of throwing.
  EXPECT_THROW(delete missing.makeStream(), IOException);
}

TEST(InputSource, FileStreamHandsOverEveryByteWhateverThePieces) {
  // Longer than the stream's buffer and no multiple of it, with bytes that differ along
  // the way, read in pieces smaller than, equal to and larger than the buffer.
  std::string bytes;
  for (std::size_t i = 0; i < 200003; ++i) {
    // The product alone repeats every 256 bytes, so a block delivered from the wrong offset could
    // go unnoticed. The i / 251 term shifts the pattern: bytes 65536 apart differ by 5 or 6 modulo
    // 256.
    bytes += static_cast<char>((i * 7919 + i / 251) & 0xFF);
  }
  const std::string path = testing::TempDir() + "/input-source-pieces.bin";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The sizes sit just below, at and above 65536, and 300000 exceeds the whole file. The last
  // pattern mixes small and large requests, so that a large read starts while buffered bytes may
  // remain.
  const std::vector<std::vector<XMLSize_t>> patterns = {
      {1}, {3}, {4000}, {65535}, {65536}, {65537}, {300000}, {10, 70000, 1, 65536, 5}};
  for (const auto &pattern : patterns) {
    CountingManager mm;
    {
      BinFileInputStream in(path.c_str(), &mm);
      ASSERT_TRUE(in.getIsOpen());
      std::string got;
      std::vector<XMLByte> piece(300000);
      for (std::size_t k = 0;; ++k) {
        // The pattern is cycled until the end of the file: 10, 70000, 1, 65536, 5, then 10 again.
        // No entry is 0, so a return of 0 can only mean the end.
        const XMLSize_t asked = pattern[k % pattern.size()];
        const XMLSize_t n = in.readBytes(piece.data(), asked);
        // A short read is allowed; one longer than asked is not.
        ASSERT_LE(n, asked);
        if (n == 0) {
          break;
        }
        got.append(reinterpret_cast<const char *>(piece.data()), n);
        ASSERT_EQ(got.size(), in.curPos());
      }
      EXPECT_EQ(got, bytes) << "first piece " << pattern[0];
      // The end is stable: asking again after it gives 0, not an error.
      EXPECT_EQ(0u, in.readBytes(piece.data(), 1));
      EXPECT_EQ(0u, in.readBytes(piece.data(), 0));
    }
    EXPECT_EQ(0, mm.live) << "first piece " << pattern[0];
  }
  std::remove(path.c_str());
}

TEST(InputSource, UrlSourceOpensFileUrlsOnly) {
  const std::u16string base = u"file://" + saxtest::u16(dataPath("doc-ext.xml"));
  URLInputSource file(base.c_str(), u"ext.ent");
  EXPECT_EQ("file://" + dataPath("ext.ent"), saxtest::utf8(file.getSystemId()));
  std::unique_ptr<BinInputStream> stream(file.makeStream());
  EXPECT_EQ("<x>ext</x>", readAll(*stream));
  URLInputSource net(nullptr, u"http://127.0.0.1:9/never.xml");
  // Constructing the source with such a URL is accepted; the refusal comes when the stream is
  // opened.
  EXPECT_THROW(delete net.makeStream(), NetAccessorException);
}

TEST(InputSource, StdInNamesItself) {
  StdInInputSource in;
  EXPECT_EQ("stdin", saxtest::utf8(in.getSystemId()));
}

// A host's own stream type, failing after some bytes when asked to.
class HostStream : public BinInputStream {
public:
  HostStream(std::string data, std::size_t failAt) : fData(std::move(data)), fFailAt(failAt) {}
  XMLFilePos curPos() const override { return fPos; }
  XMLSize_t readBytes(XMLByte *const to, const XMLSize_t max) override {
    // Tested before each read, so the failure comes at the first call at or past fFailAt. With 30
    // and full steps of 7, the read at 28 still succeeds and the one at 35 throws. With npos the
    // limit is never reached.
    if (fPos >= fFailAt) {
      throw IOException(__FILE__, __LINE__, XMLExcepts::File_CouldNotReadFromFile, "disk gone");
    }
    // At most 7 bytes per call, however much is asked, so tags and text get cut at arbitrary
    // places. Once the data is used up the third term is 0, which signals the end.
    XMLSize_t n = std::min<XMLSize_t>({max, 7, fData.size() - fPos});
    std::memcpy(to, fData.data() + fPos, n);
    fPos += n;
    return n;
  }

private:
  std::string fData;
  std::size_t fFailAt;
  std::size_t fPos = 0;
};

class HostSource : public InputSource {
public:
  HostSource(std::string data, std::size_t failAt)
      : InputSource(u"host.xml"), fData(std::move(data)), fFailAt(failAt) {}
  // Each call hands the caller a new stream with its own copy of the data, starting at position 0.
  BinInputStream *makeStream() const override { return new HostStream(fData, fFailAt); }

private:
  std::string fData;
  std::size_t fFailAt;
};

TEST(InputSource, HostStreamIsReadInPieces) {
  SAX2XMLReaderImpl reader;
  saxtest::EventLog log;
  reader.setContentHandler(&log);
  const std::string doc = "<root><item n='1'>" + std::string(5000, 'z') + "</item></root>";
  HostSource source(doc, std::string::npos);
  reader.parse(source);
  // The 5000 characters take over 700 reads, yet the log must show them as a single chars entry:
  // the read size must not show in the events.
  EXPECT_EQ("startDocument\nstart root {}root\nstart item {}item @n{}n:CDATA=\"1\"\nchars \"" +
                std::string(5000, 'z') + "\"\nend item\nend root\nendDocument\n",
            log.log);
}

TEST(InputSource, ReadFailureEndsTheParse) {
  SAX2XMLReaderImpl reader;
  saxtest::EventLog log;
  reader.setErrorHandler(&log);
  HostSource source("<root><item>" + std::string(5000, 'z') + "</item></root>", 30);
  // The stream's IOException must not reach the host as such. It arrives as a parse exception, and
  // the error handler is also told, with the original text "disk gone" kept in the message.
  EXPECT_THROW(reader.parse(source), SAXParseException);
  ASSERT_FALSE(log.fatals.empty());
  EXPECT_NE(std::string::npos, log.fatals[0].find("disk gone")) << log.fatals[0];
}

TEST(InputSource, HostUseOfLibxml2KeepsItsOwnEntityLoading) {
  // Outside a parse of this layer, libxml2 loads external entities as it always
  // does: the layer's loader hands such requests to the previous loader.
  const std::string doc =
      "<!DOCTYPE a [<!ENTITY e SYSTEM '" + dataPath("ext.ent") + "'>]><a>&e;</a>";
  xmlDocPtr parsed =
      xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "host.xml", nullptr, XML_PARSE_NOENT);
  ASSERT_NE(nullptr, parsed);
  xmlNodePtr root = xmlDocGetRootElement(parsed);
  ASSERT_NE(nullptr, root);
  ASSERT_NE(nullptr, root->children);
  EXPECT_STREQ("x", reinterpret_cast<const char *>(root->children->name));
  xmlFreeDoc(parsed);
}

TEST(InputSource, LastTerminateRestoresTheEntityLoader) {
  // Relies on exactly one Initialize being outstanding when the test starts; otherwise the second
  // Terminate below would not be the last.
  const xmlExternalEntityLoader ours = xmlGetExternalEntityLoader();
  XMLPlatformUtils::Initialize(); // nested: nothing changes
  XMLPlatformUtils::Terminate();
  EXPECT_EQ(ours, xmlGetExternalEntityLoader());
  XMLPlatformUtils::Terminate(); // the last one
  const xmlExternalEntityLoader restored = xmlGetExternalEntityLoader();
  // The outcome is held in a flag and judged after Initialize, so the layer is up again for the
  // tests that follow. The inner scope also destroys the reader before that.
  bool refused = false;
  {
    SAX2XMLReaderImpl reader;
    auto src = saxtest::memSource("<a/>");
    try {
      reader.parse(src);
    } catch (const RuntimeException &) {
      refused = true;
    }
  }
  XMLPlatformUtils::Initialize();
  EXPECT_TRUE(refused) << "parsed without the layer initialised";
  EXPECT_NE(ours, restored);
  EXPECT_EQ(ours, xmlGetExternalEntityLoader());
}

} // namespace
