// FormatterToTovraDOM writes result events into a DOM; TovraDOMFormatterWalker and
// TovraDOMWalker replay a DOM as events.
#include "kestro/parser/FormatterToTovraDOM.hpp"
#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/parser/TovraDOMException.hpp"
#include "kestro/parser/TovraDOMFormatterWalker.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/xpath/PrefixResolver.hpp"
#include "tests/parser/WrappedDOMTestSupport.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentFragment.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntityReference.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/dom/DOMText.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"
#include "tovra/sax/AttributeList.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kestro;
using namespace kestro::testing;

namespace {

// Checks the way from result events into a DOM and the way back. Formatter tests send events to a
// FormatterToTovraDOM that writes into m_document and then compare a text dump of that document.
// Walker tests replay a parsed DOM into a recording listener, into a walker that can stop, or back
// into the formatter. The support object s_init exists before the first document is made and is
// shared by the suite, while m_document is new for each test and released with the fixture.
class DOMFormatterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new DOMSupportInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  DOMFormatterTest()
      : m_document(tovra::DOMImplementation::getImplementation()->createDocument()) {}
  ~DOMFormatterTest() override { m_document->release(); }

  /// The dump of the DOM as the wrapper presents it, indexes left out.
  std::string dumpDOM(const tovra::DOMDocument *document) {
    TovraDocumentWrapper *wrapper =
        TovraDocumentWrapper::create(KestroMemMgrs::getDefault(), document, false, true, false);
    const std::string dump = WrappedTreeDumper(false).dump(*wrapper);
    TovraDocumentWrapper::destroy(wrapper);
    return dump;
  }

  static DOMSupportInit *s_init;
  tovra::DOMDocument *m_document;
};

DOMSupportInit *DOMFormatterTest::s_init = nullptr;

/// A fixed list of attributes for startElement.
class Attributes : public tovra::AttributeList {
public:
  // Copies the pairs, so the pointers handed out by getName and getValue stay good as long as this
  // object lives, whatever happens to the strings it was made from.
  Attributes(std::initializer_list<std::pair<std::u16string, std::u16string>> items)
      : m_items(items) {}
  tovra::XMLSize_t getLength() const override { return m_items.size(); }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].first.c_str() : nullptr;
  }
  const tovra::XMLCh *getType(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? u"CDATA" : nullptr;
  }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return i < m_items.size() ? m_items[i].second.c_str() : nullptr;
  }
  // The lookups by name find nothing, whatever is asked. A value that shows up in a dump must
  // therefore have been read by index.
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }

private:
  std::vector<std::pair<std::u16string, std::u16string>> m_items;
};

// Answers prefix lookups from a fixed table. The default namespace is an entry under the empty
// prefix, and a prefix without an entry gives null, which the formatter takes as unresolved.
class MapResolver : public PrefixResolver {
public:
  explicit MapResolver(std::map<std::u16string, std::u16string> bindings) {
    for (auto &binding : bindings) {
      m_bindings.emplace(binding.first, KestroDOMString(binding.second.c_str()));
    }
  }
  // The key is built from pointer and length. The result points into the map itself, so it is good
  // only while the resolver lives.
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    const auto found = m_bindings.find(std::u16string(prefix.c_str(), prefix.length()));
    return found == m_bindings.end() ? nullptr : &found->second;
  }
  const KestroDOMString &getURI() const override { return m_uri; }

private:
  std::map<std::u16string, KestroDOMString> m_bindings;
  KestroDOMString m_uri;
};

// Runs one long event sequence and compares the whole tree, so the borders between neighbouring
// nodes are checked along with their contents: consecutive characters calls make one text node,
// while text after an element or an entity reference starts a new one.
TEST_F(DOMFormatterTest, EventsBuildTheDocument) {
  FormatterToTovraDOM formatter(m_document, nullptr);
  EXPECT_EQ(formatter.getOutputFormat(), FormatterListener::OUTPUT_METHOD_DOM);
  Attributes none({});
  Attributes some({{u"a", u"1"}, {u"b", u"x<y"}});
  formatter.startDocument();
  formatter.comment(u"top");
  formatter.characters(u"\n  ", 3); // white space outside the document element is dropped
  formatter.startElement(u"r", some);
  formatter.characters(u"ab", 2);
  formatter.characters(u"cdXX", 2); // joins the previous text; only two units are taken
  formatter.startElement(u"e", none);
  formatter.endElement(u"e");
  formatter.ignorableWhitespace(u"  ", 2);
  formatter.cdata(u"<c>", 3);
  // Raw text becomes a CDATA section of its own and is not joined to the section before it; the
  // dump shows the two as separate lines.
  formatter.charactersRaw(u"&raw;", 5);
  formatter.processingInstruction(u"Kestro", u"raw");
  formatter.processingInstruction(u"t", u"d");
  formatter.entityReference(u"ent");
  formatter.characters(u"tail", 4);
  formatter.endElement(u"r");
  // Sent after the document element has closed, where an instruction is still allowed. Its empty
  // data leaves no quoted part in the dump line.
  formatter.processingInstruction(u"after", u"");
  formatter.endDocument();
  EXPECT_EQ(dumpDOM(m_document), "doc #document\n"
                                 "comment #comment \"top\"\n"
                                 "elem r\n"
                                 "  attr a \"1\"\n"
                                 "  attr b \"x<y\"\n"
                                 "  text #text \"abcd\"\n"
                                 "  elem e\n"
                                 "  text #text \"  \" ws\n"
                                 "  cdata #cdata-section \"<c>\"\n"
                                 "  cdata #cdata-section \"&raw;\"\n"
                                 "  pi Kestro \"raw\"\n"
                                 "  pi t \"d\"\n"
                                 "  eref ent\n"
                                 "  text #text \"tail\"\n"
                                 "pi after\n");
}

