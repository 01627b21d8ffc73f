// The wrapped parser DOM: tree dumps in build and mapping mode, document order,
// mapping errors, rebuilding, node lists and reading from several threads.
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/dom/KestroCDATASection.hpp"
#include "kestro/dom/KestroProcessingInstruction.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/parser/TovraDOMSupport.hpp"
#include "kestro/parser/TovraDOMWrapperException.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tests/parser/WrappedDOMTestSupport.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMComment.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMException.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/util/OutOfMemoryException.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace kestro;
using namespace kestro::testing;

namespace {

// Wraps parsed and hand-built DOMs and checks what a reader sees through the wrapper. Two modes
// run through the tests: build mode makes the whole wrapper tree at once and numbers it in
// document order, while mapping mode makes wrappers as they are asked for and leaves their indexes
// at 0. Trees are compared as text dumps, and several tests share the inputs in kDumpCases. A
// wrapper reads the DOM underneath, so the host document or liaison has to outlive it. The support
// object s_init is set up once for the suite.
class WrappedDOMTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new DOMSupportInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  static DOMSupportInit *s_init;
};

DOMSupportInit *WrappedDOMTest::s_init = nullptr;

/// A host DOM document, released at the end of the test.
struct HostDocument {
  HostDocument() : document(tovra::DOMImplementation::getImplementation()->createDocument()) {}
  ~HostDocument() { document->release(); }
  // A copy would release the same document a second time, so copying is ruled out.
  HostDocument(const HostDocument &) = delete;
  HostDocument &operator=(const HostDocument &) = delete;
  tovra::DOMDocument *document;
};

struct DumpCase {
  const char *name;
  const char *input;
  const char *expected;
};

// The numbers after the hash sign are build-mode indexes: the document is 1, and the attributes of
// an element are numbered before its children. In the second case r is 2, a and b are 3 and 4, and
// the first child c is 5. In the document-type case the entities come before the notation although
// it is declared first, and the expanded entity joins the exclamation mark in one text node.
const DumpCase kDumpCases[] = {
    {"empty element", "<r/>", "doc #document #1\nelem r #2\n"},
    {"attributes before children", "<r a='1' b='2'><c/>t<!--x--><?p d?></r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  attr a \"1\" #3\n"
     "  attr b \"2\" #4\n"
     "  elem c #5\n"
     "  text #text \"t\" #6\n"
     "  comment #comment \"x\" #7\n"
     "  pi p \"d\" #8\n"},
    {"namespaces", "<p:r xmlns:p='urn:p' xmlns='urn:d'><e p:a='v' b='w'/></p:r>",
     "doc #document #1\n"
     "elem p:r {urn:p} p=p l=r #2\n"
     "  attr xmlns:p {http://www.w3.org/2000/xmlns/} p=xmlns l=p \"urn:p\" #3\n"
     "  attr xmlns {http://www.w3.org/2000/xmlns/} \"urn:d\" #4\n"
     "  elem e {urn:d} #5\n"
     "    attr p:a {urn:p} p=p l=a \"v\" #6\n"
     "    attr b \"w\" #7\n"},
    {"CDATA sections stay separate nodes of kind 4", "<r>a<![CDATA[<b>&]]>c<![CDATA[ ]]></r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  text #text \"a\" #3\n"
     "  cdata #cdata-section \"<b>&\" #4\n"
     "  text #text \"c\" #5\n"
     "  cdata #cdata-section \" \" ws #6\n"},
    {"nodes outside the document element, no white space there",
     "<?a x?>\n<!--c-->\n<r/>\n<!--d-->\n",
     "doc #document #1\n"
     "pi a \"x\" #2\n"
     "comment #comment \"c\" #3\n"
     "elem r #4\n"
     "comment #comment \"d\" #5\n"},
    {"document type, entities and notations follow it",
     "<!DOCTYPE r [<!NOTATION gif SYSTEM 'gif.exe'>"
     "<!ENTITY pic SYSTEM 'pic.gif' NDATA gif><!ENTITY t 'txt'>]><r>&t;!</r>",
     "doc #document #1\n"
     "doctype r #2\n"
     "  entity pic #3\n"
     "  entity t #4\n"
     "  notation gif #5\n"
     "elem r #6\n"
     "  text #text \"txt!\" #7\n"},
    {"white-space text", "<r>\n <a> </a>\t<b>x y</b></r>",
     "doc #document #1\n"
     "elem r #2\n"
     "  text #text \"\\n \" ws #3\n"
     "  elem a #4\n"
     "    text #text \" \" ws #5\n"
     "  text #text \"\\t\" ws #6\n"
     "  elem b #7\n"
     "    text #text \"x y\" #8\n"},
};

