// Replaying node trees as result events, and the raw-text marker's identity.
#include "kestro/serializer/FormatterTreeWalker.hpp"
#include "kestro/dom/FormatterToSourceTree.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/UnindexedTree.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

// Shows null as "(null)", so that a missing value differs from an empty one in the recorded lines.
std::string text(const KestroDOMChar *units) {
  return units == nullptr ? "(null)" : narrow(std::u16string(units));
}
// Takes exactly the given number of units and does not look for a terminator.
std::string text(const KestroDOMChar *units, std::size_t length) {
  return narrow(std::u16string(units, length));
}

/// Writes each event as one line.
class RecordingListener : public FormatterListener {
public:
  RecordingListener() : FormatterListener(OUTPUT_METHOD_XML) {}
  std::vector<std::string> events;

  void characters(const KestroDOMChar *const chars, const size_type length) override {
    events.push_back("characters " + text(chars, length));
  }
  void endDocument() override { events.push_back("endDocument"); }
  void endElement(const KestroDOMChar *const name) override {
    events.push_back("endElement " + text(name));
  }
  void ignorableWhitespace(const KestroDOMChar *const chars, const size_type length) override {
    events.push_back("ignorableWhitespace " + text(chars, length));
  }
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override {
    // The marker is told from an ordinary instruction by identity. Both read "Kestro raw", so
    // without the different first word a recorded line could not show which one arrived.
    events.push_back(std::string(isRawTextMarker(target, data) ? "marker " : "pi ") + text(target) +
                     " " + text(data));
  }
  void resetDocument() override { events.push_back("resetDocument"); }
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override { events.push_back("startDocument"); }
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override {
    std::string line = "startElement " + text(name);
    for (tovra::XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      line += " " + text(attrs.getName(i)) + "=" + text(attrs.getValue(i)) + ":" +
              text(attrs.getType(i));
    }
    events.push_back(line);
    // getName(0) needs at least one attribute. The six answers are, in order, the value and the
    // type by the first name, the value by a narrow name, by an unknown name, the name at the
    // index one past the end, and the value by a name that only begins with "b". The last three
    // have to be null.
    if (attrs.getLength() != 0) {
      // The lookups by name see the same attributes.
      lookups.push_back(
          text(attrs.getValue(attrs.getName(0))) + "|" + text(attrs.getType(attrs.getName(0))) +
          "|" + text(attrs.getValue("b")) + "|" + text(attrs.getValue(u"nope")) + "|" +
          text(attrs.getName(attrs.getLength())) + "|" + text(attrs.getValue("b-longer")));
    }
  }
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    events.push_back("charactersRaw " + text(chars, length));
  }
  void comment(const KestroDOMChar *const data) override {
    events.push_back("comment " + text(data));
  }
  void cdata(const KestroDOMChar *const chars, const size_type length) override {
    events.push_back("cdata " + text(chars, length));
  }
  void entityReference(const KestroDOMChar *const name) override {
    events.push_back("entityReference " + text(name));
  }

  std::vector<std::string> lookups;
};

TEST(FormatterTreeWalkerTest, ReplaysEveryKindOfNode) {
  kestro::testing::Tree tree;
  auto *root = tree.element(tree.document, u"root");
  tree.attr(root, u"a", u"1");
  tree.attr(root, u"b", u"two");
  // A namespace declaration is replayed like the other attributes, with type CDATA.
  tree.attr(root, u"xmlns:p", u"urn:p");
  tree.text(root, u"t<");
  // Passed on as one cdata event with its text unchanged; the walker does no escaping, as "t<"
  // shows too.
  tree.text(root, u"c]]", KestroNode::CDATA_SECTION_NODE);
  tree.add(root,
           tree.make<kestro::testing::TestText>(KestroNode::ENTITY_REFERENCE_NODE, u"ent", u""));
  // Same text as the raw-text marker, but not made by the library's builder.
  tree.add(root, tree.make<kestro::testing::TestPI>(KestroNode::PROCESSING_INSTRUCTION_NODE,
                                                    u"Kestro", u"raw"));
  // The value's own leading space follows the one the recorder adds, which gives the two spaces in
  // the expected line.
  tree.add(root, tree.make<kestro::testing::TestComment>(KestroNode::COMMENT_NODE, u"#comment",
                                                         u" note "));
  auto *child = tree.element(root, u"p:child");
  tree.text(child, u"inner");
  // Comes after the root's end event, since it is the document's next child and not inside the
  // root.
  tree.add(tree.document, tree.make<kestro::testing::TestPI>(
                              KestroNode::PROCESSING_INSTRUCTION_NODE, u"end", u"x"));

  RecordingListener listener;
  FormatterTreeWalker walker(listener, KestroMemMgrs::getDefault());
  // Starting at the document gives startDocument and endDocument around the rest; starting at an
  // element, as in the next test, gives neither.
  walker.traverseSubtree(static_cast<const KestroNode *>(tree.document));
  const std::vector<std::string> expected = {
      "startDocument",       "startElement root a=1:CDATA b=two:CDATA xmlns:p=urn:p:CDATA",
      "characters t<",       "cdata c]]",
      "entityReference ent", "pi Kestro raw",
      "comment  note ",      "startElement p:child",
      "characters inner",    "endElement p:child",
      "endElement root",     "pi end x",
      "endDocument",
  };
  EXPECT_EQ(listener.events, expected);
  ASSERT_EQ(listener.lookups.size(), 1u);
  EXPECT_EQ(listener.lookups[0], "1|CDATA|two|(null)|(null)|(null)");
  EXPECT_EQ(&walker.getFormatterListener(), &listener);
}

