// The source tree built on a second thread from recorded parser events: the same tree and
// the same error reports as when it is built as the events arrive, and a clean stop when
// either side fails.
#include "kestro/dom/KestroSourceTreeContentHandler.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeElement.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "tests/dom/KestroSourceTreeTestSupport.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tovra/sax/ErrorHandler.hpp"
#include "tovra/sax/Locator.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tests/support/EmptyAttributes.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::memorySource;
using testing::narrow;
using testing::TreeDumper;

// A start-tag count that no document reaches. Passed as the threshold it keeps the build on the
// calling thread, which gives the result that the piped builds are compared with.
constexpr std::size_t s_never = std::numeric_limits<std::size_t>::max();

class PipelineTest : public ::testing::Test {
protected:
  // One init object serves the whole suite. It is created before the first test and deleted after
  // the last, so it outlives each fixture and the liaison inside it.
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  // The outcome of one parse. The document stays with m_liaison, which frees it at the end of the
  // test, so the pointer remains good after the handler that filled it is gone.
  struct Built {
    std::string dump;
    bool secondThread = false;
    KestroSourceTreeDocument *document = nullptr;
  };

  /// Parses with the handover after `threshold` start tags.
  Built parse(const std::string &xml, std::size_t threshold) {
    Built built;
    built.document = m_liaison.createKestroSourceTreeDocument();
    KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), built.document, true);
    handler.setPipelineThreshold(threshold);
    auto source = memorySource(xml);
    m_liaison.parseXMLStream(source, handler, KestroDOMString(u"mem"), &handler, &handler);
    // The handler is local to this function, so its answer is copied out here. The dump is taken
    // once the parse has returned, when the tree is complete on either path.
    built.secondThread = handler.builtOnSecondThread();
    built.dump = TreeDumper().dump(*built.document);
    return built;
  }

  KestroSourceTreeParserLiaison m_liaison;
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *PipelineTest::s_init = nullptr;

/// Rows of a small table, enough of them to fill many blocks of events.
std::string rows(int count, const std::string &extra = "") {
  std::string out;
  // Each row has two start tags, row and name, plus those in extra. Row 0 has the ID r0 and the
  // text N&0, whose ampersand is written as an entity so that the text does not come from one
  // plain run of characters.
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    out += "  <row id='r" + n + "' n='" + n + "'>\n    <name>N&amp;" + n + "</name>" + extra +
           "\n  </row>\n";
  }
  return out;
}

struct TreeCase {
  const char *name;
  std::string xml;
  /// More than 700 start tags.
  bool large;
};

// The inputs for comparing the two paths. The large flag has to agree with the start tags in the
// text: 3000 rows give 6001 with the root, while the long-text case has 100 rows, t and e, which
// is 202 and so not large. A new case must stay clearly on one side of 700.
std::vector<TreeCase> treeCases() {
  const std::string dtd = "<!DOCTYPE t [\n"
                          "<!ATTLIST row id ID #IMPLIED kind CDATA 'plain'>\n"
                          "<!ENTITY e 'entity <b>text</b>'>\n"
                          "<!NOTATION gif SYSTEM 'image/gif'>\n"
                          "<!ENTITY pic SYSTEM 'pic.gif' NDATA gif>\n"
                          "<!-- a comment in the DTD -->\n"
                          "<?pi-in-dtd x?>\n"
                          "]>\n";
  return {
      {"elements, attributes, text", "<t>\n" + rows(3000) + "</t>", true},
      {"a DTD: defaults, IDs, entities, unparsed entities, DTD comments and PIs",
       "<?xml version='1.0'?>\n" + dtd + "<!-- before -->\n<?before data?>\n<t>" +
           rows(2000, "&e;<![CDATA[<raw> & ]]>tail<?inner d?><!--c-->") +
           "</t>\n<!-- after --><?after?>",
       true},
      {"namespaces, declarations and prefixed attributes",
       "<a:t xmlns:a='urn:a' xmlns='urn:d' xml:lang='en'>" +
           rows(2000, "<a:x a:y='1' xmlns:b='urn:b' b:z='2'/><q xmlns=''/>") + "</a:t>",
       true},
      {"text longer than a block, and one long attribute value",
       "<t v='" + std::string(70000, 'v') + "'>" + std::string(100000, 'x') + "<e>" +
           std::string(40000, ' ') + "</e>" + rows(100) + std::string(200000, 'y') + "</t>",
       false},
      {"non-ASCII names and text",
       "<t>" +
           rows(1500, "<\xC3\xA9l\xC3\xA9ment "
                      "a\xE2\x82\xAC='\xF0\x9F\x98\x80'>\xC3\xBC</\xC3\xA9l\xC3\xA9ment>") +
           "</t>",
       true},
      {"a small document", "<t><a/>text<!--c--></t>", false},
  };
}

