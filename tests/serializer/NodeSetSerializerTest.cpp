// Copying source nodes into result events: subtrees whole, attributes with their element,
// the namespace declarations a copied element needs, and nothing an element stream cannot
// hold.
#include "kestro/serializer/NodeSetSerializer.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "tests/serializer/SerializerEventScript.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestro {
namespace {

using kestro::testing::child;

using testing::EventAttributes;
using testing::EventRecordingStream;

// Feeds source nodes through a NodeSetSerializer and compares the XML text that comes out. write()
// builds the chain of recording stream, print writer, XML listener and serializer, calls the given
// function between startDocument and endDocument, and returns the recorded bytes; copyOf() does
// this for a single node. Most source trees are parsed through the fixture's m_docs, and the tests
// never release those themselves. The deep-tree test instead builds its document from events and
// destroys it by hand.
class NodeSetSerializerTest : public ::testing::Test {
protected:
  NodeSetSerializerTest() : m_init(KestroMemMgrs::getDefault()) {}

  /// The XML text (no declaration) of a result document that `produce` fills.
  static std::string
  write(const std::function<void(FormatterListener &, NodeSetSerializer &)> &produce,
        unsigned *skipped = nullptr) {
    // Each object below works on the one before it, so destruction in reverse order takes away the
    // users first.
    EventRecordingStream stream;
    KestroOutputStreamPrintWriter writer(stream);
    const KestroDOMString none;
    std::unique_ptr<FormatterListener> listener(KestroXMLSerializerFactory::create(
        KestroMemMgrs::getDefault(), writer, KestroDOMString(u"1.0"), false, 0,
        KestroDOMString(u"UTF-8"), none, none, none, false, none));
    NodeSetSerializer serializer(*listener, KestroMemMgrs::getDefault());
    listener->startDocument();
    produce(*listener, serializer);
    listener->endDocument();
    // The count is read while the serializer still exists; callers that don't need it leave the
    // pointer null.
    if (skipped != nullptr)
      *skipped = serializer.skipped();
    return stream.bytes;
  }

  static std::string copyOf(const KestroNode &node) {
    return write([&node](FormatterListener &, NodeSetSerializer &s) { s.copy(node); });
  }