// The walk has to stop at the end of child: going on to its next sibling would add events for
// "after", and climbing to the parent would add an end event for root.
TEST(FormatterTreeWalkerTest, ASubtreeGivesOnlyItsOwnEvents) {
  kestro::testing::Tree tree;
  auto *root = tree.element(tree.document, u"root");
  auto *child = tree.element(root, u"child");
  tree.text(child, u"x");
  tree.element(root, u"after");

  RecordingListener listener;
  FormatterTreeWalker walker(listener, KestroMemMgrs::getDefault());
  walker.traverseSubtree(child);
  const std::vector<std::string> expected = {"startElement child", "characters x",
                                             "endElement child"};
  EXPECT_EQ(listener.events, expected);
}

// Keeps one KestroSourceTreeInit alive from before the first test of this suite until after its
// last, so the source tree document and its builder are used only while it exists. Tests outside
// the fixture do not get it.
class RawMarkerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *RawMarkerTest::s_init = nullptr;

class NoAttributes : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 0; }
  const tovra::XMLCh *getName(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t) const override { return nullptr; }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }
};

// The builder turns charactersRaw into a marker instruction followed by ordinary characters. The
// instruction sent by hand has the same text but is not the library's own pair, so it is replayed
// as a plain one, and the text after it does not count as raw.
TEST_F(RawMarkerTest, OnlyTheBuildersOwnMarkerIsReplayedAsOne) {
  KestroSourceTreeDocument *document =
      KestroSourceTreeDocument::create(KestroMemMgrs::getDefault(), false);
  {
    // The block ends the builder's life before the tree is walked, while the document it fills
    // lives on.
    FormatterToSourceTree builder(KestroMemMgrs::getDefault(), document);
    NoAttributes none;
    builder.startDocument();
    builder.startElement(u"r", none);
    builder.characters(u"a<", 2);
    builder.charactersRaw(u"<b>", 3);
    builder.processingInstruction(u"Kestro", u"raw");
    builder.characters(u"<c>", 3);
    builder.endElement(u"r");
    builder.endDocument();
  }
  RecordingListener listener;
  FormatterTreeWalker walker(listener, KestroMemMgrs::getDefault());
  walker.traverseSubtree(static_cast<const KestroNode *>(document));
  const std::vector<std::string> expected = {
      "startDocument", "startElement r", "characters a<", "marker Kestro raw", "characters <b>",
      "pi Kestro raw", "characters <c>", "endElement r",  "endDocument",
  };
  EXPECT_EQ(listener.events, expected);
  // Pairs with create above. The check before it is an EXPECT, which does not return on failure,
  // so the document is released either way.
  KestroSourceTreeDocument::destroy(document);
}

TEST(RawMarkerIdentity, TextAloneIsNotTheMarker) {
  // Named arrays have addresses of their own, while equal string literals may share storage, which
  // would make a check by identity unclear.
  static const KestroDOMChar target[] = u"Kestro";
  static const KestroDOMChar data[] = u"raw";
  EXPECT_TRUE(FormatterListener::isRawTextMarker(FormatterListener::s_piTarget,
                                                 FormatterListener::s_piData));
  EXPECT_FALSE(FormatterListener::isRawTextMarker(target, data));
  // One matching pointer is not enough; target and data both have to be the library's own.
  EXPECT_FALSE(FormatterListener::isRawTextMarker(FormatterListener::s_piTarget, data));
  // The marker still reads as a normal instruction for a listener that does not check its
  // identity.
  EXPECT_EQ(text(FormatterListener::s_piTarget), "Kestro");
  EXPECT_EQ(text(FormatterListener::s_piData), "raw");
}

} // namespace
} // namespace kestro
