// Building source trees from result events, and the document's own create operations.
#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeDocumentFragment.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeHelper.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeText.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tests/dom/KestroSourceTreeTestSupport.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;
using testing::TreeDumper;
using tovra::XMLCh;
using tovra::XMLSize_t;

/// A SAX1 attribute list over (name, value) pairs.
class TestAttributeList : public tovra::AttributeList {
public:
  // Copies the pairs, so the list owns its strings and the pointers it returns stay valid for as
  // long as the list lives.
  TestAttributeList(std::initializer_list<std::pair<std::u16string, std::u16string>> items)
      : m_items(items) {}
  XMLSize_t getLength() const override { return m_items.size(); }
  const XMLCh *getName(XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].first.c_str() : nullptr;
  }
  const XMLCh *getType(XMLSize_t i) const override {
    return i < m_items.size() ? u"CDATA" : nullptr;
  }
  const XMLCh *getValue(XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].second.c_str() : nullptr;
  }
  // The lookups by name find nothing, so attribute data reaches the builder through the indexed
  // calls only.
  const XMLCh *getType(const XMLCh *) const override { return nullptr; }
  const XMLCh *getValue(const XMLCh *) const override { return nullptr; }
  const XMLCh *getValue(const char *) const override { return nullptr; }

private:
  std::vector<std::pair<std::u16string, std::u16string>> m_items;
};

// Resolves prefixes from a fixed map. An unbound prefix gives null, and the empty prefix can be
// bound like any other to act as the default namespace.
class TestResolver : public PrefixResolver {
public:
  explicit TestResolver(std::map<std::u16string, std::u16string> bindings) {
    for (auto &b : bindings) {
      m_bindings.emplace(b.first, KestroDOMString(b.second.c_str()));
    }
  }
  // The pointer returned leads into the map, which does not change after construction, so it stays
  // valid for the life of the resolver.
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    const auto found = m_bindings.find(std::u16string(prefix.c_str(), prefix.length()));
    return found == m_bindings.end() ? nullptr : &found->second;
  }
  const KestroDOMString &getURI() const override { return m_uri; }

private:
  std::map<std::u16string, KestroDOMString> m_bindings;
  KestroDOMString m_uri;
};

// Sets up the library's static state once for the suite and gives each test a fresh document, so
// node numbers start again at 1. Builders and fragments are locals of the test bodies, so they are
// destroyed before TearDown destroys the document they refer to.
class FormatterToSourceTreeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }
  void SetUp() override {
    m_doc = KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false);
  }
  void TearDown() override { KestroSourceTreeDocument::destroy(m_doc); }

  // Passes only if f throws a KestroDOMException with the given code. A missing exception or a
  // wrong code is recorded without ending the test, so the checks after it still run; an exception
  // of another type is not caught here.
  template <class F> static void expectDOMError(int code, F &&f, const char *what) {
    try {
      f();
      ADD_FAILURE() << what << ": no exception";
    } catch (const KestroDOMException &e) {
      EXPECT_EQ(e.getExceptionCode(), code) << what;
    }
  }

  KestroSourceTreeDocument *m_doc = nullptr;
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *FormatterToSourceTreeTest::s_init = nullptr;

