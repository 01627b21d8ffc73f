// The source tree as the parser builds it: structure, names, document order, IDs,
// unparsed entities, white space and failed parses.
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeContentHandler.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "tests/dom/KestroSourceTreeTestSupport.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/DocumentHandler.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/SAXParseException.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestro {
namespace {

using testing::memorySource;
using testing::narrow;
using testing::TreeDumper;
using tovra::XMLCh;
using tovra::XMLSize_t;

// Common ground for the tests that parse a string and look at the tree. parse() hands the text to
// m_liaison, which owns the resulting document, so tests use plain pointers and free nothing
// unless destruction is what they test. The init object is shared by the suite and outlives each
// liaison.
class SourceTreeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  // The returned document stays valid until the liaison destroys it, is reset or goes away. A
  // failed parse leaves this function as an exception, so callers do not test for null.
  KestroDocument *parse(const std::string &xml) {
    auto source = memorySource(xml);
    return m_liaison.parseXMLStream(source, KestroDOMString(u"mem"));
  }

  std::string parseAndDump(const std::string &xml) { return TreeDumper().dump(*parse(xml)); }

  KestroSourceTreeParserLiaison m_liaison;
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *SourceTreeTest::s_init = nullptr;

// One input and the exact dump expected for it. A dump line gives the node kind, its name, the
// namespace in braces, prefix and local name where there are any, the value in quotes and the
// index after #. Children and attributes are indented two spaces below their element, and ws marks
// text that is white space throughout.
struct DumpCase {
  const char *name;
  const char *xml;
  const char *expected;
};

const std::string kXmlNsDecl = "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
                               "\"http://www.w3.org/XML/1998/namespace\" #3\n";

class SourceTreeDumpTest : public SourceTreeTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(SourceTreeDumpTest, BuildsTheExpectedTree) {
  const DumpCase &c = GetParam();
  EXPECT_EQ(parseAndDump(c.xml), c.expected) << c.name;
}

// Indexes run in document order and count attributes. In the first case r is 2, the added
// xmlns:xml is 3, the declaration of p is 4, and b and c follow as 5 and 6, although b was written
// before the declaration. Just the document element gets the added declaration. In the entity
// case, a and the start of e join as "aent"; after the element i, the rest of e joins b, the
// ampersand and A as "yb&A". A change in numbering or in text merging therefore alters many rows.
const DumpCase kDumpCases[] = {
    {"plain element with attributes, declarations first and xmlns:xml added",
     R"(<r b="1" xmlns:p="urn:p" c="2"/>)",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  attr xmlns:p {http://www.w3.org/2000/xmlns/} p=xmlns l=p \"urn:p\" #4\n"
     "  attr b \"1\" #5\n"
     "  attr c \"2\" #6\n"},
    {"namespaced elements and attributes, default namespace",
     R"(<a:r xmlns:a="urn:a" xmlns="urn:d"><c a:x="v" y="w"/><a:e/></a:r>)",
     "doc #document #1\n"
     "elem a:r {urn:a} p=a l=r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  attr xmlns:a {http://www.w3.org/2000/xmlns/} p=xmlns l=a \"urn:a\" #4\n"
     "  attr xmlns {http://www.w3.org/2000/xmlns/} \"urn:d\" #5\n"
     "  elem c {urn:d} #6\n"
     "    attr a:x {urn:a} p=a l=x \"v\" #7\n"
     "    attr y \"w\" #8\n"
     "  elem a:e {urn:a} p=a l=e #9\n"},
    {"a document that declares xmlns:xml itself gets no second declaration",
     R"(<r xmlns:xml="http://www.w3.org/XML/1998/namespace" xml:lang="en"/>)",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  attr xml:lang {http://www.w3.org/XML/1998/namespace} p=xml l=lang \"en\" #4\n"},
    {"CDATA sections merge with the text around them",
     "<r>a<![CDATA[<b>&]]>c<x/>d<![CDATA[]]>e</r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  text #text \"a<b>&c\" #4\n"
     "  elem x #5\n"
     "  text #text \"de\" #6\n"},
    {"comments and processing instructions around and inside the document element; "
     "a comment in the DTD is not in the tree",
     "<!DOCTYPE r [<!-- in dtd --><!ELEMENT r ANY>]><!--before--><?app one two?>"
     "<r><!--in--><?t?></r><!--after--><?z x?>",
     "doc #document #1\n"
     "comment #comment \"before\" #2\n"
     "pi app \"one two\" #3\n"
     "elem r #4\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #5\n"
     "  comment #comment \"in\" #6\n"
     "  pi t #7\n"
     "comment #comment \"after\" #8\n"
     "pi z \"x\" #9\n"},
    {"internal entities are expanded and merge with adjacent text",
     "<!DOCTYPE r [<!ENTITY e 'ent<i>x</i>y'><!ENTITY amp2 '&#38;#38;'>]>"
     "<r>a&e;b&amp2;&#65;</r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  text #text \"aent\" #4\n"
     "  elem i #5\n"
     "    text #text \"x\" #6\n"
     "  text #text \"yb&A\" #7\n"},
    {"an entity declared twice: the first declaration binds",
     "<!DOCTYPE r [<!ENTITY e 'first'><!ENTITY e 'second'>]><r>&e;</r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  text #text \"first\" #4\n"},
    {"attributes defaulted from the DTD follow the specified ones",
     "<!DOCTYPE r [<!ATTLIST r d CDATA 'dv' a CDATA #IMPLIED>]><r a='1'/>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  attr a \"1\" #4\n"
     "  attr d \"dv\" #5\n"},
    {"white space outside the document element is not part of the tree",
     "<?xml version='1.0'?>\n\n<!--c-->\n  <r> <x/>\n\t</r>\n \n",
     "doc #document #1\n"
     "comment #comment \"c\" #2\n"
     "elem r #3\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #4\n"
     "  text #text \" \" ws #5\n"
     "  elem x #6\n"
     "  text #text \"\\n\\t\" ws #7\n"},
    {"white space next to other text is ordinary text", "<r> a <b> </b>x\n</r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  text #text \" a \" #4\n"
     "  elem b #5\n"
     "    text #text \" \" ws #6\n"
     "  text #text \"x\\n\" #7\n"},
    {"non-ASCII names and text survive unchanged",
     "<\xc3\xa9l \xc3\xa0='\xe2\x82\xac'>\xf0\x9f\x98\x80</\xc3\xa9l>",
     "doc #document #1\n"
     "elem \xc3\xa9l #2\n"
     "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
     "\"http://www.w3.org/XML/1998/namespace\" #3\n"
     "  attr \xc3\xa0 \"\xe2\x82\xac\" #4\n"
     "  text #text \"\xf0\x9f\x98\x80\" #5\n"},
};

// Each row of the table becomes a test of its own, so a failing row does not hide the others and a
// new case needs nothing but a new row.
INSTANTIATE_TEST_SUITE_P(Documents, SourceTreeDumpTest, ::testing::ValuesIn(kDumpCases));

TEST_F(SourceTreeTest, DocumentIsOneElementTwoAndItsFirstAttributeThree) {
  KestroDocument *doc = parse("<r a='1'><c/></r>");
  ASSERT_NE(doc->getDocumentElement(), nullptr);
  const KestroElement &r = *doc->getDocumentElement();
  EXPECT_EQ(doc->getIndex(), 1u);
  EXPECT_EQ(r.getIndex(), 2u);
  // Item 0 is the xmlns:xml declaration that the tree adds, not the attribute a, which comes after
  // it with index 4.
  const KestroNode *firstAttr = r.getAttributes()->item(0);
  EXPECT_EQ(firstAttr->getIndex(), 3u);
  // Attributes lie between their element and its first child.
  const KestroNode *lastAttr = r.getAttributes()->item(r.getAttributes()->getLength() - 1);
  EXPECT_LT(r.getIndex(), lastAttr->getIndex());
  // In this document the chain is r at 2, the last attribute at 4 and c at 5. Comparing nodes by
  // index relies on attributes being numbered before the children.
  EXPECT_LT(lastAttr->getIndex(), r.getFirstChild()->getIndex());
  EXPECT_TRUE(doc->isIndexed());
  EXPECT_TRUE(firstAttr->isIndexed());
}

// Each turn adds six numbered nodes: a, its attribute, b, the text, the comment and the processing
// instruction. With the document, r and the added declaration that makes 303. The dumper writes a
// marker into its output where order or links are wrong, so the test looks for the absence of both
// markers.
TEST_F(SourceTreeTest, IndexesFollowDocumentOrderInADeepAndWideTree) {
  std::string xml = "<r>";
  for (int i = 0; i < 50; ++i) {
    xml += "<a i='" + std::to_string(i) + "'><b>t</b><!--c--><?p d?></a>";
  }
  xml += "</r>";
  const std::string dump = parseAndDump(xml);
  EXPECT_EQ(dump.find("ORDER!"), std::string::npos);
  EXPECT_EQ(dump.find("LINK!"), std::string::npos);
}

TEST_F(SourceTreeTest, ParentsSiblingsAndOwnerDocument) {
  KestroDocument *doc = parse("<!--c--><r><a><b/></a>text<!--k--></r>");
  const KestroNode *comment = doc->getFirstChild();
  ASSERT_EQ(comment->getNodeType(), KestroNode::COMMENT_NODE);
  EXPECT_EQ(comment->getParentNode(), doc);
  EXPECT_EQ(comment->getOwnerDocument(), doc);
  const KestroElement *r = doc->getDocumentElement();
  EXPECT_EQ(r->getParentNode(), doc);
  // The comment before the root is a child of the document, so it is the root's previous sibling.
  EXPECT_EQ(r->getPreviousSibling(), comment);
  EXPECT_EQ(doc->getParentNode(), nullptr);
  // The document has no owner, as the DOM defines it; the nodes below it name it as theirs.
  EXPECT_EQ(doc->getOwnerDocument(), nullptr);
  const KestroNode *b = r->getFirstChild()->getFirstChild();
  EXPECT_EQ(b->getOwnerDocument(), doc);
  const KestroNode *text = r->getFirstChild()->getNextSibling();
  ASSERT_EQ(text->getNodeType(), KestroNode::TEXT_NODE);
  EXPECT_EQ(text->getParentNode(), r);
  EXPECT_EQ(text->getOwnerDocument(), doc);
  EXPECT_EQ(r->getLastChild()->getNodeType(), KestroNode::COMMENT_NODE);
  const KestroNode *attr = r->getAttributes()->item(0);
  // In the DOM an attribute is not a child of its element. Code that climbs through parents
  // therefore stops at an attribute, though the attribute still knows its document.
  EXPECT_EQ(attr->getParentNode(), nullptr);
  EXPECT_EQ(attr->getOwnerDocument(), doc);
}

TEST_F(SourceTreeTest, OwnerDocumentOfNodesOfDocumentsMadeAndDestroyedInTurn) {
  // Every node kind that finds its document directly, in documents whose slots are
  // given out, freed and given out again.
  KestroDocument *first = parse("<r><a/></r>");
  KestroDocument *second = parse("<s><?p d?><b><!--c--></b></s>");
  // Freeing the first document before the third is parsed lets the third take over a freed slot
  // while the second is still live. Each node must then lead to its own document and not to an
  // earlier or neighbouring one.
  m_liaison.destroyDocument(first);
  KestroDocument *third = parse("<t><c/></t>");
  const auto expectOwner = [](KestroDocument *document) {
    const KestroNode *top = document->getDocumentElement();
    // The walk goes to the first child if there is one and otherwise to the next sibling, and
    // never climbs back up. For the second document that reaches s, the processing instruction, b
    // and the comment, which is enough because the inputs are shaped so that no branch is left
    // behind.
    for (const KestroNode *node = top; node != nullptr;
         node = node->getFirstChild() != nullptr ? node->getFirstChild() : node->getNextSibling()) {
      EXPECT_EQ(node->getOwnerDocument(), document) << narrow(node->getNodeName());
    }
  };
  expectOwner(second);
  expectOwner(third);
  EXPECT_NE(third->getDocumentElement()->getOwnerDocument(), second);
}

TEST_F(SourceTreeTest, AttributeMapsAndNoNamespaceAttributes) {
  KestroDocument *doc = parse("<r xmlns:p='urn:p'><e/><f a='1' p:b='2'/>t<!--c--></r>");
  const KestroElement *r = doc->getDocumentElement();
  const KestroNode *e = r->getFirstChild();
  // An element without attributes still has a map, which is empty; an index past its end gives
  // null. The nodes checked at the end of this test, text, comment and document, have no map at
  // all.
  ASSERT_NE(e->getAttributes(), nullptr);
  EXPECT_EQ(e->getAttributes()->getLength(), 0u);
  EXPECT_EQ(e->getAttributes()->item(0), nullptr);
  const KestroNamedNodeMap *fa = e->getNextSibling()->getAttributes();
  ASSERT_EQ(fa->getLength(), 2u);
  EXPECT_EQ(fa->item(2), nullptr);
  const KestroNode *a = fa->getNamedItem(KestroDOMString(u"a"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->getNamespaceURI().empty());
  EXPECT_TRUE(a->getPrefix().empty());
  // An attribute without a namespace has an empty local name, so code that needs its name must use
  // getNodeName.
  EXPECT_TRUE(a->getLocalName().empty());
  EXPECT_EQ(narrow(a->getNodeName()), "a");
  EXPECT_TRUE(static_cast<const KestroAttr *>(a)->getSpecified());
  // Lookup by name compares the whole qualified name. The attribute is called p:b, so b alone
  // finds nothing, while the namespace with the local name b finds it.
  EXPECT_EQ(fa->getNamedItem(KestroDOMString(u"b")), nullptr);
  EXPECT_EQ(fa->getNamedItemNS(KestroDOMString(u"urn:p"), KestroDOMString(u"b")),
            fa->getNamedItem(KestroDOMString(u"p:b")));
  // A lookup with no namespace still finds a, even though its own getLocalName is empty, so the
  // map has to match such attributes by their node name.
  EXPECT_EQ(fa->getNamedItemNS(KestroDOMString(u""), KestroDOMString(u"a")), a);
  EXPECT_EQ(fa->getNamedItemNS(KestroDOMString(u"urn:q"), KestroDOMString(u"b")), nullptr);
  const KestroNode *text = e->getNextSibling()->getNextSibling();
  EXPECT_EQ(text->getAttributes(), nullptr);
  EXPECT_EQ(text->getNextSibling()->getAttributes(), nullptr);
  EXPECT_EQ(doc->getAttributes(), nullptr);
}

TEST_F(SourceTreeTest, NoSourceTreeNodeOffersAChildList) {
  KestroDocument *doc = parse("<?p d?><r a='1'>t<!--c--></r>");
  const KestroElement *r = doc->getDocumentElement();
  // One node of each kind that the input yields: document, processing instruction, element,
  // attribute, text and comment. The attribute is item 1, because item 0 is the added xmlns:xml.
  const KestroNode *nodes[] = {doc,
                               doc->getFirstChild(),
                               r,
                               r->getAttributes()->item(1),
                               r->getFirstChild(),
                               r->getLastChild()};
  for (const KestroNode *node : nodes) {
    // The exception is caught by hand so that its code can be checked as well as its type. Callers
    // that need the children must walk them with getFirstChild and getNextSibling.
    try {
      node->getChildNodes();
      ADD_FAILURE() << "no exception for " << testing::kindName(node->getNodeType());
    } catch (const KestroDOMException &e) {
      EXPECT_EQ(e.getExceptionCode(), KestroDOMException::NOT_SUPPORTED_ERR);
    }
  }
}

TEST_F(SourceTreeTest, ElementsByIdFromTheInternalSubsetFirstOneWins) {
  KestroDocument *doc =
      parse("<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED><!ATTLIST f id CDATA #IMPLIED>"
            "<!ATTLIST g ref ID 'dflt'>]>"
            "<r><e id='a' n='1'/><e id='b'/><e id='a' n='3'/><f id='c'/><g/></r>");
  const KestroNode *first = doc->getDocumentElement()->getFirstChild();
  // Two elements carry the ID a; the lookup must give the first in document order, the one with
  // n='1'. It is compared by address, since both would match by name and ID.
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"a")), first);
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"b")), first->getNextSibling());
  // An attribute named "id" that is not declared as an ID is no ID.
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"c")), nullptr);
  // A defaulted ID attribute counts.
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"dflt")),
            doc->getDocumentElement()->getLastChild());
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"zz")), nullptr);
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"")), nullptr);
}