TEST_F(PipelineTest, BothPathsBuildTheSameTree) {
  for (const TreeCase &c : treeCases()) {
    const Built direct = parse(c.xml, s_never);
    EXPECT_FALSE(direct.secondThread) << c.name;
    // The two markers are looked for in the direct dump alone. The piped dumps have to equal it,
    // so they are covered by the same check.
    EXPECT_EQ(direct.dump.find("ORDER!"), std::string::npos) << c.name;
    EXPECT_EQ(direct.dump.find("LINK!"), std::string::npos) << c.name;
    // From the first start tag, and after a part has been built on the calling thread.
    for (const std::size_t threshold : {std::size_t(0), std::size_t(700)}) {
      const Built piped = parse(c.xml, threshold);
      // Threshold 0 hands over even the small document, which has two start tags. Threshold 700
      // hands over just the cases marked large.
      EXPECT_EQ(piped.secondThread, threshold == 0 || c.large) << c.name << " after " << threshold;
      // The dumps are compared inside EXPECT_TRUE, so a mismatch prints the case name and
      // threshold and not two very long trees.
      EXPECT_TRUE(piped.dump == direct.dump) << c.name << " after " << threshold;
      const KestroDOMString pic(u"pic");
      EXPECT_EQ(narrow(piped.document->getUnparsedEntityURI(pic)),
                narrow(direct.document->getUnparsedEntityURI(pic)))
          << c.name;
      // In the DTD case, where id is declared as an ID, the 2000 rows run from r0 to r1999; r2999
      // and nope are then misses. The third case argument for both paths is the same string, so
      // hits and misses must agree.
      for (const char16_t *id : {u"r0", u"r1999", u"r2999", u"nope"}) {
        const KestroElement *a = piped.document->getElementById(KestroDOMString(id));
        const KestroElement *b = direct.document->getElementById(KestroDOMString(id));
        ASSERT_EQ(a == nullptr, b == nullptr) << c.name;
        if (a != nullptr) {
          // The two elements belong to different documents, so their pointers always differ. Equal
          // indexes show that the ID leads to the same place in document order.
          EXPECT_EQ(a->getIndex(), b->getIndex()) << c.name;
        }
      }
    }
  }
  // The ID and unparsed-entity checks above compare something real.
  const Built withDtd = parse(treeCases()[1].xml, 0);
  EXPECT_NE(withDtd.document->getElementById(KestroDOMString(u"r1999")), nullptr);
  EXPECT_NE(narrow(withDtd.document->getUnparsedEntityURI(KestroDOMString(u"pic"))).find("pic.gif"),
            std::string::npos);
}

// With N as the default threshold, N rows hold 2N + 1 start tags, so the handover falls about half
// way through. This parse call takes no handler from the test, so there is nothing to ask about
// threads and the trees are compared instead.
TEST_F(PipelineTest, TheParserLiaisonHandsLargeDocumentsOverOnItsOwn) {
  // Past the default number of start tags, the liaison's own parse goes to the builder
  // thread part way through the document.
  const std::string xml =
      "<t>" + rows(KestroSourceTreeContentHandler::s_defaultPipelineThreshold) + "</t>";
  auto source = memorySource(xml);
  const std::string ownDump =
      TreeDumper().dump(*m_liaison.parseXMLStream(source, KestroDOMString(u"m")));
  EXPECT_EQ(ownDump, parse(xml, s_never).dump);
}