TEST_F(FormatterToSourceTreeTest, BuildsADocumentFromEvents) {
  FormatterToSourceTree builder(KestroMemMgrs::getDefault(), m_doc);
  EXPECT_EQ(builder.getOutputFormat(), FormatterListener::OUTPUT_METHOD_DOM);
  builder.startDocument();
  builder.comment(u"top");
  // The declaration is given second but stored first: xmlns:p becomes node 4 and a becomes node 5.
  TestAttributeList rootAttrs{{u"a", u"1"}, {u"xmlns:p", u"urn:p"}};
  builder.startElement(u"root", rootAttrs);
  // Adjacent character events, CDATA included, have to end up in one text node: "ab", "c" and "d"
  // become "abcd", node 6.
  builder.characters(u"ab", 2);
  builder.characters(u"c", 1);
  builder.cdata(u"d", 1);
  TestAttributeList none{};
  builder.startElement(u"p:child", none);
  builder.ignorableWhitespace(u"  ", 2);
  builder.endElement(u"p:child");
  builder.processingInstruction(u"pi", u"data");
  // Whitespace sent as ordinary characters is marked ws in the dump too, just like the text sent
  // through ignorableWhitespace.
  builder.characters(u" ", 1);
  builder.endElement(u"root");
  builder.processingInstruction(u"after", u"");
  builder.endDocument();

  // Without a prefix resolver every name is a plain name, declarations included, and no
  // xmlns:xml declaration is added.
  EXPECT_EQ(TreeDumper().dump(*m_doc), "doc #document #1\n"
                                       "comment #comment \"top\" #2\n"
                                       "elem root #3\n"
                                       "  attr xmlns:p \"urn:p\" #4\n"
                                       "  attr a \"1\" #5\n"
                                       "  text #text \"abcd\" #6\n"
                                       "  elem p:child #7\n"
                                       "    text #text \"  \" ws #8\n"
                                       "  pi pi \"data\" #9\n"
                                       "  text #text \" \" ws #10\n"
                                       "pi after #11\n");
  // The document takes 1 and the comment before the root takes 2, so the root is 3.
  EXPECT_EQ(m_doc->getDocumentElement()->getIndex(), 3u);
}

TEST_F(FormatterToSourceTreeTest, ResolvesPrefixesThroughTheResolver) {
  TestResolver resolver({{u"p", u"urn:p"}, {u"", u"urn:default"}});
  FormatterToSourceTree builder(KestroMemMgrs::getDefault(), m_doc);
  // The builder is given a pointer, so the resolver is declared first and outlives it.
  builder.setPrefixResolver(&resolver);
  builder.startDocument();
  // The list covers a declaration, a bound prefix, no prefix and an unbound prefix. Only p:x gets
  // a namespace; y stays without one although the empty prefix is bound.
  TestAttributeList attrs{{u"xmlns:p", u"urn:p"}, {u"p:x", u"1"}, {u"y", u"2"}, {u"q:z", u"3"}};
  builder.startElement(u"p:e", attrs);
  TestAttributeList none{};
  builder.startElement(u"plain", none);
  builder.endElement(u"plain");
  builder.endElement(u"p:e");
  builder.endDocument();
  // The default namespace applies to elements only; an unbound prefix leaves a plain name.
  EXPECT_EQ(TreeDumper().dump(*m_doc), "doc #document #1\n"
                                       "elem p:e {urn:p} p=p l=e #2\n"
                                       "  attr xmlns:p \"urn:p\" #3\n"
                                       "  attr p:x {urn:p} p=p l=x \"1\" #4\n"
                                       "  attr y \"2\" #5\n"
                                       "  attr q:z \"3\" #6\n"
                                       "  elem plain {urn:default} #7\n");
}