TEST_F(SourceTreeTest, ElementsByIdFromTheExternalSubset) {
  // The u prefix on the first literal makes the joined path a UTF-16 string, which is the
  // character type the input source takes.
  tovra::LocalFileInputSource source(u"" KESTRO_TEST_DATA "/dom/ids-external.xml");
  KestroDocument *doc = m_liaison.parseXMLStream(source, KestroDOMString(u"ext"));
  const KestroNode *first = doc->getDocumentElement()->getFirstChild();
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"x1")), first);
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"x2")), first->getNextSibling());
  EXPECT_EQ(doc->getElementById(KestroDOMString(u"from-dtd")),
            first->getNextSibling()->getNextSibling());
}

TEST_F(SourceTreeTest, UnparsedEntitiesFirstDeclarationBinds) {
  KestroDocument *doc = parse("<!DOCTYPE r [<!NOTATION gif SYSTEM 'image/gif'>"
                              "<!ENTITY pic SYSTEM 'first.gif' NDATA gif>"
                              "<!ENTITY pic SYSTEM 'second.gif' NDATA gif>"
                              "<!ENTITY other SYSTEM 'other.gif' NDATA gif>]><r/>");
  // The lookup for unparsed entities belongs to the source-tree document type, so the general
  // pointer is first mapped back to it through the liaison that made the document.
  KestroSourceTreeDocument *st = m_liaison.mapDocument(doc);
  ASSERT_NE(st, nullptr);
  const std::string pic = narrow(st->getUnparsedEntityURI(KestroDOMString(u"pic")));
  // The test looks for the file name inside the answer, so it holds whether or not the parser has
  // resolved the system ID against a base address.
  EXPECT_NE(pic.find("first.gif"), std::string::npos) << pic;
  EXPECT_NE(narrow(st->getUnparsedEntityURI(KestroDOMString(u"other"))).find("other.gif"),
            std::string::npos);
  EXPECT_TRUE(st->getUnparsedEntityURI(KestroDOMString(u"none")).empty());

  // The document's own table keeps the first declaration even when told twice.
  st->unparsedEntityDeclaration(u"x", nullptr, u"one.png", u"png");
  // This second call goes straight to the document, past the parser. The name x is already bound
  // to one.png, so the call must leave the entry as it is.
  st->unparsedEntityDeclaration(u"x", nullptr, u"two.png", u"png");
  EXPECT_EQ(narrow(st->getUnparsedEntityURI(KestroDOMString(u"x"))), "one.png");
}

