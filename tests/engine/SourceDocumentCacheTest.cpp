// The per-transform table of loaded documents and its loader: URLs in and out, the
// empty URL never entered, and which URLs the loader opens.
#include "kestro/engine/SourceDocumentCache.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/engine/XSLTInit.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/EntityResolver.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/util/XMLException.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

// Exercises a two-way table between URLs and parsed documents, then the static loader that turns a
// URL into a document. The table tests parse small texts from memory and enter them under made-up
// URLs, so those URLs are mere keys and no file is opened. The loader tests go through the
// fixture's liaison, reading files below this directory or asking an entity resolver set on that
// liaison. The trailing slash lets file names be appended directly.
const std::string kData = std::string(KESTRO_TEST_DATA) + "/engine/document/";

KestroDOMString text(const std::string &value) { return KestroDOMString(value.c_str()); }

class SourceDocumentCacheTest : public ::testing::Test {
protected:
  SourceDocumentCacheTest()
      : m_init(KestroMemMgrs::getDefault()), m_liaison(m_domSupport, KestroMemMgrs::getDefault()),
        m_cache(KestroMemMgrs::getDefault()) {}

  // Every document parsed here carries the same system id, so the table tests can tell documents
  // apart only by pointer and by the URL passed to add().
  KestroDocument *parse(const char *xml) {
    // Declared before the input source that points into it, so the bytes stay alive until parsing
    // has returned.
    const std::string bytes(xml);
    const tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(bytes.data()),
                                         bytes.size(), "memory.xml");
    return m_liaison.parseXMLStream(input, KestroDOMString(u"memory.xml"));
  }

  // Members are built in this order and destroyed in reverse: the library set-up comes first and
  // goes last, and the DOM support must exist before the liaison that is constructed with it.
  XSLTInit m_init;
  KestroSourceTreeDOMSupport m_domSupport;
  KestroSourceTreeParserLiaison m_liaison;
  SourceDocumentCache m_cache;
};

TEST_F(SourceDocumentCacheTest, FindsByURLAndURLByDocument) {
  KestroDocument *first = parse("<a/>");
  KestroDocument *second = parse("<b/>");
  m_cache.add(text("file:///x/a.xml"), first);
  m_cache.add(text("file:///x/b.xml"), second);
  EXPECT_EQ(m_cache.find(text("file:///x/a.xml")), first);
  EXPECT_EQ(m_cache.find(text("file:///x/b.xml")), second);
  EXPECT_EQ(m_cache.find(text("file:///x/c.xml")), nullptr);
  // findURL() returns a pointer that is null for an unknown document, so it is checked before
  // being dereferenced.
  ASSERT_NE(m_cache.findURL(second), nullptr);
  EXPECT_EQ(*m_cache.findURL(second), text("file:///x/b.xml"));
}

TEST_F(SourceDocumentCacheTest, EmptyURLIsNeverEnteredNorFound) {
  KestroDocument *document = parse("<a/>");
  m_cache.add(KestroDOMString(), document);
  EXPECT_EQ(m_cache.find(KestroDOMString()), nullptr);
  EXPECT_EQ(m_cache.findURL(document), nullptr);
}

TEST_F(SourceDocumentCacheTest, ReplacingAURLForgetsTheOldDocument) {
  KestroDocument *old = parse("<a/>");
  KestroDocument *replacement = parse("<b/>");
  m_cache.add(text("file:///x/a.xml"), old);
  // The second add() must update both directions: the URL now leads to the replacement, and the
  // old document no longer leads to any URL.
  m_cache.add(text("file:///x/a.xml"), replacement);
  EXPECT_EQ(m_cache.find(text("file:///x/a.xml")), replacement);
  EXPECT_EQ(m_cache.findURL(old), nullptr);
}

TEST_F(SourceDocumentCacheTest, ClearEmptiesIt) {
  KestroDocument *document = parse("<a/>");
  m_cache.add(text("file:///x/a.xml"), document);
  m_cache.clear();
  EXPECT_EQ(m_cache.find(text("file:///x/a.xml")), nullptr);
  EXPECT_EQ(m_cache.findURL(document), nullptr);
}

TEST_F(SourceDocumentCacheTest, LoadsLocalFiles) {
  // The same file spelled three ways: as a file URL, as a plain path, and with the scheme in
  // capitals, since schemes compare without regard to case.
  for (const std::string &url :
       {"file://" + kData + "sub/c.xml", kData + "sub/c.xml", "FILE://" + kData + "sub/c.xml"}) {
    KestroDocument *document = SourceDocumentCache::load(m_liaison, text(url), nullptr);
    ASSERT_NE(document, nullptr) << url;
    ASSERT_NE(document->getDocumentElement(), nullptr);
    EXPECT_EQ(document->getDocumentElement()->getNodeName(), text("c"));
  }
}

TEST_F(SourceDocumentCacheTest, NeverOpensOtherSchemesItself) {
  for (const char *url : {"http://127.0.0.1:9/x.xml", "ftp://example.org/x.xml",
                          "//example.org/x.xml", "data:text/xml,<a/>"}) {
    // The exact exception type matters: a failed connection or a missing file reported in another
    // way would not satisfy this.
    EXPECT_THROW(SourceDocumentCache::load(m_liaison, text(url), nullptr),
                 tovra::MalformedURLException)
        << url;
  }
}

TEST_F(SourceDocumentCacheTest, MissingAndBrokenFilesThrow) {
  const std::string missing = "file://" + kData + "missing.xml";
  const std::string broken = "file://" + kData + "broken.xml";
  bool thrown = false;
  try {
    SourceDocumentCache::load(m_liaison, text(missing), nullptr);
  } catch (const tovra::SAXException &) {
    // Either exception family counts as a failure to open; anything else escapes and fails the
    // test. The broken file below must fail specifically as a parse error.
    thrown = true;
  } catch (const tovra::XMLException &) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_THROW(SourceDocumentCache::load(m_liaison, text(broken), nullptr),
               tovra::SAXParseException);
}

// Hands out one in-memory resource for one URL.
class OneResource : public tovra::EntityResolver {
public:
  tovra::InputSource *resolveEntity(const tovra::XMLCh *const,
                                    const tovra::XMLCh *const systemId) override {
    if (KestroDOMString(systemId) != text("urn:kestro-test:doc")) {
      // Null means no answer, which leaves the loader to apply its own rule to the URL.
      return nullptr;
    }
    // Static because the returned source refers to these bytes after this call ends. The size
    // passed leaves out the terminating null: 9 bytes in the array, 8 of XML.
    static const char s_text[] = "<given/>";
    return new tovra::MemBufInputSource(reinterpret_cast<const tovra::XMLByte *>(s_text),
                                        sizeof s_text - 1, "urn:kestro-test:doc");
  }
};

TEST_F(SourceDocumentCacheTest, TheHostsResolverMayAnswerAnyScheme) {
  OneResource resolver;
  m_liaison.setEntityResolver(&resolver);
  KestroDocument *document =
      SourceDocumentCache::load(m_liaison, text("urn:kestro-test:doc"), nullptr);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->getDocumentElement()->getNodeName(), text("given"));
  // What it does not answer is still not fetched.
  EXPECT_THROW(SourceDocumentCache::load(m_liaison, text("urn:kestro-test:other"), nullptr),
               tovra::MalformedURLException);
  // The liaison belongs to the fixture and outlives the local resolver, so its pointer is cleared
  // before the resolver goes away.
  m_liaison.setEntityResolver(nullptr);
}

} // namespace
} // namespace kestro