  // Declared before m_docs, so it is constructed first and outlives the documents.
  XMLSupportInit m_init;
  kestro::testing::ValueTestDocuments m_docs;
};

TEST_F(NodeSetSerializerTest, EachKindOfNode) {
  KestroDocument *doc =
      m_docs.parse("<r a=\"1&amp;\" b='&lt;'><!--c--><?p d?>x&lt;y<![CDATA[z]]><e/></r>");
  KestroNode *r = doc->getDocumentElement();
  // Quotes and CDATA sections are not preserved: b comes back in double quotes, and the CDATA z
  // joins the text before it, giving x&lt;yz. The escapes are written anew from the parsed values.
  EXPECT_EQ(copyOf(*doc), "<r a=\"1&amp;\" b=\"&lt;\"><!--c--><?p d?>x&lt;yz<e/></r>");
  EXPECT_EQ(copyOf(*r), "<r a=\"1&amp;\" b=\"&lt;\"><!--c--><?p d?>x&lt;yz<e/></r>");
  EXPECT_EQ(copyOf(*child(r, 0)), "<!--c-->");
  EXPECT_EQ(copyOf(*child(r, 1)), "<?p d?>");
  // The source tree keeps adjacent text and CDATA as one text node.
  EXPECT_EQ(copyOf(*child(r, 2)), "x&lt;yz");
  // Index 3 is e because text and CDATA share index 2. The assertion stops the test before a null
  // child would be dereferenced.
  ASSERT_NE(child(r, 3), nullptr);
  EXPECT_EQ(copyOf(*child(r, 3)), "<e/>");
}

TEST_F(NodeSetSerializerTest, CopiedElementGetsTheDeclarationsItNeeds) {
  KestroDocument *doc = m_docs.parse("<r xmlns='urn:d' xmlns:p='urn:p' xmlns:u='urn:u'>"
                                     "<p:a p:k='v'><b xmlns:q='urn:q'><q:c/></b></p:a></r>");
  // p:a declares nothing itself, so its three declarations must be gathered from r and follow its
  // own attribute k.
  KestroNode *a = child(doc->getDocumentElement(), 0);
  // Every declaration in scope comes along once, at the top of the copy; the implicit
  // xml prefix is never declared; the inner declaration stays where it was.
  EXPECT_EQ(copyOf(*a), "<p:a p:k=\"v\" xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:u=\"urn:u\">"
                        "<b xmlns:q=\"urn:q\"><q:c/></b></p:a>");
  // Starting one level lower, the search has to pass through p:a to reach r. The element's own
  // xmlns:q comes first, then the inherited ones.
  EXPECT_EQ(copyOf(*child(a, 0)),
            "<b xmlns:q=\"urn:q\" xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:u=\"urn:u\"><q:c/></b>");
}

TEST_F(NodeSetSerializerTest, InnermostDeclarationWinsAndUndeclarationsHide) {
  KestroDocument *doc = m_docs.parse("<r xmlns='urn:d' xmlns:p='urn:outer'>"
                                     "<m xmlns='' xmlns:p='urn:inner'><e/><f xmlns='urn:f'/></m>"
                                     "</r>");
  KestroNode *m = child(doc->getDocumentElement(), 0);
  // The xmlns='' on m hides urn:d, so e gets no default declaration, and the nearer urn:inner
  // replaces urn:outer for p.
  EXPECT_EQ(copyOf(*child(m, 0)), "<e xmlns:p=\"urn:inner\"/>");
  // f declares its own default namespace, so just p is added from m.
  EXPECT_EQ(copyOf(*child(m, 1)), "<f xmlns=\"urn:f\" xmlns:p=\"urn:inner\"/>");
  // The undeclaring element keeps its own xmlns="" attribute.
  EXPECT_EQ(copyOf(*m), "<m xmlns=\"\" xmlns:p=\"urn:inner\"><e/><f xmlns=\"urn:f\"/></m>");
}

TEST_F(NodeSetSerializerTest, NodeSetInTheOrderGivenAttributesCounted) {
  KestroDocument *doc = m_docs.parse("<r a='1' b='2'><x>1</x>t<y/></r>");
  KestroNode *r = doc->getDocumentElement();
  std::unique_ptr<MutableNodeRefList, MutableNodeRefList::Deleter> list(
      MutableNodeRefList::create(KestroMemMgrs::getDefault()));
  // The list is filled out of document order: y, the attributes, x, then the text. The output must
  // keep that order.
  list->addNode(child(r, 2));
  const KestroNamedNodeMap *attrs = r->getAttributes();
  // Namespace declarations are left out, so the expected count of 2 stands for a and b alone.
  for (KestroNamedNodeMap::size_type i = 0; i < attrs->getLength(); ++i)
    if (!DOMServices::isNamespaceDeclaration(*static_cast<KestroAttr *>(attrs->item(i))))
      list->addNode(attrs->item(i));
  list->addNode(child(r, 0));
  list->addNode(child(r, 1));
  unsigned skipped = 0;
  EXPECT_EQ(write([&list](FormatterListener &, NodeSetSerializer &s) { s.copy(*list); }, &skipped),
            "<y/><x>1</x>t");
  EXPECT_EQ(skipped, 2u);
}

TEST_F(NodeSetSerializerTest, CopiesIntoAnOpenResultElement) {
  KestroDocument *doc = m_docs.parse("<r xmlns:p='urn:p'><p:a n='1'>t</p:a></r>");
  KestroNode *a = child(doc->getDocumentElement(), 0);
  // The copied element carries xmlns:p because out does not declare it. The second copy adds the
  // bare text after the closed p:a, still inside out.
  const std::string out = write([a](FormatterListener &listener, NodeSetSerializer &s) {
    EventAttributes none(EventAttributes::Pairs{});
    listener.startElement(u"out", none);
    s.copy(*a);
    s.copy(*a->getFirstChild());
    listener.endElement(u"out");
  });
  EXPECT_EQ(out, "<out><p:a n=\"1\" xmlns:p=\"urn:p\">t</p:a>t</out>");
}

TEST_F(NodeSetSerializerTest, DeepTreesNeedNoStack) {
  // Deeper than the parser accepts, so the tree is built from result events.
  const int depth = 100000;
  KestroSourceTreeDocument *doc =
      KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false);
  {
    // The inner scope ends the builder's life before the finished document is read.
    FormatterToSourceTree builder(KestroMemMgrs::getDefault(), doc);
    EventAttributes none(EventAttributes::Pairs{});
    builder.startDocument();
    for (int i = 0; i < depth; ++i)
      builder.startElement(u"d", none);
    builder.characters(u"x", 1);
    for (int i = 0; i < depth; ++i)
      builder.endElement(u"d");
    builder.endDocument();
  }
  std::string expected;
  for (int i = 0; i < depth; ++i)
    expected += "<d>";
  expected += "x";
  for (int i = 0; i < depth; ++i)
    expected += "</d>";
  // A recursive copy would need a call frame for each of the 100,000 levels. A mismatch here does
  // not end the test, so the document is still destroyed below.
  EXPECT_EQ(copyOf(*doc), expected);
  KestroSourceTreeDocument::destroy(doc);
}

} // namespace
} // namespace kestro