TEST_F(SourceTreeTest, WhitespaceTextIsPooledOnceAndMarked) {
  KestroDocument *doc = parse("<r>\n  <a>x</a>\n  <a>x</a>\n</r>");
  // The children of r are white space, a, white space, a and a final line break. The first two
  // runs are the same characters, a line break and two spaces, which makes them fit for the
  // comparison of pooled strings below.
  const KestroNode *ws1 = doc->getDocumentElement()->getFirstChild();
  const KestroNode *a1 = ws1->getNextSibling();
  const KestroNode *ws2 = a1->getNextSibling();
  const KestroNode *a2 = ws2->getNextSibling();
  ASSERT_EQ(ws1->getNodeType(), KestroNode::TEXT_NODE);
  EXPECT_TRUE(static_cast<const KestroText *>(ws1)->isWhitespace());
  EXPECT_FALSE(static_cast<const KestroText *>(a1->getFirstChild())->isWhitespace());
  // The addresses are compared, not the contents: both nodes must refer to one and the same string
  // object. This also needs getNodeValue to return a reference and not a copy.
  EXPECT_EQ(&ws1->getNodeValue(), &ws2->getNodeValue());
  // The liaison pools all text by default: equal texts share one string.
  EXPECT_EQ(&a1->getFirstChild()->getNodeValue(), &a2->getFirstChild()->getNodeValue());
  // Names are pooled too.
  EXPECT_EQ(&a1->getNodeName(), &a2->getNodeName());
}