TEST_F(WrappedDOMTest, TreeDumpsInBuildMode) {
  for (const DumpCase &c : kDumpCases) {
    TovraParserLiaison liaison;
    const KestroDocument *document = parseText(liaison, c.input);
    ASSERT_NE(document, nullptr) << c.name;
    EXPECT_TRUE(document->isIndexed()) << c.name;
    EXPECT_EQ(WrappedTreeDumper().dump(*document), c.expected) << c.name;
  }
}

// Reads each input twice, through one liaison in each mode. Dumping the mapped document makes its
// wrappers along the way, so the comparison also covers navigation on demand.
TEST_F(WrappedDOMTest, MappingModeGivesTheSameTreeWithoutIndexes) {
  for (const DumpCase &c : kDumpCases) {
    TovraParserLiaison built;
    TovraParserLiaison mapped;
    mapped.setBuildWrapperNodes(false);
    const KestroDocument *builtDocument = parseText(built, c.input);
    const KestroDocument *mappedDocument = parseText(mapped, c.input);
    EXPECT_FALSE(mappedDocument->isIndexed()) << c.name;
    EXPECT_TRUE(mapped.mapDocumentToWrapper(mappedDocument)->getMappingMode());
    const std::string dump = WrappedTreeDumper(false).dump(*mappedDocument);
    EXPECT_EQ(dump, WrappedTreeDumper(false).dump(*builtDocument)) << c.name;
    EXPECT_EQ(dump.find("LINK!"), std::string::npos) << dump;
    EXPECT_EQ(mappedDocument->getIndex(), 0u);
    EXPECT_EQ(mappedDocument->getFirstChild()->getIndex(), 0u) << c.name;
  }
}

TEST_F(WrappedDOMTest, SameTreeAsTheSourceTree) {
  KestroSourceTreeInit sourceTree(KestroMemMgrs::getDefault());
  // The source tree also carries the implicit xmlns:xml declaration on the document
  // element; apart from that line the two views of a document agree node for node.
  auto withoutImplicitDeclaration = [](const std::string &dump) {
    // Rebuilds the dump line by line without the declaration. The space after xmlns:xml in the
    // search text keeps a longer name that starts the same way from being dropped.
    std::istringstream lines(dump);
    std::string result;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("attr xmlns:xml ") == std::string::npos) {
        result += line + "\n";
      }
    }
    return result;
  };
  for (const DumpCase &c : kDumpCases) {
    if (std::string(c.input).find("CDATA") != std::string::npos) {
      continue; // the source tree keeps CDATA as text
    }
    TovraParserLiaison wrapped;
    KestroSourceTreeParserLiaison sourceTreeLiaison;
    const std::string input = c.input;
    tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(input.data()),
                                    input.size(), "memory.xml");
    const KestroDocument *tree = sourceTreeLiaison.parseXMLStream(source, KestroDOMString());
    std::string wrappedDump = WrappedTreeDumper(false).dump(*parseText(wrapped, c.input));
    if (std::string(c.input).find("DOCTYPE") != std::string::npos) {
      // The source tree has no document-type node.
      wrappedDump = withoutImplicitDeclaration(wrappedDump);
      // Cuts from the doctype line up to the first element line, which also takes out the entity
      // and notation lines below it. This works only because the dumps have no indexes here; with
      // them, the lines that follow would be off by four.
      const std::size_t start = wrappedDump.find("doctype");
      const std::size_t end = wrappedDump.find("elem");
      wrappedDump.erase(start, end - start);
    }
    EXPECT_EQ(wrappedDump, withoutImplicitDeclaration(WrappedTreeDumper(false).dump(*tree)))
        << c.name;
  }
}

