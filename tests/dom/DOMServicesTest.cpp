// String values, names, namespace lookup and document order over a small tree that
// carries no order indexes, so every order question is answered by walking.
#include "kestro/dom/DOMServices.hpp"
#include "kestro/xpath/ExecutionContext.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/UnindexedTree.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kestro;
using namespace kestro::testing;

namespace {

// Takes the stored length instead of searching for a terminator, so the whole string is compared.
std::u16string str(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

// The framework builds a new fixture object for each test, so a test may add nodes or change a
// namespace without affecting the next one. The DOMServices set-up, in contrast, is done once
// before the first test of the suite and undone after the last.
class DOMServicesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { DOMServices::initialize(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() { DOMServices::terminate(); }

  // <root xmlns="urn:d" xmlns:p="urn:p" a="1">
  //   t1 <!--c--> <b p:x="2">t2<![CDATA[t3]]><?pi data?></b> <inner xmlns="">  </inner> t4
  // </root>
  void SetUp() override {
    // The order of these calls matters: attributes and children are expected later in the order in
    // which they are added here, and the string values and document order tests rest on it.
    root = tree.element(tree.document, u"root");
    defaultDecl = tree.attr(root, u"xmlns", u"urn:d");
    prefixDecl = tree.attr(root, u"xmlns:p", u"urn:p");
    plainAttr = tree.attr(root, u"a", u"1");
    t1 = tree.text(root, u"t1");
    comment = tree.add(root, tree.make<TestComment>(KestroNode::COMMENT_NODE, u"#comment", u"c"));
    b = tree.element(root, u"b");
    bAttr = tree.attr(b, u"p:x", u"2");
    t2 = tree.text(b, u"t2");
    t3 = tree.text(b, u"t3", KestroNode::CDATA_SECTION_NODE);
    pi = tree.add(b, tree.make<TestPI>(KestroNode::PROCESSING_INSTRUCTION_NODE, u"pi", u"data"));
    inner = tree.element(root, u"inner");
    tree.attr(inner, u"xmlns", u"");
    blank = tree.text(inner, u"  ");
    t4 = tree.text(root, u"t4");
  }

  // The pointers below refer to nodes made through this tree and are set again by SetUp for each
  // test.
  Tree tree;
  TestElement *root, *b, *inner;
  TestAttr *defaultDecl, *prefixDecl, *plainAttr, *bAttr;
  TestText *t1, *t2, *t3, *t4, *blank;
  TestComment *comment;
  TestPI *pi;
};

// Starts from an empty string because getNodeData appends to its target and does not replace it.
std::u16string dataOf(const KestroNode &node) {
  KestroDOMString s;
  DOMServices::getNodeData(node, s);
  return str(s);
}

TEST_F(DOMServicesTest, StringValuesByKind) {
  struct Case {
    const KestroNode *node;
    std::u16string expected;
  } cases[] = {
      {root, u"t1t2t3  t4"}, // comment and PI contribute nothing, CDATA does
      {tree.document, u"t1t2t3  t4"},
      {b, u"t2t3"},
      {plainAttr, u"1"},
      {comment, u"c"},
      {pi, u"data"},
      {t3, u"t3"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dataOf(*c.node), c.expected) << narrow(str(c.node->getNodeName()));
}

TEST_F(DOMServicesTest, StringValueAppendsToWhatIsThere) {
  KestroDOMString s(u"x:");
  // The cast selects the overload for elements; the helper above goes through the one for general
  // nodes.
  DOMServices::getNodeData(static_cast<const KestroElement &>(*b), s);
  EXPECT_EQ(str(s), u"x:t2t3");
}

TEST_F(DOMServicesTest, FragmentValueJoinsTextAndElementChildren) {
  Tree other;
  auto *fragment =
      other.make<TestFragment>(KestroNode::DOCUMENT_FRAGMENT_NODE, u"#document-fragment", u"");
  other.add(fragment, other.make<TestText>(KestroNode::TEXT_NODE, u"#text", u"a"));
  // The middle letter sits one level down, inside an element, so the expected text needs both
  // direct text children and the contents of element children, in order.
  TestElement *e = other.element(fragment, u"e");
  other.text(e, u"b");
  other.add(fragment, other.make<TestText>(KestroNode::TEXT_NODE, u"#text", u"c"));
  EXPECT_EQ(dataOf(*fragment), u"abc");
}

// A context that strips every text node made up of spaces only and counts how often it is asked.
// The constructor argument says whether any stripping rules exist at all, which decides whether
// the question should be put.
class StrippingContext : public ExecutionContext {
public:
  explicit StrippingContext(bool rules) : ExecutionContext(KestroMemMgrs::getDefault()) {
    setHasPreserveOrStripSpaceConditions(rules);
  }
  // String values report no problems.
  void problem(eSource, eClassification, const KestroDOMString &, const KestroNode *) override {}
  void problem(eSource, eClassification, const KestroDOMString &, const Locator *,
               const KestroNode *) override {}
  bool shouldStripSourceNode(const KestroText &node) override {
    ++asked;
    const KestroDOMString &d = node.getData();
    // One character other than a space keeps the node. An empty text never enters the loop and so
    // counts as strippable.
    for (KestroDOMString::size_type i = 0; i < d.length(); ++i)
      if (d[i] != u' ')
        return false;
    return true;
  }
  int asked = 0;
};

TEST_F(DOMServicesTest, StrippingContextLeavesOutStrippedText) {
  StrippingContext strip(true);
  KestroDOMString s;
  DOMServices::getNodeData(*static_cast<const KestroNode *>(root), strip, s);
  // Only the two spaces inside the inner element are missing compared with the unfiltered value.
  EXPECT_EQ(str(s), u"t1t2t3t4");
  EXPECT_GT(strip.asked, 0);

  KestroDOMString direct;
  // Asking for a text node directly must obey the rules as well, not only reaching it from an
  // ancestor.
  DOMServices::getNodeData(*static_cast<const KestroText *>(blank), strip, direct);
  EXPECT_EQ(str(direct), u"");

  // Without rules the context is never asked.
  StrippingContext none(false);
  KestroDOMString all;
  DOMServices::getNodeData(*static_cast<const KestroNode *>(root), none, all);
  EXPECT_EQ(str(all), u"t1t2t3  t4");
  EXPECT_EQ(none.asked, 0);
}

// Stores each characters call as a separate entry, so a test can see how the text was divided and
// not just what it adds up to. The other events are ignored.
class RecordingListener : public FormatterListener {
public:
  RecordingListener() : FormatterListener(OUTPUT_METHOD_NONE) {}
  void characters(const KestroDOMChar *const chars, const size_type length) override {
    // Copies by pointer and length, so the entry stays valid after the call and needs no
    // terminator in the source.
    pieces.emplace_back(chars, length);
  }
  void charactersRaw(const KestroDOMChar *const, const size_type) override {}
  void comment(const KestroDOMChar *const) override {}
  void cdata(const KestroDOMChar *const, const size_type) override {}
  void entityReference(const KestroDOMChar *const) override {}
  void endDocument() override {}
  void endElement(const KestroDOMChar *const) override {}
  void ignorableWhitespace(const KestroDOMChar *const, const size_type) override {}
  void processingInstruction(const KestroDOMChar *const, const KestroDOMChar *const) override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override {}
  void startElement(const KestroDOMChar *const, AttributeListType &) override {}
  std::vector<std::u16string> pieces;
};

TEST_F(DOMServicesTest, ListenerFormSendsEachNonEmptyPiece) {
  tree.text(b, u""); // an empty text node sends nothing
  RecordingListener listener;
  // The member function pointer names the event that receives the text, here the one the listener
  // records. Of the children of b, only the text and the CDATA section produce a call; the
  // processing instruction sends nothing.
  DOMServices::getNodeData(*static_cast<const KestroNode *>(b), listener,
                           &FormatterListener::characters);
  EXPECT_EQ(listener.pieces, (std::vector<std::u16string>{u"t2", u"t3"}));
}

TEST_F(DOMServicesTest, NamesOfNamespaceDeclarations) {
  // A prefixed declaration is named by the prefix it declares, and the default declaration by an
  // empty name. Other attributes keep their full qualified name.
  EXPECT_EQ(str(DOMServices::getNameOfNode(*prefixDecl)), u"p");
  EXPECT_EQ(str(DOMServices::getNameOfNode(*defaultDecl)), u"");
  EXPECT_EQ(str(DOMServices::getNameOfNode(*plainAttr)), u"a");
  EXPECT_EQ(str(DOMServices::getNameOfNode(*static_cast<const KestroNode *>(bAttr))), u"p:x");
  EXPECT_EQ(str(DOMServices::getNameOfNode(*static_cast<const KestroNode *>(t1))), u"");
  EXPECT_EQ(str(DOMServices::getNameOfNode(*static_cast<const KestroNode *>(pi))), u"pi");

  // Even with the namespace set on the node, a declaration must still report none.
  prefixDecl->m_namespace = KestroDOMString(u"http://www.w3.org/2000/xmlns/");
  EXPECT_EQ(str(DOMServices::getNamespaceOfNode(*prefixDecl)), u"");
  EXPECT_EQ(str(DOMServices::getNamespaceOfNode(*defaultDecl)), u"");
  EXPECT_TRUE(DOMServices::isNamespaceDeclaration(*prefixDecl));
  EXPECT_TRUE(DOMServices::isNamespaceDeclaration(*defaultDecl));
  EXPECT_FALSE(DOMServices::isNamespaceDeclaration(*plainAttr));

  EXPECT_EQ(str(DOMServices::getLocalNameOfNode(*bAttr)), u"x");
  // An attribute's parent is the element that carries it, the same answer a child node gets.
  EXPECT_EQ(DOMServices::getParentOfNode(*bAttr), b);
  EXPECT_EQ(DOMServices::getParentOfNode(*t2), b);
}

TEST_F(DOMServicesTest, PrefixLookupThroughElementScopes) {
  // Returns a marker for a null result, so that a prefix nobody declares can be told from a
  // default namespace that was undeclared and yields an empty string.
  auto lookup = [](const std::u16string &prefix, const KestroElement &at) {
    const KestroDOMString *uri =
        DOMServices::getNamespaceForPrefix(KestroDOMString(prefix.c_str()), at);
    return uri == nullptr ? std::u16string(u"<null>") : str(*uri);
  };
  // Found although nothing in the tree declares it.
  EXPECT_EQ(lookup(u"xml", *b), u"http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(lookup(u"p", *b), u"urn:p"); // declared on an ancestor
  EXPECT_EQ(lookup(u"", *b), u"urn:d");
  EXPECT_EQ(lookup(u"", *inner), u""); // xmlns="" undeclares the default
  EXPECT_EQ(lookup(u"q", *b), u"<null>");
  EXPECT_EQ(lookup(u"x", *root), u"<null>"); // "xmlns:x" must match exactly, not "xmlns"
}

// Knows one prefix and a default. The addresses it returns point to its own members, so they are
// valid only while the resolver lives.
class MapResolver : public PrefixResolver {
public:
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    lastAsked = str(prefix);
    if (prefix.empty())
      return &defaultNs;
    return KestroDOMString::equals(prefix, u"p") ? &pNs : nullptr;
  }
  const KestroDOMString &getURI() const override { return defaultNs; }
  KestroDOMString defaultNs{u"urn:default"}, pNs{u"urn:p"};
  mutable std::u16string lastAsked;
};

TEST_F(DOMServicesTest, PrefixLookupOfQNames) {
  MapResolver resolver;
  KestroDOMString prefix(u"stale");
  struct Case {
    const char16_t *name;
    bool isAttribute;
    const char16_t *uri; // null: no namespace
    const char16_t *prefix;
  } cases[] = {
      {u"a", true, nullptr, u""},
      {u"xmlns", true, u"http://www.w3.org/2000/xmlns/", u"stale"},
      {u"a", false, u"urn:default", u""},
      {u"p:a", true, u"urn:p", u"p"},
      {u"p:a", false, u"urn:p", u"p"},
      {u"q:a", false, nullptr, u"q"},
  };
  for (const auto &c : cases) {
    // Refilled before each case to show whether the call writes the prefix. An unprefixed name
    // clears it, the xmlns attribute leaves it alone, and q:a stores q even though no namespace is
    // found for it.
    prefix = u"stale";
    const KestroDOMString *uri =
        DOMServices::getNamespaceForPrefix(c.name, resolver, c.isAttribute, prefix);
    if (c.uri == nullptr) {
      EXPECT_EQ(uri, nullptr) << narrow(c.name);
    } else {
      // Fatal, so a missing address ends the test here.
      ASSERT_NE(uri, nullptr) << narrow(c.name);
    }
    if (uri != nullptr && c.uri != nullptr) {
      EXPECT_EQ(str(*uri), c.uri);
    }
    EXPECT_EQ(str(prefix), c.prefix);
  }
}

TEST_F(DOMServicesTest, DocumentOrderWithoutIndexes) {
  struct Case {
    const KestroNode *later;
    const KestroNode *earlier;
  } cases[] = {
      {b, root},                 // a descendant follows its ancestor
      {t2, root},                // deeper descendant
      {plainAttr, root},         // an attribute follows its element
      {t1, plainAttr},           // attributes precede children
      {prefixDecl, defaultDecl}, // attributes in map order
      {b, t1},                   // siblings
      {t4, t3},                  // cousin at a different depth
      {blank, pi},               // cousins
      {bAttr, t1},               // attribute of a later sibling
      {t2, bAttr},               // children after the attributes of their parent
      {root, tree.document},
  };
  // Each pair is asked in both directions, so an answer that ignored its arguments could not pass.
  // For instance t4 follows t3 although it lies higher up, because t3 is inside b, and b comes
  // before t4 under the root.
  for (const auto &c : cases) {
    EXPECT_TRUE(DOMServices::isNodeAfter(*c.later, *c.earlier))
        << narrow(str(c.later->getNodeName())) << " after "
        << narrow(str(c.earlier->getNodeName()));
    EXPECT_FALSE(DOMServices::isNodeAfter(*c.earlier, *c.later))
        << narrow(str(c.earlier->getNodeName())) << " before "
        << narrow(str(c.later->getNodeName()));
  }
}

TEST_F(DOMServicesTest, DocumentOrderAcrossTreesAndWithItselfIsFalse) {
  Tree other;
  TestElement *otherRoot = other.element(other.document, u"other");
  TestText *otherText = other.text(otherRoot, u"x");
  // Nodes of different trees have no common ancestor, so neither follows the other. False in one
  // direction therefore does not imply true in the other.
  EXPECT_FALSE(DOMServices::isNodeAfter(*otherText, *t2));
  EXPECT_FALSE(DOMServices::isNodeAfter(*t2, *otherText));
  EXPECT_FALSE(DOMServices::isNodeAfter(*other.document, *tree.document));
  EXPECT_FALSE(DOMServices::isNodeAfter(*tree.document, *tree.document));
  // The order is strict: a node does not come after itself.
  EXPECT_FALSE(DOMServices::isNodeAfter(*t2, *t2));
}

TEST_F(DOMServicesTest, StringValueOfDeepDocumentNeedsNoRecursion) {
  Tree deep;
  TestElement *e = deep.element(deep.document, u"e");
  // Each new element becomes the parent of the next, which gives a single chain of 200001 elements
  // with the text at the bottom. One stack frame per level could exhaust an ordinary stack.
  for (int i = 0; i < 200000; ++i)
    e = deep.element(e, u"e");
  deep.text(e, u"leaf");
  EXPECT_EQ(dataOf(*deep.document), u"leaf");
}

} // namespace

#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/DOMSupportException.hpp"

namespace {

// The unnamed namespace reopened here is the same one as above within this source, so the fixture
// and str remain visible. The default support object must give the same order as the static
// functions and answer an unknown entity with an empty string.
TEST_F(DOMServicesTest, DefaultSupportOrdersByWalkingAndKnowsNoEntities) {
  DOMSupportDefault support;
  EXPECT_TRUE(support.isNodeAfter(*t4, *t2));
  EXPECT_FALSE(support.isNodeAfter(*t2, *t4));
  EXPECT_TRUE(support.getUnparsedEntityURI(KestroDOMString(u"e"), *tree.document).empty());
}

// A plain test in a suite of its own, so it runs without the tree and without the fixture's
// DOMServices set-up.
TEST(DOMSupportException, NamesItself) {
  DOMSupportException e(KestroDOMString(u"bad"), KestroMemMgrs::getDefault());
  EXPECT_EQ(std::u16string(e.getType()), u"DOMSupportException");
  EXPECT_EQ(str(e.getMessage()), u"bad");
}

} // namespace