TEST_F(SourceTreeTest, WithoutPoolingEachTextNodeHasItsOwnString) {
  // The setting has to be made before the parse, since text is stored while the tree is built.
  m_liaison.setPoolAllText(false);
  KestroDocument *doc = parse("<r><a>x</a><a>x</a><a> </a><a> </a></r>");
  const KestroNode *a1 = doc->getDocumentElement()->getFirstChild();
  const KestroNode *a2 = a1->getNextSibling();
  // With pooling off, the two nodes hold different string objects with equal contents, hence the
  // pair of checks, first on the addresses and then on the values.
  EXPECT_NE(&a1->getFirstChild()->getNodeValue(), &a2->getFirstChild()->getNodeValue());
  EXPECT_EQ(a1->getFirstChild()->getNodeValue(), a2->getFirstChild()->getNodeValue());
  // White-space runs are always pooled.
  const KestroNode *a3 = a2->getNextSibling();
  EXPECT_EQ(&a3->getFirstChild()->getNodeValue(),
            &a3->getNextSibling()->getFirstChild()->getNodeValue());
}

TEST_F(SourceTreeTest, ParsedRawMarkerLookAlikeIsAnOrdinaryProcessingInstruction) {
  KestroDocument *doc = parse("<r><?Kestro raw?>&lt;b&gt;</r>");
  const KestroNode *pi = doc->getDocumentElement()->getFirstChild();
  ASSERT_EQ(pi->getNodeType(), KestroNode::PROCESSING_INSTRUCTION_NODE);
  EXPECT_EQ(narrow(pi->getNodeName()), "Kestro");
  EXPECT_EQ(narrow(pi->getNodeValue()), "raw");
  // This instruction has the target Kestro and the data raw, yet it is not taken for the tree's
  // own marker. The marker must be recognised by something other than its name and data, or input
  // text could switch on raw output.
  EXPECT_FALSE(KestroSourceTreeDocument::isRawTextMarker(*pi));
}