// Reaches b through the map first and by navigation afterwards. If navigation made a second
// wrapper for it, nodes could no longer be told apart by comparing pointers.
TEST_F(WrappedDOMTest, MappingModeMakesOneWrapperPerNodeOnDemand) {
  HostDocument host;
  tovra::DOMElement *root = host.document->createElement(u"r");
  host.document->appendChild(root);
  tovra::DOMElement *a = host.document->createElement(u"a");
  tovra::DOMElement *b = host.document->createElement(u"b");
  root->appendChild(a);
  root->appendChild(b);
  TovraDocumentWrapper *wrapper =
      TovraDocumentWrapper::create(KestroMemMgrs::getDefault(), host.document, false, false, false);
  // Frees the wrapper with destroy however the test ends. It is declared after host, so it goes
  // first and the DOM is still there when the wrapper is destroyed.
  std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
      wrapper, &TovraDocumentWrapper::destroy);
  EXPECT_TRUE(wrapper->getMappingMode());
  EXPECT_TRUE(wrapper->getBuildMaps()) << "mapping mode always keeps the map";
  // b is reached directly first, then again by navigation: the same wrapper both times.
  KestroNode *bByMap = wrapper->mapNode(static_cast<const tovra::DOMNode *>(b));
  ASSERT_NE(bByMap, nullptr);
  EXPECT_EQ(narrow(bByMap->getNodeName()), "b");
  KestroNode *aByNavigation = wrapper->getDocumentElement()->getFirstChild();
  EXPECT_EQ(aByNavigation->getNextSibling(), bByMap);
  EXPECT_EQ(bByMap->getPreviousSibling(), aByNavigation);
  EXPECT_EQ(bByMap->getParentNode(), wrapper->getDocumentElement());
  EXPECT_EQ(wrapper->mapNode(bByMap), b);
  // A node the document made but never attached is wrapped on demand in mapping mode.
  tovra::DOMElement *loose = host.document->createElement(u"loose");
  KestroNode *looseWrapper = wrapper->mapNode(static_cast<const tovra::DOMNode *>(loose));
  ASSERT_NE(looseWrapper, nullptr);
  EXPECT_EQ(looseWrapper->getParentNode(), nullptr);
}

TEST_F(WrappedDOMTest, BuildModeIndexesAndMapsEveryNode) {
  HostDocument host;
  tovra::DOMElement *root = host.document->createElement(u"r");
  host.document->appendChild(root);
  root->setAttribute(u"id", u"x");
  // Marks the attribute as an ID by hand, since this document has no document type to declare it;
  // without this the lookup for x would find nothing.
  root->setIdAttribute(u"id", true);
  root->appendChild(host.document->createTextNode(u"t"));
  tovra::DOMElement *loose = host.document->createElement(u"loose");
  // Build maps off: the map is still filled, so the DOM's ID answer maps to a wrapper.
  TovraDocumentWrapper *wrapper =
      TovraDocumentWrapper::create(KestroMemMgrs::getDefault(), host.document, false, true, false);
  std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
      wrapper, &TovraDocumentWrapper::destroy);
  EXPECT_FALSE(wrapper->getMappingMode());
  EXPECT_TRUE(wrapper->isIndexed());
  KestroElement *byId = wrapper->getElementById(KestroDOMString(u"x"));
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId, wrapper->getDocumentElement());
  EXPECT_EQ(wrapper->getElementById(KestroDOMString(u"nope")), nullptr);
  EXPECT_EQ(wrapper->mapNode(static_cast<const tovra::DOMNode *>(root)), byId);
  EXPECT_EQ(wrapper->mapNode(static_cast<const tovra::DOMNode *>(root->getAttributeNode(u"id"))),
            byId->getAttributes()->item(0));
  EXPECT_EQ(wrapper->mapNode(static_cast<const tovra::DOMNode *>(loose)), nullptr)
      << "build mode wraps the tree only";
  // Null maps to null without an exception. The cast is needed because a bare nullptr would fit
  // both overloads.
  EXPECT_EQ(wrapper->mapNode(static_cast<const tovra::DOMNode *>(nullptr)), nullptr);
  EXPECT_EQ(wrapper->mapNode(static_cast<const tovra::DOMNode *>(host.document)), wrapper);
}