// Shows which names get a namespace. With p and the empty prefix bound and q unbound, p:r gets
// urn:p, e gets urn:default and q:x is made without one.
TEST_F(DOMFormatterTest, PrefixResolverGivesNamespaces) {
  FormatterToTovraDOM formatter(m_document, nullptr);
  MapResolver resolver({{u"p", u"urn:p"}, {u"", u"urn:default"}});
  formatter.setPrefixResolver(&resolver);
  // The resolver has no entry for the prefix xmlns, so the namespace that both declarations carry
  // in the dump does not come from it. The other names are looked up by their prefix.
  Attributes attributes({{u"xmlns", u"urn:default"},
                         {u"xmlns:p", u"urn:p"},
                         {u"plain", u"1"},
                         {u"p:a", u"2"},
                         {u"q:b", u"3"}});
  Attributes none({});
  formatter.startDocument();
  formatter.startElement(u"p:r", attributes);
  formatter.startElement(u"e", none);
  formatter.endElement(u"e");
  formatter.startElement(u"q:x", none);
  formatter.endElement(u"q:x");
  formatter.endElement(u"p:r");
  formatter.endDocument();
  EXPECT_EQ(dumpDOM(m_document),
            "doc #document\n"
            "elem p:r {urn:p} p=p l=r\n"
            "  attr xmlns {http://www.w3.org/2000/xmlns/} \"urn:default\"\n"
            "  attr xmlns:p {http://www.w3.org/2000/xmlns/} p=xmlns l=p \"urn:p\"\n"
            "  attr plain \"1\"\n"
            "  attr p:a {urn:p} p=p l=a \"2\"\n"
            "  attr q:b \"3\"\n"
            "  elem e {urn:default}\n"
            "  elem q:x\n")
      << "unprefixed elements take the default namespace, unprefixed attributes none; an "
         "unresolved prefix makes a plain node";
}

TEST_F(DOMFormatterTest, TextOutsideTheDocumentElementIsRefused) {
  Attributes none({});
  {
    FormatterToTovraDOM formatter(m_document, nullptr);
    formatter.startDocument();
    // This call stands outside the try block, so it has to return normally. The text is held until
    // the next event ends the run, and only then, in startElement, is it refused.
    formatter.characters(u"x", 1);
    try {
      formatter.startElement(u"r", none);
      FAIL() << "text at the document level was accepted";
    } catch (const TovraDOMException &e) {
      EXPECT_EQ(e.getExceptionCode(), KestroDOMException::HIERARCHY_REQUEST_ERR);
    }
  }
  {
    tovra::DOMDocument *second = tovra::DOMImplementation::getImplementation()->createDocument();
    FormatterToTovraDOM formatter(second, nullptr);
    formatter.startElement(u"r", none);
    formatter.endElement(u"r");
    try {
      formatter.startElement(u"s", none);
      // ADD_FAILURE lets the test go on, where FAIL would return at once and skip the release of
      // the second document below.
      ADD_FAILURE() << "a second document element was accepted";
    } catch (const TovraDOMException &e) {
      EXPECT_EQ(e.getExceptionCode(), KestroDOMException::HIERARCHY_REQUEST_ERR);
    }
    second->release();
  }
}