TEST_F(SourceTreeTest, DocumentsHaveDistinctNumbersAndDescription) {
  KestroDocument *d1 = parse("<r/>");
  KestroDocument *d2 = parse("<r/>");
  EXPECT_NE(d1->getDocumentNumber(), d2->getDocumentNumber());
  // No document is given the number 0, so 0 is free to mean that there is no document.
  EXPECT_NE(d1->getDocumentNumber(), 0u);
  KestroDOMString description;
  EXPECT_EQ(narrow(m_liaison.getParserDescription(description)), "KestroSourceTree");
}

TEST_F(SourceTreeTest, DestroyAndResetForgetDocuments) {
  KestroDocument *d1 = parse("<r/>");
  KestroDocument *d2 = parse("<s/>");
  EXPECT_NE(m_liaison.mapDocument(d1), nullptr);
  m_liaison.destroyDocument(d1);
  // From here on d1 points to a destroyed document. The liaison must use such a pointer just as a
  // key to look up and must not read through it.
  EXPECT_EQ(m_liaison.mapDocument(d1), nullptr);
  // A second destroy of the same document is a no-op, not a double free.
  m_liaison.destroyDocument(d1);
  m_liaison.reset();
  // The second document was never destroyed by hand; the reset frees it and takes it out of the
  // map together with whatever else the liaison still holds.
  EXPECT_EQ(m_liaison.mapDocument(d2), nullptr);
}