// Checks ownership in both directions: a DOM node and a wrapper of the second document must each
// be refused with code 4, the document nodes included. Both modes are run, because mapping mode
// could otherwise wrap a foreign node on demand.
TEST_F(WrappedDOMTest, NodesOfAnotherDocumentAndFragmentsAreRefused) {
  HostDocument first;
  HostDocument second;
  first.document->appendChild(first.document->createElement(u"r"));
  second.document->appendChild(second.document->createElement(u"s"));
  tovra::DOMDocumentFragment *fragment = first.document->createDocumentFragment();
  fragment->appendChild(first.document->createElement(u"inFragment"));
  for (bool build : {true, false}) {
    TovraDocumentWrapper *wrapper = TovraDocumentWrapper::create(
        KestroMemMgrs::getDefault(), first.document, false, build, false);
    std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
        wrapper, &TovraDocumentWrapper::destroy);
    TovraDocumentWrapper *other = TovraDocumentWrapper::create(
        KestroMemMgrs::getDefault(), second.document, false, build, false);
    std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> otherGuard(
        other, &TovraDocumentWrapper::destroy);

    auto codeOf = [](auto &&call) {
      try {
        call();
      } catch (const TovraDOMWrapperException &e) {
        return e.getExceptionCode();
      }
      return 0;
    };
    EXPECT_EQ(codeOf([&] {
                wrapper->mapNode(
                    static_cast<const tovra::DOMNode *>(second.document->getDocumentElement()));
              }),
              4)
        << "DOM node of another document, build " << build;
    EXPECT_EQ(
        codeOf([&] { wrapper->mapNode(static_cast<const tovra::DOMNode *>(second.document)); }), 4);
    EXPECT_EQ(codeOf([&] {
                wrapper->mapNode(static_cast<const KestroNode *>(other->getDocumentElement()));
              }),
              4)
        << "wrapper of another document";
    EXPECT_EQ(codeOf([&] { wrapper->mapNode(static_cast<const KestroNode *>(other)); }), 4);
    // Asked only in mapping mode, which wraps unattached nodes on demand; in build mode a node
    // outside the tree is simply missing from the map.
    if (!build) {
      EXPECT_EQ(codeOf([&] { wrapper->mapNode(static_cast<const tovra::DOMNode *>(fragment)); }), 9)
          << "a document fragment is not wrapped";
    }
  }
}

// In document order the nodes are r, a, b, c, d, e, t, f. Build mode has indexes to compare, for
// example 6 for d with 4 for b. Mapping mode has no numbers to go by, so the same answers must
// come from where the nodes stand in the tree.
TEST_F(WrappedDOMTest, DocumentOrderAcrossAttributesChildrenAndDocuments) {
  const char *input = "<r a='1' b='2'><c d='3'><e/></c>t<f/></r>";
  for (bool build : {true, false}) {
    TovraParserLiaison liaison;
    liaison.setBuildWrapperNodes(build);
    TovraDOMSupport support(liaison);
    const KestroDocument *document = parseText(liaison, input);
    const KestroDocument *otherDocument = parseText(liaison, input);
    const KestroElement *r = document->getDocumentElement();
    const KestroNode *a = r->getAttributes()->item(0);
    const KestroNode *b = r->getAttributes()->item(1);
    const KestroNode *c = r->getFirstChild();
    const KestroNode *d = c->getAttributes()->item(0);
    const KestroNode *e = c->getFirstChild();
    const KestroNode *t = c->getNextSibling();
    const KestroNode *f = t->getNextSibling();
    // In its own document this node has index 9 and e has 7, so comparing numbers alone would call
    // it later. Both directions are expected to be false, since the nodes belong to two separate
    // documents.
    const KestroNode *otherF = otherDocument->getDocumentElement()->getLastChild();
    struct Pair {
      const char *name;
      const KestroNode *node1;
      const KestroNode *node2;
      bool after;
    } pairs[] = {
        {"element after document", r, document, true},
        {"document before element", document, r, false},
        {"attribute after its element", a, r, true},
        {"element before its attribute", r, a, false},
        {"second attribute after first", b, a, true},
        {"first attribute before second", a, b, false},
        {"child after attribute", c, b, true},
        {"attribute before child", b, c, false},
        {"attribute of child after attribute of parent", d, b, true},
        {"descendant after ancestor", e, r, true},
        {"ancestor before descendant", r, e, false},
        {"later sibling", f, c, true},
        {"earlier sibling", c, f, false},
        {"text after a nested element", t, e, true},
        {"nested element before later text", e, t, false},
        {"a node is not after itself", c, c, false},
        {"nodes of two documents, one way", otherF, e, false},
        {"nodes of two documents, other way", e, otherF, false},
    };
    for (const Pair &p : pairs) {
      EXPECT_EQ(support.isNodeAfter(*p.node1, *p.node2), p.after)
          << p.name << (build ? " (build)" : " (mapping)");
    }
    if (build) {
      EXPECT_LT(r->getIndex(), a->getIndex());
      EXPECT_LT(b->getIndex(), c->getIndex()) << "attributes lie between element and children";
    }
  }
}

