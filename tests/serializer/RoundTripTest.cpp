// Parse, serialize, parse again: the same tree, for documents in several encodings written
// out in several others.
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/serializer/FormatterTreeWalker.hpp"
#include "kestro/serializer/KestroOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "tests/dom/KestroSourceTreeTestSupport.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/sax/SAXException.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestro {
namespace {

using testing::memorySource;
using testing::TreeDumper;

/// Collects the bytes; keeps the default newline ("\r\n"), which a parser reads back as a
/// line feed.
class MemoryStream : public KestroOutputStream {
public:
  MemoryStream() : KestroOutputStream(KestroMemMgrs::getDefault()) {}
  std::string bytes;

protected:
  // The append goes by count and not by a terminator, because in UTF-16 output each ASCII
  // character has a zero byte and the text would otherwise be cut at the first one.
  void writeData(const char *data, size_type count) override { bytes.append(data, count); }
  void doFlush() override {}
};

class RoundTripTest : public ::testing::Test {
protected:
  // The serializer support is set up after the tree support and taken down before it. Both last
  // for the whole suite, while GoogleTest builds a fresh fixture, with its own liaison, for each
  // test.
  static void SetUpTestSuite() {
    s_treeInit = new KestroSourceTreeInit(KestroMemMgrs::getDefault());
    s_xmlInit = new XMLSupportInit(KestroMemMgrs::getDefault());
  }
  static void TearDownTestSuite() {
    delete s_xmlInit;
    delete s_treeInit;
    s_xmlInit = nullptr;
    s_treeInit = nullptr;
  }

  KestroDocument *parseFile(const std::string &name) {
    const std::string path = std::string(KESTRO_TEST_DATA) + "/serializer/xml/" + name;
    const KestroDOMString wide(path.c_str());
    tovra::LocalFileInputSource source(wide.c_str());
    return m_liaison.parseXMLStream(source, KestroDOMString(u"file"));
  }

  // The caller passes no encoding name, so the parser has just the bytes to tell it which encoding
  // serialize used. As with parseFile, the document is given back through
  // m_liaison.destroyDocument.
  KestroDocument *parseBytes(const std::string &bytes) {
    auto source = memorySource(bytes, "serialized");
    return m_liaison.parseXMLStream(source, KestroDOMString(u"again"));
  }

  // Each object here works through the one declared before it, so they have to be destroyed in
  // reverse order. The return value is copied from stream.bytes before the writer is destroyed, so
  // the whole output must have reached the stream by the time the traversal ends.
  static std::string serialize(const KestroDocument &document, const char16_t *encoding,
                               const char16_t *version, bool indent) {
    MemoryStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    std::unique_ptr<FormatterListener> serializer(KestroXMLSerializerFactory::create(
        KestroMemMgrs::getDefault(), writer, KestroDOMString(version), indent, 2,
        KestroDOMString(encoding), KestroDOMString(), KestroDOMString(), KestroDOMString(), true,
        KestroDOMString()));
    FormatterTreeWalker walker(*serializer, KestroMemMgrs::getDefault());
    walker.traverseSubtree(&document);
    return stream.bytes;
  }

  KestroSourceTreeParserLiaison m_liaison;
  static KestroSourceTreeInit *s_treeInit;
  static XMLSupportInit *s_xmlInit;
};

KestroSourceTreeInit *RoundTripTest::s_treeInit = nullptr;
XMLSupportInit *RoundTripTest::s_xmlInit = nullptr;

TEST_F(RoundTripTest, SameTreeAfterWritingAndReadingBack) {
  struct Case {
    const char *file;
    const char16_t *encoding;
    const char16_t *version;
  };
  // mixed-utf8.xml is not paired with US-ASCII, because writing it that way throws, as
  // CommentTheEncodingLacksIsAnError checks. The other two files do go out as US-ASCII and must
  // still give back the same tree.
  const Case cases[] = {
      {"mixed-utf8.xml", u"UTF-8", u"1.0"},    {"mixed-utf8.xml", u"UTF-16", u"1.0"},
      {"mixed-utf8.xml", u"UTF-16BE", u"1.0"}, {"mixed-utf8.xml", u"ISO-8859-1", u"1.0"},
      {"mixed-utf8.xml", u"UTF-8", u"1.1"},    {"latin1.xml", u"UTF-8", u"1.0"},
      {"latin1.xml", u"ISO-8859-1", u"1.0"},   {"latin1.xml", u"US-ASCII", u"1.0"},
      {"latin1.xml", u"UTF-16", u"1.0"},       {"utf16.xml", u"UTF-8", u"1.0"},
      {"utf16.xml", u"UTF-16", u"1.0"},        {"utf16.xml", u"ISO-8859-1", u"1.0"},
      {"utf16.xml", u"US-ASCII", u"1.0"},      {"utf16.xml", u"UTF-8", u"1.1"},
  };
  for (const Case &c : cases) {
    const std::string what = std::string(c.file) + " as " + testing::narrow(c.encoding) + " " +
                             testing::narrow(c.version);
    KestroDocument *original = parseFile(c.file);
    ASSERT_NE(original, nullptr) << what;
    const std::string expected = TreeDumper().dump(*original);

    // Indenting stays off because whitespace added between elements could come back as text and
    // change the dump.
    const std::string bytes = serialize(*original, c.encoding, c.version, false);
    // Whatever the parser throws is swallowed, so a null pointer is the one sign of failure and
    // the assertion below can print the bytes that would not parse.
    KestroDocument *again = nullptr;
    try {
      again = parseBytes(bytes);
    } catch (const std::exception &) {
    } catch (...) {
    }
    ASSERT_NE(again, nullptr) << what << " did not parse back:\n" << bytes;
    EXPECT_EQ(TreeDumper().dump(*again), expected) << what << "\n" << bytes;
    m_liaison.destroyDocument(again);
    m_liaison.destroyDocument(original);
  }
}

TEST_F(RoundTripTest, WritingTwiceGivesTheSameBytes) {
  // A second round from the re-parsed tree writes exactly what the first wrote.
  for (const char *file : {"mixed-utf8.xml", "latin1.xml", "utf16.xml"}) {
    for (bool indent : {false, true}) {
      KestroDocument *original = parseFile(file);
      // This output need not match the source file; it is the serializer's own output that must be
      // stable. With indent on, it already holds the added whitespace, and writing the re-parsed
      // tree must not add a second layer.
      const std::string first = serialize(*original, u"UTF-8", u"1.0", indent);
      KestroDocument *again = parseBytes(first);
      const std::string second = serialize(*again, u"UTF-8", u"1.0", indent);
      EXPECT_EQ(second, first) << file << " indent " << indent;
      m_liaison.destroyDocument(again);
      m_liaison.destroyDocument(original);
    }
  }
}

TEST_F(RoundTripTest, CommentTheEncodingLacksIsAnError) {
  // The catalogue's inner comment has a character US-ASCII lacks: no reference is possible
  // there, and nothing may stand in for it.
  KestroDocument *original = parseFile("mixed-utf8.xml");
  // The exception has to pass out through the walker and serialize. The document is taken by const
  // reference and can still be given back afterwards.
  EXPECT_THROW(serialize(*original, u"US-ASCII", u"1.0", false), XSLException);
  m_liaison.destroyDocument(original);
}

} // namespace
} // namespace kestro