// One formatter serves all three calls, so besides reporting the bad name it has to stay usable
// after it has thrown.
TEST_F(DOMFormatterTest, DOMFailuresAreThrownAsTovraDOMExceptions) {
  FormatterToTovraDOM formatter(m_document, nullptr);
  Attributes none({});
  Attributes badAttribute({{u"a b", u"1"}});
  // Turns the outcome of a call into a number, 0 when nothing is thrown, so that a missing
  // exception shows up as a wrong code. Exceptions of other types are not caught and fail the
  // test.
  auto codeOf = [](auto &&call) {
    try {
      call();
    } catch (const TovraDOMException &e) {
      return e.getExceptionCode();
    }
    return 0;
  };
  EXPECT_EQ(codeOf([&] { formatter.startElement(u"1bad", none); }),
            KestroDOMException::INVALID_CHARACTER_ERR);
  EXPECT_EQ(codeOf([&] { formatter.startElement(u"r", badAttribute); }),
            KestroDOMException::INVALID_CHARACTER_ERR);
  EXPECT_EQ(codeOf([&] { formatter.processingInstruction(u"", u"x"); }),
            KestroDOMException::INVALID_CHARACTER_ERR);
}

// Starts the formatter below an existing node. As m_document already has its document element, the
// new elements can only be accepted under the node given to the constructor.
TEST_F(DOMFormatterTest, IntoAFragmentAndUnderAGivenElement) {
  tovra::DOMElement *root = m_document->createElement(u"root");
  m_document->appendChild(root);
  Attributes none({});
  {
    FormatterToTovraDOM formatter(m_document, root);
    formatter.characters(u"in root", 7);
    formatter.startElement(u"child", none);
    formatter.endElement(u"child");
    formatter.endDocument();
  }
  tovra::DOMDocumentFragment *fragment = m_document->createDocumentFragment();
  {
    FormatterToTovraDOM formatter(m_document, fragment, nullptr);
    formatter.characters(u"loose ", 6);
    formatter.startElement(u"f", none);
    formatter.endElement(u"f");
    // After this text only endDocument follows, so the last text node in the dump shows that held
    // text is written without another element event to push it out.
    formatter.characters(u" text", 5);
    formatter.endDocument();
  }
  // Appending a fragment moves its children and not the fragment itself, so its three nodes follow
  // child directly under root.
  root->appendChild(fragment);
  EXPECT_EQ(dumpDOM(m_document), "doc #document\n"
                                 "elem root\n"
                                 "  text #text \"in root\"\n"
                                 "  elem child\n"
                                 "  text #text \"loose \"\n"
                                 "  elem f\n"
                                 "  text #text \" text\"\n");
}

/// Records result events as text.
class RecordingListener : public FormatterListener {
public:
  RecordingListener() : FormatterListener(OUTPUT_METHOD_NONE) {}
  void characters(const KestroDOMChar *const chars, const size_type length) override {
    events += "chars(" + narrow(std::u16string(chars, length)) + ")";
  }
  void endDocument() override { events += "endDoc"; }
  void endElement(const KestroDOMChar *const name) override {
    events += "end(" + narrowUnits(name) + ")";
  }
  void ignorableWhitespace(const KestroDOMChar *const, const size_type) override {
    events += "iws";
  }
  void processingInstruction(const KestroDOMChar *const target,
                             const KestroDOMChar *const data) override {
    events += "pi(" + narrowUnits(target) + "," + narrowUnits(data) + ")";
  }
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override { events += "startDoc;"; }
  void startElement(const KestroDOMChar *const name, AttributeListType &attrs) override {
    events += "start(" + narrowUnits(name);
    for (tovra::XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      events += " " + narrowUnits(attrs.getName(i)) + ":" + narrowUnits(attrs.getType(i)) + "=" +
                narrowUnits(attrs.getValue(i));
    }
    // Asks the list that the walker passes for values by name, through the wide and the narrow
    // overload, and for a name that is absent, which must give null. Elements without attributes
    // skip this, so s is recorded as start(s) alone.
    if (attrs.getLength() > 0) {
      events += " [a by name=" + narrowUnits(attrs.getValue(u"a")) +
                ", by bytes=" + narrowUnits(attrs.getValue("a")) +
                ", missing=" + narrowUnits(attrs.getValue(u"zz")) + "]";
    }
    events += ")";
  }
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    events += "raw(" + narrow(std::u16string(chars, length)) + ")";
  }
  void comment(const KestroDOMChar *const data) override {
    events += "comment(" + narrowUnits(data) + ")";
  }
  void cdata(const KestroDOMChar *const chars, const size_type length) override {
    events += "cdata(" + narrow(std::u16string(chars, length)) + ")";
  }
  void entityReference(const KestroDOMChar *const name) override {
    events += "ref(" + narrowUnits(name) + ")";
  }
  std::string events;
};

// The document stays with the parser: callers do not release it and keep the parser alive as long
// as they use the tree.
tovra::DOMDocument *parseDOM(tovra::TovraDOMParser &parser, const std::string &text) {
  tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(text.data()),
                                  text.size(), "walk.xml");
  parser.parse(source);
  return parser.getDocument();
}