TEST_F(FormatterToSourceTreeTest, BuildsIntoAFragment) {
  KestroSourceTreeDocumentFragment fragment(KestroMemMgrs::getDefault(), *m_doc);
  // With a fragment given, the top-level nodes go there, while the document still creates and
  // numbers them.
  FormatterToSourceTree builder(m_doc, &fragment, KestroMemMgrs::getDefault());
  builder.startDocument();
  // Text is accepted at the top level of a fragment, whereas the same event at the top level of a
  // document is an error.
  builder.characters(u"lead", 4);
  // Ignorable whitespace does not join the characters before it: "lead" and the space become nodes
  // 2 and 3.
  builder.ignorableWhitespace(u" ", 1);
  TestAttributeList none{};
  builder.startElement(u"e", none);
  builder.characters(u"in", 2);
  builder.endElement(u"e");
  builder.comment(u"c");
  // No element event follows this text, so endDocument is the last chance for it to reach the
  // fragment.
  builder.characters(u"tail", 4);
  builder.endDocument();

  EXPECT_EQ(m_doc->getFirstChild(), nullptr) << "nothing goes to the document itself";
  EXPECT_EQ(TreeDumper().dump(fragment), "frag \n"
                                         "text #text \"lead\" #2\n"
                                         "text #text \" \" ws #3\n"
                                         "elem e #4\n"
                                         "  text #text \"in\" #5\n"
                                         "comment #comment \"c\" #6\n"
                                         "text #text \"tail\" #7\n");
  // The first child has number 2 because the document itself holds 1; the fragment takes no number
  // from the sequence.
  EXPECT_FALSE(fragment.isIndexed());
  EXPECT_EQ(fragment.getOwnerDocument(), m_doc);
  // Two steps from the first child pass the text "lead" and the whitespace node and arrive at the
  // element.
  const KestroNode *e = fragment.getFirstChild()->getNextSibling()->getNextSibling();
  // Top-level nodes of a fragment answer the fragment as parent and reach the document
  // through it.
  EXPECT_EQ(e->getParentNode(), &fragment);
  EXPECT_EQ(e->getOwnerDocument(), m_doc);
  EXPECT_EQ(e->getFirstChild()->getOwnerDocument(), m_doc);

  // The fragment itself is not numbered; order against it is found by walking.
  const KestroSourceTreeDOMSupport support;
  // The answer is true when the first argument comes later in document order. A parent precedes
  // its children, so the element is after the fragment and not the reverse.
  EXPECT_TRUE(support.isNodeAfter(*e, fragment));
  EXPECT_FALSE(support.isNodeAfter(fragment, *e));
  EXPECT_TRUE(support.isNodeAfter(*e, *fragment.getFirstChild()));
}

TEST_F(FormatterToSourceTreeTest, RawTextIsPrecededByTheBuilderOwnMarker) {
  FormatterToSourceTree builder(KestroMemMgrs::getDefault(), m_doc);
  builder.startDocument();
  TestAttributeList none{};
  builder.startElement(u"r", none);
  builder.characters(u"a", 1);
  // Raw text must not merge with its neighbours, or the marker would no longer tell which
  // characters are raw. So "a", "<b>" and "c" stay three text nodes, with the marker directly
  // before the raw one.
  builder.charactersRaw(u"<b>", 3);
  builder.characters(u"c", 1);
  builder.processingInstruction(u"Kestro", u"raw");
  builder.endElement(u"r");
  builder.endDocument();

  EXPECT_EQ(TreeDumper().dump(*m_doc), "doc #document #1\n"
                                       "elem r #2\n"
                                       "  text #text \"a\" #3\n"
                                       "  pi Kestro \"raw\" #4\n"
                                       "  text #text \"<b>\" #5\n"
                                       "  text #text \"c\" #6\n"
                                       "  pi Kestro \"raw\" #7\n");
  // The first child is the text "a", so its next sibling is the instruction that charactersRaw
  // added.
  const KestroNode *marker = m_doc->getDocumentElement()->getFirstChild()->getNextSibling();
  EXPECT_TRUE(KestroSourceTreeDocument::isRawTextMarker(*marker));
  // The same target and data sent as an ordinary instruction do not make a marker.
  EXPECT_FALSE(
      KestroSourceTreeDocument::isRawTextMarker(*m_doc->getDocumentElement()->getLastChild()));
  // The question may be asked of a node of another kind, which simply is no marker.
  EXPECT_FALSE(KestroSourceTreeDocument::isRawTextMarker(*m_doc));
}