TEST_F(WrappedDOMTest, ElementIsTheListOfItsChildren) {
  for (bool build : {true, false}) {
    TovraParserLiaison liaison;
    liaison.setBuildWrapperNodes(build);
    const KestroDocument *document = parseText(liaison, "<?p?><r a='1'><x/>y<z/></r>");
    const KestroElement *r = document->getDocumentElement();
    const KestroNodeList *children = r->getChildNodes();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->getLength(), 3u);
    EXPECT_EQ(children->item(0), r->getFirstChild());
    EXPECT_EQ(children->item(1), r->getFirstChild()->getNextSibling());
    EXPECT_EQ(children->item(2), r->getLastChild());
    EXPECT_EQ(children->item(3), nullptr);
    const KestroNodeList *top = document->getChildNodes();
    ASSERT_EQ(top->getLength(), 2u);
    EXPECT_EQ(top->item(0)->getNodeType(), KestroNode::PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(top->item(1), r);
    EXPECT_EQ(top->item(2), nullptr);
    const KestroNode *text = children->item(1);
    // A text node has an empty child list but no attribute map at all, and the document has no map
    // either, so a caller must test getAttributes for null before using it.
    EXPECT_EQ(text->getChildNodes()->getLength(), 0u);
    EXPECT_EQ(text->getAttributes(), nullptr);
    EXPECT_EQ(document->getAttributes(), nullptr);
    const KestroNode *x = children->item(0);
    ASSERT_NE(x->getAttributes(), nullptr) << "an element without attributes has an empty map";
    EXPECT_EQ(x->getAttributes()->getLength(), 0u);
    EXPECT_EQ(x->getAttributes()->item(0), nullptr);
    EXPECT_EQ(r->getAttributes()->getNamedItem(KestroDOMString(u"a")), r->getAttributes()->item(0));
    EXPECT_EQ(r->getAttributes()->getNamedItemNS(KestroDOMString(), KestroDOMString(u"a")),
              r->getAttributes()->item(0));
    EXPECT_EQ(r->getAttributes()->getNamedItem(KestroDOMString(u"b")), nullptr);
  }
}

TEST_F(WrappedDOMTest, TextIsWhitespaceWhenEveryUnitIs) {
  HostDocument host;
  tovra::DOMElement *root = host.document->createElement(u"r");
  host.document->appendChild(root);
  // An empty text counts as white space, since no unit in it says otherwise. The no-break space
  // does not, because XML white space is only space, tab, carriage return and line feed.
  struct Case {
    const char16_t *data;
    bool whitespace;
  } cases[] = {{u"", true}, {u" \t\r\n", true}, {u" x ", false}, {u"\u00A0", false}};
  for (const Case &c : cases) {
    root->appendChild(host.document->createTextNode(c.data));
    // The separator keeps two texts from becoming neighbours, and it is the node that the loop
    // below steps over with its double getNextSibling. After the last text that step ends on null,
    // and the loop is over by then.
    root->appendChild(host.document->createElement(u"sep"));
  }
  TovraDocumentWrapper *wrapper =
      TovraDocumentWrapper::create(KestroMemMgrs::getDefault(), host.document, false, true, false);
  std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
      wrapper, &TovraDocumentWrapper::destroy);
  const KestroNode *node = wrapper->getDocumentElement()->getFirstChild();
  for (const Case &c : cases) {
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->getNodeType(), KestroNode::TEXT_NODE);
    EXPECT_EQ(static_cast<const KestroText *>(node)->isWhitespace(), c.whitespace)
        << narrow(std::u16string(c.data));
    node = node->getNextSibling()->getNextSibling();
  }
}