TEST_F(DOMFormatterTest, WalkerSendsEveryKindOnce) {
  tovra::TovraDOMParser parser;
  parser.setDoNamespaces(true);
  tovra::DOMDocument *document =
      parseDOM(parser, "<!DOCTYPE r [<!ENTITY e 'expanded'>]>"
                       "<?Kestro raw?><r a='1' b='2'>x<![CDATA[<y>]]><!--c--><?t d?><s/></r>");
  ASSERT_NE(document, nullptr);
  // A host may keep entity references; their children are the expansion.
  tovra::DOMNode *reference = document->createEntityReference(u"e");
  reference->appendChild(document->createTextNode(u"expanded"));
  tovra::DOMNode *r = document->getDocumentElement();
  // Puts the reference in front of the second child, between the text x and the CDATA section,
  // which is why ref(e) follows chars(x) in the record.
  r->insertBefore(reference, r->getFirstChild()->getNextSibling());
  RecordingListener listener;
  TovraDOMFormatterWalker walker(listener);
  walker.traverseSubtree(document);
  EXPECT_EQ(listener.events,
            "startDoc;pi(Kestro,raw)"
            "start(r a:CDATA=1 b:CDATA=2 [a by name=1, by bytes=1, missing=<null>])"
            "chars(x)ref(e)cdata(<y>)comment(c)pi(t,d)start(s)end(s)end(r)endDoc")
      << "the marker-like instruction is ordinary; the reference is sent without its "
         "expansion; the document type sends nothing";
}

TEST_F(DOMFormatterTest, WalkerRoundTripThroughTheFormatter) {
  const char *input = "<p:r xmlns:p='urn:p' a='1'><!--c--><e>text<![CDATA[cd]]></e><?pi d?>"
                      "<f p:g='2'/></p:r>";
  tovra::TovraDOMParser parser;
  // Both sides need namespaces for the dumps to agree: the parser puts them on the source nodes,
  // and the resolver supplies them to the formatter, since events carry only the prefixed names.
  parser.setDoNamespaces(true);
  const tovra::DOMDocument *source = parseDOM(parser, input);
  MapResolver resolver(std::map<std::u16string, std::u16string>{{u"p", u"urn:p"}});
  FormatterToTovraDOM formatter(m_document, nullptr);
  formatter.setPrefixResolver(&resolver);
  TovraDOMFormatterWalker walker(formatter);
  walker.traverseSubtree(source);
  EXPECT_EQ(dumpDOM(m_document), dumpDOM(source));
}

/// Notes the nodes it meets and stops at a chosen one.
class StoppingWalker : public TovraDOMWalker {
public:
  // Keeps the pointer and not a copy, so the name must outlive the walker. With null no node stops
  // the walk.
  explicit StoppingWalker(const tovra::XMLCh *stopAt) : m_stopAt(stopAt) {}
  std::string visited;

protected:
  // The name is noted before the comparison, so the node that stops the walk is still part of
  // visited. Names are compared by content, not by address.
  bool startNode(const tovra::DOMNode *node) override {
    visited += "<" + narrowUnits(node->getNodeName());
    return m_stopAt != nullptr && std::u16string(node->getNodeName()) == m_stopAt;
  }
  bool endNode(const tovra::DOMNode *node) override {
    visited += ">" + narrowUnits(node->getNodeName());
    return false;
  }

private:
  const tovra::XMLCh *m_stopAt;
};

TEST_F(DOMFormatterTest, WalkerTraversalBoundsAndStops) {
  tovra::TovraDOMParser parser;
  const tovra::DOMDocument *document = parseDOM(parser, "<r><a><b/></a><c/></r>");
  const tovra::DOMNode *r = document->getDocumentElement();
  const tovra::DOMNode *a = r->getFirstChild();
  {
    StoppingWalker walker(nullptr);
    // Without a bound the walk climbs out of the start node, so r and the document are ended
    // although neither was started.
    EXPECT_EQ(walker.traverse(a), nullptr) << "runs to the end of the tree";
    EXPECT_EQ(walker.visited, "<a<b>b>a<c>c>r>#document");
  }
  {
    StoppingWalker walker(nullptr);
    // The bound itself is returned and gets no end call, unlike in the walk before.
    EXPECT_EQ(walker.traverse(a, r), r);
    EXPECT_EQ(walker.visited, "<a<b>b>a<c>c") << "climbing back to the bound ends the walk";
  }
  {
    StoppingWalker walker(u"a");
    EXPECT_EQ(walker.traverse(a), a->getFirstChild())
        << "a stop at the first node returns its first child";
    EXPECT_EQ(walker.visited, "<a");
  }
  {
    StoppingWalker walker(nullptr);
    walker.traverseSubtree(a);
    EXPECT_EQ(walker.visited, "<a<b>b>a");
    // A null node is accepted and does nothing. The string adds up over both calls, so finding it
    // unchanged proves that.
    walker.traverseSubtree(nullptr);
    EXPECT_EQ(walker.visited, "<a<b>b>a");
  }
}

} // namespace