TEST_F(FormatterToSourceTreeTest, ReplayedMarkerStaysAMarker) {
  // A tree walker replaying a library-built tree sends the listener's own marker arrays.
  FormatterToSourceTree builder(KestroMemMgrs::getDefault(), m_doc);
  builder.startDocument();
  TestAttributeList none{};
  builder.startElement(u"r", none);
  // The arrays themselves have to be passed. The test above sends equal text from its own literals
  // and gets no marker, so copying the strings on the way would lose the marking.
  builder.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
  // Sent as plain characters, because charactersRaw would put a second marker in front. The
  // sibling check below relies on the text following the replayed marker directly.
  builder.characters(u"<b>", 3);
  builder.endElement(u"r");
  builder.endDocument();

  const KestroNode *first = m_doc->getDocumentElement()->getFirstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(KestroSourceTreeDocument::isRawTextMarker(*first));
  ASSERT_NE(first->getNextSibling(), nullptr);
  EXPECT_EQ(first->getNextSibling()->getNodeType(), KestroNode::TEXT_NODE);
}

TEST_F(FormatterToSourceTreeTest, StructuralErrors) {
  FormatterToSourceTree builder(KestroMemMgrs::getDefault(), m_doc);
  builder.startDocument();
  // Whitespace outside the document element is dropped without an error, whichever of the two
  // events brings it; other characters there are refused.
  builder.characters(u" \n", 2);
  builder.ignorableWhitespace(u" ", 1);
  EXPECT_EQ(m_doc->getFirstChild(), nullptr);
  expectDOMError(
      KestroDOMException::HIERARCHY_REQUEST_ERR, [&] { builder.characters(u"x", 1); },
      "text outside any element");
  TestAttributeList none{};
  // The refused text leaves the builder usable: it still accepts the document element.
  builder.startElement(u"r", none);
  builder.endElement(u"r");
  expectDOMError(
      KestroDOMException::HIERARCHY_REQUEST_ERR, [&] { builder.startElement(u"s", none); },
      "a second document element");
  // The refused element must not have been linked before the exception was thrown.
  EXPECT_EQ(m_doc->getDocumentElement()->getNextSibling(), nullptr);
}

TEST_F(FormatterToSourceTreeTest, LinkingRefusesWrongKindsAndForeignNodes) {
  KestroSourceTreeDocument *other =
      KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), true);
  TestAttributeList none{};
  // These nodes are created but not linked, so each call below tries exactly one link.
  KestroSourceTreeElement *foreign =
      other->createElementNode(u"f", none, nullptr, nullptr, nullptr, false);
  KestroSourceTreeElement *mine =
      m_doc->createElementNode(u"m", none, nullptr, nullptr, nullptr, false);
  KestroSourceTreeText *text = m_doc->createTextNode(u"t", 1, nullptr, nullptr, nullptr);

  // Stands in for the head of an empty child list. appendSibling could set it, so it must still be
  // null after the refusals.
  KestroNode *firstChild = nullptr;
  expectDOMError(
      KestroDOMException::WRONG_DOCUMENT_ERR,
      [&] { KestroSourceTreeHelper::appendSibling(m_doc, firstChild, foreign); },
      "element of another document at the document level");
  // The text belongs to this document, so its kind alone is the reason for the refusal.
  expectDOMError(
      KestroDOMException::HIERARCHY_REQUEST_ERR,
      [&] { KestroSourceTreeHelper::appendSibling(m_doc, firstChild, text); },
      "text at the document level");
  // This overload links after an existing node instead of through a list head, and has to refuse a
  // document as well.
  expectDOMError(
      KestroDOMException::HIERARCHY_REQUEST_ERR,
      [&] { KestroSourceTreeHelper::appendSibling(mine, m_doc); }, "a document as a sibling");
  EXPECT_EQ(firstChild, nullptr);
  EXPECT_EQ(mine->getNextSibling(), nullptr);

  KestroSourceTreeDocumentFragment fragment(KestroMemMgrs::getDefault(), *m_doc);
  expectDOMError(
      KestroDOMException::WRONG_DOCUMENT_ERR, [&] { fragment.appendChildNode(foreign); },
      "element of another document into a fragment");
  // The same text node that the document level refused is allowed in a fragment. It was created
  // after the element but is appended before it, so sibling order follows the appends and not the
  // node numbers.
  fragment.appendChildNode(text);
  fragment.appendChildNode(mine);
  EXPECT_EQ(fragment.getFirstChild(), text);
  EXPECT_EQ(fragment.getLastChild(), mine);
  EXPECT_EQ(mine->getPreviousSibling(), text);
  EXPECT_EQ(text->getParentNode(), &fragment);
  // The fragment outlives the other document, but holds only nodes of m_doc because the foreign
  // element was refused.
  KestroSourceTreeDocument::destroy(other);
}