// Wraps a reference made by hand together with its expansion. The expansion stays below the
// reference as a child, so it does not merge with the text after it, and it takes an index of its
// own, 4, between the reference and that text.
TEST_F(WrappedDOMTest, EntityReferencesOfAHostDOMAreKindFive) {
  HostDocument host;
  tovra::DOMElement *root = host.document->createElement(u"r");
  host.document->appendChild(root);
  tovra::DOMNode *domReference = host.document->createEntityReference(u"ent");
  domReference->appendChild(host.document->createTextNode(u"expanded"));
  root->appendChild(domReference);
  root->appendChild(host.document->createTextNode(u"after"));
  for (bool build : {true, false}) {
    TovraDocumentWrapper *wrapper = TovraDocumentWrapper::create(
        KestroMemMgrs::getDefault(), host.document, false, build, false);
    std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
        wrapper, &TovraDocumentWrapper::destroy);
    EXPECT_EQ(WrappedTreeDumper(build).dump(*wrapper), build ? "doc #document #1\n"
                                                               "elem r #2\n"
                                                               "  eref ent #3\n"
                                                               "    text #text \"expanded\" #4\n"
                                                               "  text #text \"after\" #5\n"
                                                             : "doc #document\n"
                                                               "elem r\n"
                                                               "  eref ent\n"
                                                               "    text #text \"expanded\"\n"
                                                               "  text #text \"after\"\n");
    const KestroNode *reference = wrapper->getDocumentElement()->getFirstChild();
    EXPECT_EQ(wrapper->mapNode(reference), domReference);
    ASSERT_EQ(reference->getChildNodes()->getLength(), 1u);
    EXPECT_EQ(reference->getChildNodes()->item(0), reference->getFirstChild());
    EXPECT_EQ(reference->getChildNodes()->item(1), nullptr);
  }
}

TEST_F(WrappedDOMTest, DestroyAndRebuildFollowTheDOM) {
  HostDocument host;
  tovra::DOMElement *root = host.document->createElement(u"r");
  host.document->appendChild(root);
  root->setAttribute(u"a", u"1");
  TovraDocumentWrapper *wrapper =
      TovraDocumentWrapper::create(KestroMemMgrs::getDefault(), host.document, false, true, false);
  std::unique_ptr<TovraDocumentWrapper, void (*)(TovraDocumentWrapper *)> guard(
      wrapper, &TovraDocumentWrapper::destroy);
  EXPECT_EQ(WrappedTreeDumper().dump(*wrapper), "doc #document #1\n"
                                                "elem r #2\n"
                                                "  attr a \"1\" #3\n");
  // Gives up the built tree and its indexes but leaves a usable document: it falls back to mapping
  // mode, so the next dump shows the same nodes with every index at 0.
  wrapper->destroyWrapper();
  EXPECT_TRUE(wrapper->getMappingMode());
  EXPECT_FALSE(wrapper->isIndexed());
  EXPECT_EQ(WrappedTreeDumper().dump(*wrapper), "doc #document #0\n"
                                                "elem r #0\n"
                                                "  attr a \"1\" #0\n");
  // The DOM is changed while the wrapper is in mapping mode. Rebuilding numbers the tree afresh,
  // which is why the new comment turns up with 4, after the 3 of the attribute.
  root->appendChild(host.document->createComment(u"new"));
  wrapper->rebuildWrapper();
  EXPECT_FALSE(wrapper->getMappingMode());
  EXPECT_EQ(WrappedTreeDumper().dump(*wrapper), "doc #document #1\n"
                                                "elem r #2\n"
                                                "  attr a \"1\" #3\n"
                                                "  comment #comment \"new\" #4\n");
}

TEST_F(WrappedDOMTest, MarkerInstructionOfAParsedDocumentIsOrdinary) {
  // With the source tree's statics up, a marker made by its builder would be recognised.
  KestroSourceTreeInit sourceTree(KestroMemMgrs::getDefault());
  TovraParserLiaison liaison;
  const KestroDocument *document = parseText(liaison, "<r><?Kestro raw?>&lt;b&gt;</r>");
  const KestroNode *pi = document->getDocumentElement()->getFirstChild();
  ASSERT_EQ(pi->getNodeType(), KestroNode::PROCESSING_INSTRUCTION_NODE);
  const auto *instruction = static_cast<const KestroProcessingInstruction *>(pi);
  // Target and data equal the constants of the marker, so the answer false below cannot be due to
  // a different spelling.
  EXPECT_EQ(instruction->getTarget(), FormatterListener::s_piTarget);
  EXPECT_EQ(instruction->getData(), FormatterListener::s_piData);
  EXPECT_FALSE(KestroSourceTreeDocument::isRawTextMarker(*pi));
  EXPECT_EQ(narrow(pi->getNextSibling()->getNodeValue()), "<b>");
}