// Turns each report into one line of text with its kind, message, line, column and system ID, so
// that two parses can be compared as lists. It returns from each call and does not throw, which
// leaves it to the parser whether to go on.
class RecordingErrorHandler : public tovra::ErrorHandler {
public:
  void warning(const tovra::SAXParseException &e) override { add("warning", e); }
  void error(const tovra::SAXParseException &e) override { add("error", e); }
  void fatalError(const tovra::SAXParseException &e) override { add("fatal", e); }
  void resetErrors() override {}
  std::vector<std::string> reports;

private:
  void add(const char *kind, const tovra::SAXParseException &e) {
    // The system ID may be null, and a string must not be built from a null pointer, so that case
    // gives empty text.
    reports.push_back(std::string(kind) + " " + narrow(std::u16string(e.getMessage())) + " @" +
                      std::to_string(e.getLineNumber()) + ":" +
                      std::to_string(e.getColumnNumber()) + " " +
                      (e.getSystemId() ? narrow(std::u16string(e.getSystemId())) : ""));
  }
};

// What one parse left for comparison. When the parse throws, thrown holds the message and
// position; when it ends normally, it holds the word nothing and the dump, so the validity case
// compares whole trees through the same field.
struct FailedParse {
  std::vector<std::string> reports;
  std::string thrown;
  bool secondThread = false;
};

TEST_F(PipelineTest, ErrorsAreReportedAlikeAndStopTheBuild) {
  const std::string cases[] = {
      "<t>" + rows(3000) + "</wrong>",
      "<t>" + rows(3000) + "<p:x/></t>",
      "<t>" + rows(3000) + "&undeclared;</t>",
      "<t>" + rows(3000) + "</t><second/>",
      // Validity errors are not fatal: the parse ends with a tree.
      "<!DOCTYPE t [<!ELEMENT t (row*)>]><t>" + rows(3000) + "<x/></t>",
  };
  for (const std::string &xml : cases) {
    FailedParse results[2];
    // Round 0 builds on the calling thread and round 1 on the second thread. Each round has its
    // own error handler, document and source, so nothing carries over except the liaison.
    for (int piped = 0; piped < 2; ++piped) {
      RecordingErrorHandler errors;
      m_liaison.setErrorHandler(&errors);
      // A search with rfind at position 0 tests for a prefix. Validation is thus switched on just
      // for the last case, the one that starts with a DOCTYPE.
      m_liaison.setUseValidation(xml.rfind("<!DOCTYPE", 0) == 0);
      KestroSourceTreeDocument *document = m_liaison.createKestroSourceTreeDocument();
      {
        KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), document, true);
        handler.setPipelineThreshold(piped ? 0 : s_never);
        auto source = memorySource(xml);
        try {
          m_liaison.parseXMLStream(source, handler, KestroDOMString(u"mem"), &handler, &handler);
          results[piped].thrown = "nothing " + TreeDumper().dump(*document);
        } catch (const tovra::SAXParseException &e) {
          results[piped].thrown = narrow(std::u16string(e.getMessage())) + " @" +
                                  std::to_string(e.getLineNumber()) + ":" +
                                  std::to_string(e.getColumnNumber());
        }
        results[piped].secondThread = handler.builtOnSecondThread();
      }
      // The handler's scope has closed by now, so no builder thread can still be adding nodes to
      // the document that is destroyed here.
      m_liaison.destroyDocument(document);
      // The recording handler dies at the end of this round while the liaison lives on, so the
      // liaison must let go of its address first.
      m_liaison.setErrorHandler(nullptr);
      m_liaison.setUseValidation(false);
      results[piped].reports = errors.reports;
    }
    EXPECT_FALSE(results[0].secondThread);
    EXPECT_TRUE(results[1].secondThread);
    // The direct run has to report something; otherwise the comparison of the two lists would pass
    // on two empty ones.
    EXPECT_FALSE(results[0].reports.empty()) << xml.substr(0, 40);
    EXPECT_EQ(results[1].reports, results[0].reports) << xml.substr(0, 40);
    EXPECT_TRUE(results[1].thrown == results[0].thrown) << xml.substr(0, 40);
  }
}