TEST_F(SourceTreeTest, DOMSupportAnswersEntitiesThroughTheLiaisonAndOrdersByIndex) {
  KestroDocument *doc = parse("<!DOCTYPE r [<!NOTATION n SYSTEM 'x'>"
                              "<!ENTITY pic SYSTEM 'pic.gif' NDATA n>]><r a='1'><b/>t</r>");
  // The first support object is tied to the liaison that owns the document and can answer for its
  // entities. The second has no liaison, and the third belongs to a liaison that does not know
  // this document; both of these give an empty string and no error.
  const KestroSourceTreeDOMSupport bound(m_liaison);
  const KestroSourceTreeDOMSupport unbound;
  EXPECT_NE(narrow(bound.getUnparsedEntityURI(KestroDOMString(u"pic"), *doc)).find("pic.gif"),
            std::string::npos);
  EXPECT_TRUE(unbound.getUnparsedEntityURI(KestroDOMString(u"pic"), *doc).empty());
  KestroSourceTreeDOMSupport foreign;
  KestroSourceTreeParserLiaison otherLiaison(foreign);
  // Constructing a liaison with a support object also sets the link back from the support object
  // to the liaison.
  EXPECT_EQ(foreign.getParserLiaison(), &otherLiaison);
  EXPECT_TRUE(foreign.getUnparsedEntityURI(KestroDOMString(u"pic"), *doc).empty());

  const KestroElement *r = doc->getDocumentElement();
  const KestroNode *attr = r->getAttributes()->item(1);
  const KestroNode *b = r->getFirstChild();
  const KestroNode *text = b->getNextSibling();
  // The answer is true when the first argument comes later in document order. Here r is 2, the
  // attribute a is 4, b is 5 and the text is 6, so the attribute is after its element and before
  // the child.
  EXPECT_TRUE(bound.isNodeAfter(*b, *r));
  EXPECT_TRUE(bound.isNodeAfter(*b, *attr));
  EXPECT_TRUE(bound.isNodeAfter(*attr, *r));
  EXPECT_TRUE(bound.isNodeAfter(*text, *b));
  EXPECT_FALSE(bound.isNodeAfter(*r, *b));
  // A node is not after itself, so the order is strict, as a sort over nodes needs.
  EXPECT_FALSE(bound.isNodeAfter(*b, *b));
  EXPECT_FALSE(bound.isNodeAfter(*doc, *r));
}

// --- failed parses ------------------------------------------------------------------------

class RecordingErrorHandler : public tovra::ErrorHandler {
public:
  void warning(const tovra::SAXParseException &) override { ++warnings; }
  void error(const tovra::SAXParseException &) override { ++errors; }
  // Returns normally after counting, so the exception that the tests expect on a fatal error comes
  // from the parse itself and not from this handler.
  void fatalError(const tovra::SAXParseException &exc) override {
    ++fatals;
    line = exc.getLineNumber();
  }
  void resetErrors() override {}
  int warnings = 0;
  int errors = 0;
  int fatals = 0;
  tovra::XMLFileLoc line = 0;
};

// An input that is not well formed and the line, counted from 1, at which the parse has to stop.
struct FailureCase {
  const char *name;
  const char *xml;
  tovra::XMLFileLoc line;
};