TEST_F(FormatterToSourceTreeTest, CreateOperationsNumberNodesInCreationOrder) {
  // The last argument of createElementNode, true here, asks for the xmlns:xml declaration. It
  // comes first as node 3, then the declaration from the list as 4, and the ordinary attribute b
  // as 5, although b was given first.
  TestAttributeList attrs{{u"b", u"2"}, {u"xmlns", u"urn:d"}};
  KestroSourceTreeElement *e =
      m_doc->createElementNode(u"e", attrs, nullptr, nullptr, nullptr, true);
  m_doc->appendChildNode(e);
  // Naming e as the parent does not add the text to the children of e; the append after it does
  // that.
  KestroSourceTreeText *t = m_doc->createTextNode(u"x", 1, e, nullptr, nullptr);
  e->appendChildNode(t);
  EXPECT_EQ(TreeDumper().dump(*m_doc),
            "doc #document #1\n"
            "elem e #2\n"
            "  attr xmlns:xml {http://www.w3.org/2000/xmlns/} p=xmlns l=xml "
            "\"http://www.w3.org/XML/1998/namespace\" #3\n"
            "  attr xmlns \"urn:d\" #4\n"
            "  attr b \"2\" #5\n"
            "  text #text \"x\" #6\n");
  // One document, one element, three attributes and one text make six.
  EXPECT_EQ(m_doc->getNodeCount(), 6u);
  expectDOMError(
      KestroDOMException::HIERARCHY_REQUEST_ERR,
      [&] {
        m_doc->appendChildNode(
            m_doc->createElementNode(u"f", attrs, nullptr, nullptr, nullptr, false));
      },
      "second document element");
}

TEST_F(FormatterToSourceTreeTest, ManyAttributesAndLargeArraysShareNothingWrongly) {
  // Arrays of 500 or more entries take blocks of their own; smaller ones share blocks.
  std::vector<std::u16string> names;
  // Name i is an a, then a character for i % 26 and one for i / 26, so no two are equal: 27 gives
  // aBb, and 599, the last one used, gives aBx.
  for (int i = 0; i < 700; ++i) {
    names.push_back(u"a" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
  }
  TestAttributeList big{};
  (void)big;
  // Each round builds a new document, so storage given back by one round may be used again by the
  // next.
  for (int round = 0; round < 3; ++round) {
    FormatterToSourceTree builder(
        KestroMemMgrs::getDefault(),
        KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), true));
    KestroSourceTreeDocument *doc = builder.getDocument();
    builder.startDocument();
    TestAttributeList none{};
    builder.startElement(u"r", none);
    // The sizes lie on both sides of the limit of 500: 600 is above it and 499 just below. The 1
    // and the 499 come after the large array, to check that small arrays still work once one has
    // had its own block.
    const int sizes[] = {300, 300, 600, 1, 499};
    for (int size : sizes) {
      // Serves the first count names, each as its own value, so that a misplaced attribute shows
      // up in the value check. It tests no bounds and refers to the vector without copying it, so
      // count must not exceed the size of names.
      class ListN : public tovra::AttributeList {
      public:
        ListN(const std::vector<std::u16string> &n, int count) : m_names(n), m_count(count) {}
        XMLSize_t getLength() const override { return static_cast<XMLSize_t>(m_count); }
        const XMLCh *getName(XMLSize_t i) const override { return m_names[i].c_str(); }
        const XMLCh *getType(XMLSize_t) const override { return u"CDATA"; }
        const XMLCh *getValue(XMLSize_t i) const override { return m_names[i].c_str(); }
        const XMLCh *getType(const XMLCh *) const override { return nullptr; }
        const XMLCh *getValue(const XMLCh *) const override { return nullptr; }
        const XMLCh *getValue(const char *) const override { return nullptr; }

      private:
        const std::vector<std::u16string> &m_names;
        int m_count;
      } list(names, size);
      builder.startElement(u"e", list);
      builder.endElement(u"e");
    }
    builder.endElement(u"r");
    builder.endDocument();
    int checked = 0;
    // Walks the elements in the order of sizes, with checked as the index into it.
    for (const KestroNode *e = doc->getDocumentElement()->getFirstChild(); e != nullptr;
         e = e->getNextSibling(), ++checked) {
      const KestroNamedNodeMap *map = e->getAttributes();
      ASSERT_EQ(map->getLength(), static_cast<KestroNamedNodeMap::size_type>(sizes[checked]));
      for (KestroNamedNodeMap::size_type i = 0; i < map->getLength(); ++i) {
        const KestroNode *a = map->item(i);
        // An array that overlapped another would show here as an attribute with a wrong owner,
        // value or number.
        ASSERT_EQ(static_cast<const KestroAttr *>(a)->getOwnerElement(), e);
        ASSERT_EQ(narrow(a->getNodeValue()), narrow(std::u16string(names[i])));
        // Attributes are numbered directly after their element. The first e is 3 and its 300
        // attributes take 4 to 303, so the second e is 304.
        ASSERT_EQ(a->getIndex(), e->getIndex() + 1 + i);
      }
    }
    // Guards against a sibling chain that ends early, which the loop alone would accept.
    EXPECT_EQ(checked, 5);
    // The builder does not delete the document it was given, so the test does, once per round.
    KestroSourceTreeDocument::destroy(doc);
  }
}