// Supplies a locator for events fed by hand. Without one the handler builds on the calling thread
// whatever the threshold, as a later test checks, so the piped round below could not take place.
class FixedLocator : public tovra::Locator {
public:
  const tovra::XMLCh *getPublicId() const override { return nullptr; }
  const tovra::XMLCh *getSystemId() const override { return u"by-hand"; }
  tovra::XMLFileLoc getLineNumber() const override { return 1; }
  tovra::XMLFileLoc getColumnNumber() const override { return 1; }
};

using NoAttributes = kestro::testing::EmptyAttributes;

TEST_F(PipelineTest, AFailureOfTheBuilderReachesTheParserSide) {
  // A second document element is refused by the builder. Built as the events arrive, the
  // refusal is immediate; on the builder thread it comes back at a later event or at
  // endDocument, and the handler is left with no thread running.
  for (const bool piped : {false, true}) {
    KestroSourceTreeDocument *document = m_liaison.createKestroSourceTreeDocument();
    // calls stays 0 if the exception comes before the loop, which is how the direct round shows
    // that the element b itself was refused. A code of -1 means that nothing was thrown.
    int calls = 0;
    int code = -1;
    {
      KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), document, true);
      handler.setPipelineThreshold(piped ? 0 : s_never);
      const FixedLocator locator;
      const NoAttributes none;
      handler.setDocumentLocator(&locator);
      try {
        handler.startDocument();
        handler.startElement(u"", u"a", u"a", none);
        handler.endElement(u"", u"a", u"a");
        handler.startElement(u"", u"b", u"b", none);
        // The refusal travels back from the builder thread, so the parser side keeps sending
        // events until it arrives. The bound ends the loop if it does not come by then, and
        // endDocument is the last call that can deliver it.
        for (calls = 1; calls <= 200000; ++calls) {
          handler.startElement(u"", u"c", u"c", none);
          handler.characters(u"text", 4);
          handler.endElement(u"", u"c", u"c");
        }
        handler.endElement(u"", u"b", u"b");
        handler.endDocument();
      } catch (const KestroDOMException &e) {
        code = e.getExceptionCode();
      }
      EXPECT_EQ(handler.builtOnSecondThread(), piped);
    }
    EXPECT_EQ(code, KestroDOMException::HIERARCHY_REQUEST_ERR) << piped;
    if (!piped) {
      EXPECT_EQ(calls, 0);
    }
    m_liaison.destroyDocument(document);
  }
}

TEST_F(PipelineTest, AParseThatFailsMidwayLeavesNoThreadAndNoNodes) {
  // The handler goes out of scope while the builder thread may still hold events; the
  // document is destroyed right after, so the thread must be gone by then.
  const std::string xml = "<t>" + rows(20000) + "</wrong>";
  // The moment of failure depends on how the two threads are scheduled, so the sequence is
  // repeated to meet more than one timing.
  for (int round = 0; round < 3; ++round) {
    KestroSourceTreeDocument *document = m_liaison.createKestroSourceTreeDocument();
    {
      KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), document, true);
      handler.setPipelineThreshold(0);
      auto source = memorySource(xml);
      EXPECT_THROW(
          m_liaison.parseXMLStream(source, handler, KestroDOMString(u"mem"), &handler, &handler),
          tovra::SAXParseException);
      EXPECT_TRUE(handler.builtOnSecondThread());
    }
    m_liaison.destroyDocument(document);
  }
  // The same handler parses again after a failure.
  KestroSourceTreeDocument *document = m_liaison.createKestroSourceTreeDocument();
  KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), document, true);
  handler.setPipelineThreshold(0);
  auto bad = memorySource(xml);
  EXPECT_THROW(m_liaison.parseXMLStream(bad, handler, KestroDOMString(u"m"), &handler, &handler),
               tovra::SAXParseException);
  // Unlike in the rounds above, the handler is still alive here. Destroying its document needs the
  // builder to have stopped when the parse threw, and the handler must get a new document through
  // setDocument before it is used again.
  m_liaison.destroyDocument(document);
  KestroSourceTreeDocument *second = m_liaison.createKestroSourceTreeDocument();
  handler.setDocument(second);
  const std::string good = "<t>" + rows(50) + "</t>";
  auto source = memorySource(good);
  m_liaison.parseXMLStream(source, handler, KestroDOMString(u"m"), &handler, &handler);
  // The threshold is still 0 from before the failed parse, so this document, with 101 start tags,
  // goes to a newly started builder.
  EXPECT_TRUE(handler.builtOnSecondThread());
  EXPECT_EQ(TreeDumper().dump(*second), parse(good, s_never).dump);
}

