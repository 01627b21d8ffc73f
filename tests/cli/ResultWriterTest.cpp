// Writing selected nodes through the XML, HTML and text serializers with copy-of rules.
#include "cli/support/ResultWriter.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace kestro;
using namespace kestro::cli;

namespace {

using kestro::testing::child;

// Members are built in declaration order and destroyed in reverse, so the XML support object
// exists before the test documents and outlives them.
class ResultWriterTest : public ::testing::Test {
protected:
  ResultWriterTest() : m_xmlInit(KestroMemMgrs::getDefault()) {}

  // Runs the given nodes through serializeNodes and returns the bytes produced, which are in the
  // chosen encoding and not necessarily UTF-8. The number of nodes left out is handed back only
  // when the caller passes a place for it.
  std::string write(const std::vector<KestroNode *> &nodes, OutputMethod method,
                    std::u16string encoding = u"", bool indent = false,
                    unsigned *skipped = nullptr) {
    // The list is created from a memory manager, so it is released through its own Deleter and not
    // by plain delete.
    std::unique_ptr<MutableNodeRefList, MutableNodeRefList::Deleter> list(
        MutableNodeRefList::create(KestroMemMgrs::getDefault()));
    for (KestroNode *node : nodes)
      list->addNode(node);
    std::ostringstream out;
    SerializeOptions options;
    options.method = method;
    options.encoding = encoding;
    options.indent = indent;
    const unsigned count = serializeNodes(*list, options, out, KestroMemMgrs::getDefault());
    if (skipped != nullptr)
      *skipped = count;
    return out.str();
  }

  XMLSupportInit m_xmlInit;
  kestro::testing::ValueTestDocuments m_docs;
};

TEST_F(ResultWriterTest, WholeDocumentAsXml) {
  KestroDocument *doc = m_docs.parse("<r a=\"1&amp;\"><!--c--><?p d?>x&lt;y</r>");
  // With no encoding given the declaration names UTF-8. The parser has already turned the entities
  // into characters, so finding them in the output shows that they were escaped again.
  EXPECT_EQ(write({doc}, OutputMethod::XML), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                             "<r a=\"1&amp;\"><!--c--><?p d?>x&lt;y</r>");
}

TEST_F(ResultWriterTest, CopiedElementKeepsTheNamespacesInScope) {
  KestroDocument *doc =
      m_docs.parse("<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:a><b xmlns:q=\"urn:q\"/></p:a></r>");
  KestroNode *a = child(doc->getDocumentElement(), 0);
  const std::string out = write({a}, OutputMethod::XML);
  // Declarations of the ancestors come along; the implicit xml prefix is never written.
  EXPECT_NE(out.find("<p:a"), std::string::npos) << out;
  EXPECT_NE(out.find("xmlns:p=\"urn:p\""), std::string::npos) << out;
  EXPECT_NE(out.find("xmlns=\"urn:d\""), std::string::npos) << out;
  // The inner element carries only its own declaration, because what it inherits is already
  // declared on the copied parent.
  EXPECT_NE(out.find("<b xmlns:q=\"urn:q\"/>"), std::string::npos) << out;
  EXPECT_EQ(out.find("xmlns:xml"), std::string::npos) << out;
}

TEST_F(ResultWriterTest, InnermostDeclarationWinsAndAnUndeclaredDefaultIsLeftOut) {
  KestroDocument *doc =
      m_docs.parse("<r xmlns=\"urn:d\" xmlns:p=\"urn:outer\"><m xmlns=\"\" xmlns:p=\"urn:inner\">"
                   "<e/></m></r>");
  KestroNode *e = child(child(doc->getDocumentElement(), 0), 0);
  // The exact match shows both rules at once: p has the inner address and not the outer one, and
  // the emptied default leaves no xmlns attribute behind.
  EXPECT_EQ(write({e}, OutputMethod::XML),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e xmlns:p=\"urn:inner\"/>");
}

TEST_F(ResultWriterTest, SeveralNodesInOneResult) {
  KestroDocument *doc = m_docs.parse("<r><a>1</a>t<a>2</a></r>");
  KestroNode *r = doc->getDocumentElement();
  // A result need not have a single root: two elements with text between them follow one XML
  // declaration.
  EXPECT_EQ(write({child(r, 0), child(r, 1), child(r, 2)}, OutputMethod::XML),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>1</a>t<a>2</a>");
}

TEST_F(ResultWriterTest, AttributesCannotStandAtTheTopAndAreCounted) {
  KestroDocument *doc = m_docs.parse("<r a=\"1\" b=\"2\">x</r>");
  KestroNode *r = doc->getDocumentElement();
  const KestroNamedNodeMap *attrs = r->getAttributes();
  std::vector<KestroNode *> nodes;
  // Namespace declarations can sit in the attribute map too and are passed over. This element has
  // none, so both attributes go into the list, followed by the text child: three nodes, of which
  // two are skipped.
  for (KestroNamedNodeMap::size_type i = 0; i < attrs->getLength(); ++i)
    if (!DOMServices::isNamespaceDeclaration(*static_cast<KestroAttr *>(attrs->item(i))))
      nodes.push_back(attrs->item(i));
  nodes.push_back(child(r, 0));
  unsigned skipped = 0;
  EXPECT_EQ(write(nodes, OutputMethod::Text, u"", false, &skipped), "x");
  EXPECT_EQ(skipped, 2u);
}

TEST_F(ResultWriterTest, HtmlAndTextMethods) {
  KestroDocument *doc = m_docs.parse("<html><body><br/><p>a&amp;b</p></body></html>");
  // Text output carries the character itself, unescaped, and the empty br element adds nothing.
  EXPECT_EQ(write({doc}, OutputMethod::Text), "a&b");
  const std::string html = write({doc}, OutputMethod::HTML);
  // Checked by fragments, so whatever else the HTML method may add around them does not matter.
  EXPECT_NE(html.find("<br>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<br/>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>a&amp;b</p>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<?xml"), std::string::npos) << html;
}

TEST_F(ResultWriterTest, EncodingsAndCharactersTheyLack) {
  KestroDocument *doc = m_docs.parse("<r>\xC3\xA9\xE2\x82\xAC</r>");
  // The input holds U+00E9 and U+20AC. ISO-8859-1 has the first as the single byte E9 but lacks
  // the second, which becomes a decimal character reference: hexadecimal 20AC is 8364.
  EXPECT_EQ(write({doc}, OutputMethod::XML, u"ISO-8859-1"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9&#8364;</r>");
  // The exception has to come out of serializeNodes and through the helper; an unknown encoding
  // name does not fall back to UTF-8.
  EXPECT_THROW(write({doc}, OutputMethod::XML, u"no-such-encoding"),
               KestroOutputStream::UnsupportedEncodingException);
}

TEST_F(ResultWriterTest, IndentedXml) {
  KestroDocument *doc = m_docs.parse("<r><a><b/></a></r>");
  const std::string out = write({doc}, OutputMethod::XML, u"", true);
  // An in-memory stream takes the library's default newline; standard output takes "\n".
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n<a>\r\n<b/>\r\n</a>\r\n</r>\r\n");
}

} // namespace