TEST_F(FormatterToSourceTreeTest, DocumentFreesEverythingThroughItsManager) {
  // Declared outside the block so that it outlives both the document and the builder that allocate
  // from it.
  test::CountingMemoryManager manager;
  {
    KestroSourceTreeDocument *doc = KestroSourceTreeDocument::create(manager, false);
    FormatterToSourceTree builder(manager, doc);
    builder.startDocument();
    TestAttributeList attrs{{u"id", u"1"}};
    builder.startElement(u"r", attrs);
    // Each pass makes an element, an attribute, a text and a comment, so 4000 nodes come from this
    // loop.
    for (int i = 0; i < 1000; ++i) {
      builder.startElement(u"e", attrs);
      builder.characters(u"text", 4);
      builder.endElement(u"e");
      builder.comment(u"c");
    }
    builder.endElement(u"r");
    builder.endDocument();
    // Shows that the memory really came from this manager; otherwise the zero at the end would
    // prove nothing.
    EXPECT_GT(manager.live(), 0u);
    KestroSourceTreeDocument::destroy(doc);
  }
  // Read after the block ends, so what the builder itself allocated is counted too.
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroSourceTreeInitTest, CountsNestedInitialisation) {
  // The checks are relative to this count, so they hold even if other code in the process keeps an
  // instance alive.
  const unsigned long before = KestroSourceTreeInit::getInitCount();
  {
    KestroSourceTreeInit outer(KestroMemMgrs::getDefault());
    {
      KestroSourceTreeInit inner(KestroMemMgrs::getDefault());
      EXPECT_EQ(KestroSourceTreeInit::getInitCount(), before + 2);
      // Two nested objects here mean at least two counts there, so each one also takes part in
      // KestroDOMInit. The test is for at least two because others may hold counts as well.
      EXPECT_GE(KestroDOMInit::getInitCount(), 2u);
    }
    // With the inner object gone, the outer one alone must keep the static names usable. The
    // document is destroyed before the outer object ends.
    KestroSourceTreeDocument *doc =
        KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), true);
    EXPECT_EQ(narrow(doc->getNodeName()), "#document");
    KestroSourceTreeDocument::destroy(doc);
  }
  EXPECT_EQ(KestroSourceTreeInit::getInitCount(), before);
}

} // namespace
} // namespace kestro