// Among the codes tried, those from 1 to 15 pass through unchanged, while 0, negative ones and
// those from 16 up come out as 201. Both exception types are run against the same table, so they
// have to agree.
TEST_F(WrappedDOMTest, DOMExceptionCodesAreTranslated) {
  struct Case {
    short tovraCode;
    int expected;
  } cases[] = {{1, 1},   {3, 3},    {4, 4},    {9, 9},   {14, 14},
               {15, 15}, {16, 201}, {17, 201}, {0, 201}, {-2, 201}};
  for (const Case &c : cases) {
    EXPECT_EQ(TovraDOMException(tovra::DOMException(c.tovraCode)).getExceptionCode(), c.expected)
        << c.tovraCode;
    EXPECT_EQ(TovraDOMWrapperException(c.tovraCode).getExceptionCode(), c.expected) << c.tovraCode;
  }
}

// Makes memory run out at one point after another and looks for two things: nothing stays
// allocated when create fails, and a mapping document whose reading broke off can still be read in
// full. The wrappers are all made over the one parsed DOM.
TEST_F(WrappedDOMTest, WrappingThatRunsOutOfMemoryLeavesNothingBehind) {
  TovraParserLiaison liaison;
  KestroDocument *parsed =
      parseText(liaison, "<!DOCTYPE r [<!NOTATION n SYSTEM 's'><!ENTITY e SYSTEM 'f' NDATA n>]>"
                         "<r a='1' b='2'><c>text<![CDATA[cd]]></c><!--x--><?p d?><c a='3'/></r>");
  const tovra::DOMDocument *dom = liaison.mapToTovraDocument(parsed);
  const std::string expected = WrappedTreeDumper().dump(*parsed);
  for (bool build : {true, false}) {
    bool succeeded = false;
    int failures = 0;
    // Each pass allows one allocation more, so the failure moves through create step by step until
    // a pass gets through. The upper bound only matters if create never succeeds, and the check
    // after the loop then reports that.
    for (long allowed = 0; allowed < 10000 && !succeeded; ++allowed) {
      FailingManager manager;
      manager.failAfter(allowed);
      try {
        TovraDocumentWrapper *wrapper =
            TovraDocumentWrapper::create(manager, dom, false, build, false);
        // Lifts the limit, so that reading the finished wrapper cannot run into it.
        manager.failAfter(-1);
        if (build) {
          EXPECT_EQ(WrappedTreeDumper().dump(*wrapper), expected);
        }
        TovraDocumentWrapper::destroy(wrapper);
        succeeded = true;
      } catch (const tovra::OutOfMemoryException &) {
        ++failures;
      } catch (const std::bad_alloc &) {
        ++failures;
      }
      // Runs after success and failure alike: destroy has to give everything back, and so does a
      // create that throws, as the caller then has no wrapper to destroy.
      EXPECT_EQ(manager.live(), 0u) << "allowed " << allowed << " build " << build;
    }
    EXPECT_TRUE(succeeded);
    // Building the whole tree takes many allocations, so many passes must fail. Mapping mode makes
    // its wrappers later, so one failure in create is enough there.
    EXPECT_GT(failures, build ? 20 : 0) << "the failures reached the wrapping";
  }
  // Mapping mode makes wrappers while it is read: a read that runs out of memory leaves the
  // document whole for the next reader.
  const std::string expectedMapped = WrappedTreeDumper(false).dump(*parsed);
  int readFailures = 0;
  for (long allowed = 0; allowed < 200; allowed += 3) {
    FailingManager manager;
    // Created before the limit is set, so running out can only hit what is allocated during the
    // read.
    TovraDocumentWrapper *wrapper = TovraDocumentWrapper::create(manager, dom, false, false, false);
    manager.failAfter(allowed);
    try {
      WrappedTreeDumper(false).dump(*wrapper);
    } catch (const tovra::OutOfMemoryException &) {
      ++readFailures;
    } catch (const std::bad_alloc &) {
      ++readFailures;
    }
    manager.failAfter(-1);
    // Reads the same wrapper again without a limit. It must give the full tree even when the first
    // read broke off half way, so a node whose wrapper could not be made then has to get one now.
    EXPECT_EQ(WrappedTreeDumper(false).dump(*wrapper), expectedMapped) << "allowed " << allowed;
    TovraDocumentWrapper::destroy(wrapper);
    EXPECT_EQ(manager.live(), 0u);
  }
  EXPECT_GT(readFailures, 5);
}