TEST_F(PipelineTest, StaysOnTheCallingThreadWhereItMustOrMay) {
  const std::string xml = "<t>" + rows(100) + "</t>";
  // A host's own memory manager is not known to allow two threads at once.
  {
    // The manager is declared outside the inner scope so that it outlives the liaison, handler and
    // document that allocate from it. Its live count can then be read once they are gone.
    test::CountingMemoryManager manager;
    {
      KestroSourceTreeParserLiaison liaison(manager);
      KestroSourceTreeDocument *document = liaison.createKestroSourceTreeDocument();
      KestroSourceTreeContentHandler handler(manager, document, true);
      handler.setPipelineThreshold(0);
      auto source = memorySource(xml);
      liaison.parseXMLStream(source, handler, KestroDOMString(u"m", manager), &handler, &handler);
      EXPECT_FALSE(handler.builtOnSecondThread());
      EXPECT_EQ(TreeDumper().dump(*document), parse(xml, s_never).dump);
    }
    EXPECT_EQ(manager.live(), 0u);
  }
  // Events fed by hand (no locator) are built as they come, so the tree grows with them.
  KestroSourceTreeDocument *document = m_liaison.createKestroSourceTreeDocument();
  KestroSourceTreeContentHandler handler(KestroMemMgrs::getDefault(), document, true);
  handler.setPipelineThreshold(0);
  const NoAttributes none;
  handler.startDocument();
  handler.startElement(u"", u"a", u"a", none);
  // The root has to be in the tree directly after its start event. With a builder thread it might
  // not be there yet, which is why callers feeding events by hand need the direct path.
  ASSERT_NE(document->getDocumentElement(), nullptr);
  handler.endElement(u"", u"a", u"a");
  handler.endDocument();
  EXPECT_FALSE(handler.builtOnSecondThread());
  // A handler that a parser has used builds later events fed by hand as they come.
  {
    KestroSourceTreeDocument *parsed = m_liaison.createKestroSourceTreeDocument();
    KestroSourceTreeContentHandler reused(KestroMemMgrs::getDefault(), parsed, true);
    reused.setPipelineThreshold(0);
    auto source = memorySource(xml);
    m_liaison.parseXMLStream(source, reused, KestroDOMString(u"m"), &reused, &reused);
    EXPECT_TRUE(reused.builtOnSecondThread());
    KestroSourceTreeDocument *byHand = m_liaison.createKestroSourceTreeDocument();
    reused.setDocument(byHand);
    reused.startDocument();
    // The threshold is still 0 and the parse before this went to the second thread. Neither may
    // affect this run, and builtOnSecondThread must answer for the latest document and not for the
    // earlier one.
    reused.startElement(u"", u"b", u"b", none);
    ASSERT_NE(byHand->getDocumentElement(), nullptr);
    reused.endElement(u"", u"b", u"b");
    reused.endDocument();
    EXPECT_FALSE(reused.builtOnSecondThread());
  }
  // A small document parsed with the default setting stays on the calling thread.
  Built small = parse(xml, KestroSourceTreeContentHandler::s_defaultPipelineThreshold);
  EXPECT_FALSE(small.secondThread);
}

} // namespace
} // namespace kestro