class SourceTreeFailureTest : public SourceTreeTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SourceTreeFailureTest, LeavesNothingBehindAndReportsWhere) {
  const FailureCase &c = GetParam();
  // Declared outside the inner scope so that it is still there after the liaison has gone, when
  // the final counts are read.
  test::CountingMemoryManager manager;
  {
    KestroSourceTreeParserLiaison liaison(manager);
    RecordingErrorHandler handler;
    liaison.setErrorHandler(&handler);
    // A first good and a first failed parse bring up what the reader keeps between
    // parses (itself, the last error); from then on a failed parse must leave nothing.
    const std::string goodText = "<ok/>";
    auto good = memorySource(goodText);
    // The good document is destroyed at once, so that it does not count among the live blocks
    // measured below.
    liaison.destroyDocument(liaison.parseXMLStream(good, KestroDOMString(u"ok", manager)));
    const std::string badText = c.xml;
    auto warmUp = memorySource(badText);
    EXPECT_THROW(liaison.parseXMLStream(warmUp, KestroDOMString(u"bad", manager)),
                 tovra::SAXParseException);
    // The baseline is taken after a parse with this same bad input. What the reader keeps between
    // parses is already included, so any rise after the next failure would be memory of the failed
    // document.
    const std::size_t liveBefore = manager.live();

    auto bad = memorySource(badText);
    try {
      liaison.parseXMLStream(bad, KestroDOMString(u"bad", manager));
      ADD_FAILURE() << c.name << ": parse did not fail";
    } catch (const tovra::SAXParseException &e) {
      // The test needs the exact line but asks of the column just that it is set, since its value
      // depends on how far the scanner has read.
      EXPECT_EQ(e.getLineNumber(), c.line) << c.name;
      EXPECT_GT(e.getColumnNumber(), 0u) << c.name;
    }
    EXPECT_GE(handler.fatals, 1) << c.name;
    EXPECT_EQ(manager.live(), liveBefore) << c.name << ": the failed document was not freed";
    // The failed document is out of the map: a reset must not free it a second time.
    liaison.reset();

    // The liaison still works afterwards.
    const std::string againText = "<again/>";
    auto again = memorySource(againText);
    KestroDocument *doc = liaison.parseXMLStream(again, KestroDOMString(u"again", manager));
    EXPECT_EQ(narrow(doc->getDocumentElement()->getNodeName()), "again");
  }
  // The last document was not destroyed by hand, so a count of 0 also shows that the liaison frees
  // what it still owns.
  EXPECT_EQ(manager.live(), 0u) << c.name;
  // Nothing may be given back to this manager that it did not hand out, which would happen if part
  // of the tree were allocated from another one.
  EXPECT_EQ(manager.foreignFrees(), 0u) << c.name;
}

const FailureCase kFailureCases[] = {
    {"unclosed element", "<r>\n  <a>\n</r>", 3},
    {"text after the document element", "<r/>\ntrailing", 2},
    {"unbound prefix", "<r>\n\n<p:x/></r>", 3},
    {"second document element", "<r/><s/>", 1},
    {"undeclared entity", "<r>&nope;</r>", 1},
};

INSTANTIATE_TEST_SUITE_P(Documents, SourceTreeFailureTest, ::testing::ValuesIn(kFailureCases));

TEST_F(SourceTreeTest, FailedParseWithTheDefaultErrorHandlerThrows) {
  tovra::LocalFileInputSource source(u"" KESTRO_TEST_DATA "/dom/unterminated.xml");
  try {
    m_liaison.parseXMLStream(source, KestroDOMString(u"file"));
    FAIL() << "parse did not fail";
  } catch (const tovra::SAXParseException &e) {
    EXPECT_EQ(e.getLineNumber(), 4u);
    // This is an assertion that ends the test, because the next line builds a string from the
    // pointer and must not be given null.
    ASSERT_NE(e.getSystemId(), nullptr);
    EXPECT_NE(narrow(std::u16string(e.getSystemId())).find("unterminated.xml"), std::string::npos);
  }
}