// Addresses are compared, not contents: equal names and equal text values of different nodes must
// refer to one string in the pool.
TEST_F(WrappedDOMTest, PooledStringsAreSharedCopies) {
  TovraParserLiaison liaison;
  KestroDocument *document = parseText(liaison, "<r><a>v</a><a>v</a></r>");
  TovraDocumentWrapper *wrapper = liaison.mapDocumentToWrapper(document);
  ASSERT_NE(wrapper, nullptr);
  const KestroNode *first = document->getDocumentElement()->getFirstChild();
  const KestroNode *second = first->getNextSibling();
  EXPECT_EQ(&first->getNodeName(), &second->getNodeName()) << "one pooled copy per name";
  EXPECT_EQ(&first->getFirstChild()->getNodeValue(), &second->getFirstChild()->getNodeValue());
  EXPECT_EQ(&wrapper->getPooledString(KestroDOMString(u"a")), &first->getNodeName());
  // Takes only the first unit of abc, so the lookup is for a and must find the copy already
  // pooled.
  EXPECT_EQ(&wrapper->getPooledString(u"abc", 1), &first->getNodeName());
}

TEST_F(WrappedDOMTest, ThreadSafeWrapperIsReadFromSeveralThreads) {
  TovraParserLiaison liaison;
  liaison.setThreadSafe(true);
  // Asks for mapping mode, but the thread-safe setting wins. Wrappers made on demand would mean
  // that one reader changes the tree while others read it.
  liaison.setBuildWrapperNodes(false);
  // The document type declares id as an ID; without that, getElementById would find none of the
  // elements.
  std::string input = "<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r>";
  for (int i = 0; i < 200; ++i) {
    input += "<e id='e" + std::to_string(i) + "' n='" + std::to_string(i % 7) + "'>text " +
             std::to_string(i) + "<![CDATA[c]]></e>";
  }
  input += "</r>";
  KestroDocument *document = parseText(liaison, input);
  TovraDocumentWrapper *wrapper = liaison.mapDocumentToWrapper(document);
  ASSERT_TRUE(document->isIndexed()) << "thread-safe mode builds the whole wrapper";
  EXPECT_FALSE(wrapper->getMappingMode());
  const std::string expected = WrappedTreeDumper().dump(*document);
  // One slot per thread, so no two threads write to the same element. The results are compared
  // only after the threads are joined.
  std::vector<std::string> dumps(4);
  std::vector<int> idHits(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < dumps.size(); ++t) {
    // The number t is captured by value because the loop changes it while the threads run. The
    // rest is captured by reference and outlives them, since they are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        dumps[t] = WrappedTreeDumper().dump(*document);
        for (int i = 0; i < 200; i += 13) {
          // Only the last digit of i is used, so the ids lie between e0 and e9 and all exist: 13
          // gives e3, 26 gives e6.
          const std::u16string id = u"e" + std::u16string(1, u'0' + (i % 10));
          if (document->getElementById(KestroDOMString(id.c_str())) != nullptr) {
            ++idHits[t];
          }
          // This string is not in the document, so the threads compete for a pool entry that the
          // first of them has to add.
          wrapper->getPooledString(KestroDOMString(u"pooled from a reader"));
        }
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  for (std::size_t t = 0; t < dumps.size(); ++t) {
    EXPECT_EQ(dumps[t], expected) << "thread " << t;
    // The counter i takes 16 values, 0 to 195 in steps of 13, and each lookup must succeed in each
    // of the 5 rounds, giving 80.
    EXPECT_EQ(idHits[t], 5 * 16) << "thread " << t;
  }
}

} // namespace