TEST_F(SourceTreeTest, ValidationSettingIsHonoured) {
  // Well formed but not valid: r is declared EMPTY and yet has a child. Whether the parse fails
  // thus depends on the validation setting and the error handler alone.
  const std::string invalid = "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><x/></r>";
  EXPECT_FALSE(m_liaison.getUseValidation());
  {
    auto source = memorySource(invalid);
    // With validation off, the declared content model does not stop the parse.
    EXPECT_NO_THROW(m_liaison.parseXMLStream(source, KestroDOMString(u"v")));
  }
  m_liaison.setUseValidation(true);
  EXPECT_TRUE(m_liaison.getUseValidation());
  RecordingErrorHandler handler;
  auto source = memorySource(invalid);
  // The host's handler returns from error(); validity errors then do not stop the parse.
  m_liaison.setErrorHandler(&handler);
  EXPECT_NO_THROW(m_liaison.parseXMLStream(source, KestroDOMString(u"v")));
  EXPECT_GE(handler.errors, 1);
  // Without a host handler the liaison's own stops on validity errors when validating.
  m_liaison.setErrorHandler(nullptr);
  // Passing null puts the liaison's own handler back and does not leave it without one. It also
  // drops the address of the local handler, which is destroyed before the liaison, a member of the
  // fixture.
  EXPECT_NE(m_liaison.getErrorHandler(), nullptr);
  auto again = memorySource(invalid);
  EXPECT_THROW(m_liaison.parseXMLStream(again, KestroDOMString(u"v")), tovra::SAXParseException);
}

// Collects the element names from SAX1 events, each followed by a space. The other callbacks are
// empty because the interface requires them and the test has no use for them.
class NameRecorder : public tovra::DocumentHandler {
public:
  void characters(const XMLCh *const, const XMLSize_t) override {}
  void endDocument() override {}
  void endElement(const XMLCh *const) override {}
  void ignorableWhitespace(const XMLCh *const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh *const, const XMLCh *const) override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override {}
  void startElement(const XMLCh *const name, tovra::AttributeList &) override {
    names += narrow(std::u16string(name)) + " ";
  }
  std::string names;
};

TEST_F(SourceTreeTest, SaxOneParseSendsEventsAndBuildsNothing) {
  const std::string xml = "<a:r xmlns:a='urn:a'><b/><c/></a:r>";
  auto source = memorySource(xml);
  NameRecorder recorder;
  m_liaison.parseXMLStream(source, recorder, KestroDOMString(u"sax1"));
  // SAX1 reports names as written, so the prefix stays part of the first name. The handler gets
  // the events directly and the call hands back no document.
  EXPECT_EQ(recorder.names, "a:r b c ");
}

// --- the content handler on its own -------------------------------------------------------

TEST_F(SourceTreeTest, CharactersOutsideTheDocumentElement) {
  KestroSourceTreeDocument *doc = m_liaison.createKestroSourceTreeDocument();
  KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), doc);
  handler.startDocument();
  handler.characters(u" \n\t", 3);
  handler.ignorableWhitespace(u"  ", 2);
  // White space before the document element is dropped, whichever of the two callbacks brings it,
  // so the document is still empty.
  EXPECT_EQ(doc->getFirstChild(), nullptr);
  try {
    // Any other character outside the document element cannot be placed in the tree. The handler
    // refuses it directly, without a parser in front that would have reported the error first.
    handler.characters(u"x", 1);
    FAIL() << "no exception";
  } catch (const KestroDOMException &e) {
    EXPECT_EQ(e.getExceptionCode(), KestroDOMException::HIERARCHY_REQUEST_ERR);
  }
}

TEST_F(SourceTreeTest, AdjacentCharacterEventsGiveOneTextNodeUnlessNotAccumulating) {
  for (bool accumulate : {true, false}) {
    // Each round fills a document of its own; the earlier one stays with the liaison until the end
    // of the test.
    KestroSourceTreeDocument *doc = m_liaison.createKestroSourceTreeDocument();
    KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), doc, accumulate);
    const std::string text = "<r>a<![CDATA[b]]>c</r>";
    auto source = memorySource(text);
    // The parser reports a, the CDATA section and c separately. When accumulating, the handler
    // must hold text back until another kind of event arrives, which gives one node "abc";
    // otherwise each report becomes its own node and "a" stands alone.
    m_liaison.parseXMLStream(source, handler, KestroDOMString(u"m"), &handler, &handler);
    const std::string dump = TreeDumper().dump(*doc);
    if (accumulate) {
      EXPECT_NE(dump.find("text #text \"abc\""), std::string::npos) << dump;
    } else {
      EXPECT_EQ(dump.find("\"abc\""), std::string::npos) << dump;
      EXPECT_NE(dump.find("text #text \"a\""), std::string::npos) << dump;
    }
    // Splitting the text gives more nodes, and they too must be numbered in document order.
    EXPECT_EQ(dump.find("ORDER!"), std::string::npos) << dump;
  }
}

} // namespace
} // namespace kestro
