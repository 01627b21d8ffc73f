// TovraParserLiaison: settings, parsing into wrapped DOMs, IDs and unparsed entities,
// white space, error reporting, SAX1 parsing, ownership and failed parses.
#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"
#include "kestro/parser/TovraDOMSupport.hpp"
#include "kestro/parser/TovraDocumentWrapper.hpp"
#include "kestro/xpath/ExecutionContext.hpp"
#include "tests/parser/WrappedDOMTestSupport.hpp"
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMDocumentType.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/dom/DOMEntity.hpp"
#include "tovra/dom/DOMImplementation.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax/DocumentHandler.hpp"
#include "tovra/sax/SAXParseException.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace kestro;
using namespace kestro::testing;

namespace {

// Ends in a slash so that fixture names can be appended directly, as in kData + "ids.xml".
// KESTRO_TEST_DATA must expand to a string literal or something else std::string accepts.
const std::string kData = std::string(KESTRO_TEST_DATA) + "/parser/";

// Turns each char into one UTF-16 unit without decoding. That is right for ASCII; a multi-byte
// UTF-8 character would come out as several unrelated units, so keep non-ASCII text out of the
// arguments.
std::u16string wide(const std::string &text) { return std::u16string(text.begin(), text.end()); }

// Shares one DOMSupportInit among the tests of the suite, while each test makes its own liaisons
// and so starts from default settings.
class ParserLiaisonTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, and the object stays until TearDownTestSuite, so
  // the liaisons and DOMs that tests create and drop live wholly within its lifetime.
  static void SetUpTestSuite() { s_init = new DOMSupportInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }

  // Gives back a document that belongs to the liaison: callers don't delete it, and the pointer is
  // good until the liaison destroys the document, is reset or goes away. The input source is a
  // local and ends with this call.
  static KestroDocument *parseFile(TovraParserLiaison &liaison, const std::string &name) {
    const std::u16string path = wide(kData + name);
    tovra::LocalFileInputSource source(path.c_str());
    return liaison.parseXMLStream(source, KestroDOMString());
  }

  static DOMSupportInit *s_init;
};

DOMSupportInit *ParserLiaisonTest::s_init = nullptr;

/// Counts the blocks it has handed out and not yet taken back; it never fails.
using CountingManager = kestro::testing::FailingManager;

/// An error handler that notes problems and lets the parse go on.
class QuietErrorHandler : public tovra::ErrorHandler {
public:
  // The callbacks count and return without throwing, so an exception seen by a test that uses this
  // handler can't have come from the handler.
  void warning(const tovra::SAXParseException &) override { ++warnings; }
  void error(const tovra::SAXParseException &) override { ++errors; }
  void fatalError(const tovra::SAXParseException &) override { ++fatalErrors; }
  void resetErrors() override { ++resets; }
  int warnings = 0;
  int errors = 0;
  int fatalErrors = 0;
  int resets = 0;
};

TEST_F(ParserLiaisonTest, DefaultSettings) {
  TovraParserLiaison liaison;
  EXPECT_EQ(liaison.getIndent(), -1);
  EXPECT_FALSE(liaison.getUseValidation());
  EXPECT_TRUE(liaison.getIncludeIgnorableWhitespace());
  EXPECT_TRUE(liaison.getDoNamespaces());
  EXPECT_TRUE(liaison.getExitOnFirstFatalError());
  EXPECT_EQ(liaison.getEntityResolver(), nullptr);
  EXPECT_EQ(liaison.getXMLEntityResolver(), nullptr);
  EXPECT_EQ(liaison.getErrorHandler(), &liaison) << "the liaison is its own error handler";
  EXPECT_TRUE(liaison.getExternalSchemaLocation().empty());
  EXPECT_TRUE(liaison.getExternalNoNamespaceSchemaLocation().empty());
  EXPECT_TRUE(liaison.getBuildWrapperNodes());
  EXPECT_TRUE(liaison.getBuildBridgeNodes());
  EXPECT_FALSE(liaison.getThreadSafe());
  EXPECT_FALSE(liaison.getBuildMaps());
  EXPECT_EQ(liaison.getExecutionContext(), nullptr);
  KestroDOMString description;
  EXPECT_EQ(narrow(liaison.getParserDescription(description)), "Tovra");
  // Compares addresses, not text: the call must return the very string it was given to fill.
  EXPECT_EQ(&liaison.getParserDescription(description), &description);

  QuietErrorHandler handler;
  liaison.setErrorHandler(&handler);
  EXPECT_EQ(liaison.getErrorHandler(), &handler);
  // Null doesn't leave the liaison without a handler; it goes back to being its own.
  liaison.setErrorHandler(nullptr);
  EXPECT_EQ(liaison.getErrorHandler(), &liaison);
  liaison.setExternalSchemaLocation(u"urn:x x.xsd");
  EXPECT_EQ(narrow(liaison.getExternalSchemaLocation()), "urn:x x.xsd");
  // A null location clears the setting and then reads as an empty string.
  liaison.setExternalSchemaLocation(nullptr);
  EXPECT_TRUE(liaison.getExternalSchemaLocation().empty());
}

TEST_F(ParserLiaisonTest, DefaultParseIsFullyWrappedAndIndexed) {
  TovraParserLiaison liaison;
  KestroDocument *document = parseText(liaison, "<r a='1' b='2'><c/></r>");
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(document->isIndexed());
  // Indexes follow document order, with an element's attributes between it and its children:
  // document 1, r 2, a 3, b 4, c 5.
  EXPECT_EQ(document->getIndex(), 1u);
  const KestroElement *r = document->getDocumentElement();
  EXPECT_EQ(r->getIndex(), 2u);
  EXPECT_EQ(r->getAttributes()->item(0)->getIndex(), 3u);
  EXPECT_EQ(r->getAttributes()->item(1)->getIndex(), 4u);
  EXPECT_EQ(r->getFirstChild()->getIndex(), 5u);
  TovraDocumentWrapper *wrapper = liaison.mapDocumentToWrapper(document);
  // Wrapper and document are one object seen through two types, so the lookup must give the same
  // address back.
  ASSERT_EQ(wrapper, document);
  EXPECT_EQ(liaison.mapToTovraDocument(document), wrapper->getTovraDocument());
  EXPECT_NE(document->getDocumentNumber(), 0u);
  // Parses a second document while the first is still held by the same liaison, so the two numbers
  // belong to documents that are alive together.
  EXPECT_NE(document->getDocumentNumber(), parseText(liaison, "<r/>")->getDocumentNumber());
}

// With wrapper building off, the document starts in mapping mode and wraps nodes as they are
// reached. Such nodes have no place in an index, so getIndex gives 0, yet navigation from r to c
// works as usual.
TEST_F(ParserLiaisonTest, BuildWrapperOffWrapsOnDemand) {
  TovraParserLiaison liaison;
  liaison.setBuildWrapperNodes(false);
  KestroDocument *document = parseText(liaison, "<r a='1'><c/></r>");
  EXPECT_FALSE(document->isIndexed());
  EXPECT_TRUE(liaison.mapDocumentToWrapper(document)->getMappingMode());
  EXPECT_EQ(document->getDocumentElement()->getIndex(), 0u);
  EXPECT_EQ(narrow(document->getDocumentElement()->getFirstChild()->getNodeName()), "c");
}

TEST_F(ParserLiaisonTest, IdsFromBothSubsetsAndDefaults) {
  // Runs the same checks in all four combinations of eager or on-demand wrapping and maps on or
  // off. Each combination has a fresh liaison, because the settings are made before its parse.
  for (bool build : {true, false}) {
    for (bool maps : {false, true}) {
      TovraParserLiaison liaison;
      liaison.setBuildWrapperNodes(build);
      liaison.setBuildMaps(maps);
      const KestroDocument *document = parseFile(liaison, "ids.xml");
      ASSERT_NE(document, nullptr);
      struct Case {
        // The ids cover the document element, two of its children and one id that must not be
        // found. For root the expected text joins its own white space with the children's text:
        // "\n  ", "one", "\n  ", "two", "\n".
        const char16_t *id;
        const char *expectedText; // null: no such element
      } cases[] = {{u"root", "\n  one\n  two\n"}, {u"i1", "one"}, {u"i2", "two"}, {u"i3", nullptr}};
      for (const Case &c : cases) {
        const KestroElement *element = document->getElementById(KestroDOMString(c.id));
        if (c.expectedText == nullptr) {
          EXPECT_EQ(element, nullptr);
          continue;
        }
        ASSERT_NE(element, nullptr)
            << narrow(std::u16string(c.id)) << " build " << build << " maps " << maps;
        std::string text;
        // Gathers text one level deep: direct text nodes as they are, and for a child element the
        // value of its first child. For i1 this is just its own text, "one".
        for (const KestroNode *n = element->getFirstChild(); n != nullptr;
             n = n->getNextSibling()) {
          if (n->getNodeType() == KestroNode::TEXT_NODE) {
            text += narrow(n->getNodeValue());
          } else if (n->getNodeType() == KestroNode::ELEMENT_NODE) {
            // Relies on each child element in the fixture having a first child; an empty element
            // added to ids.xml would need a null check here.
            text += narrow(n->getFirstChild()->getNodeValue());
          }
        }
        EXPECT_EQ(visible(text), visible(c.expectedText));
      }
      const KestroElement *i1 = document->getElementById(KestroDOMString(u"i1"));
      const KestroNode *kind = i1->getAttributes()->getNamedItem(KestroDOMString(u"kind"));
      ASSERT_NE(kind, nullptr) << "defaulted from the external subset";
      EXPECT_EQ(narrow(kind->getNodeValue()), "plain");
    }
  }
}

// Builds the DOM by hand so that the specified flag can be set directly, with no DTD or parser
// involved. The wrapper's getSpecified must report what the DOM says for each attribute.
TEST_F(ParserLiaisonTest, SpecifiedComesFromTheDOM) {
  tovra::DOMDocument *host = tovra::DOMImplementation::getImplementation()->createDocument();
  tovra::DOMElement *root = host->createElement(u"r");
  host->appendChild(root);
  root->setAttribute(u"given", u"1");
  root->setAttribute(u"defaulted", u"2");
  root->getAttributeNode(u"defaulted")->setSpecified(false);
  {
    TovraParserLiaison liaison;
    const KestroDocument *document = liaison.createDocument(host);
    const KestroNamedNodeMap *attributes = document->getDocumentElement()->getAttributes();
    // Item 0 is "given" and item 1 is "defaulted", the order in which they were set above.
    EXPECT_TRUE(static_cast<const KestroAttr *>(attributes->item(0))->getSpecified());
    EXPECT_FALSE(static_cast<const KestroAttr *>(attributes->item(1))->getSpecified());
  }
  // Comes after the inner scope has destroyed the liaison, because its wrapper refers to this DOM
  // until then.
  host->release();
}

TEST_F(ParserLiaisonTest, DefaultedIdFromTheInternalSubset) {
  TovraParserLiaison liaison;
  // The id "dflt" occurs only as a default in the ATTLIST, not in the markup. The e element stands
  // before f, so a lookup that just took the first child would fail the check against
  // getLastChild.
  const KestroDocument *document =
      parseText(liaison, "<!DOCTYPE r [<!ATTLIST f fid ID 'dflt'>]><r><e/><f/></r>");
  const KestroElement *found = document->getElementById(KestroDOMString(u"dflt"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(narrow(found->getNodeName()), "f");
  EXPECT_EQ(found, document->getDocumentElement()->getLastChild());
}

// Looks entities up by name through the DOM support object, which is tied to one liaison. Only
// entities declared with NDATA have a URI here; a parsed entity such as "text" and an undeclared
// name both give the empty string.
TEST_F(ParserLiaisonTest, UnparsedEntityURIs) {
  TovraParserLiaison liaison;
  TovraDOMSupport support(liaison);
  // "pic" is declared twice, and in XML the first declaration binds, so the result must end in
  // "/pic.gif" and not in "second.gif".
  const KestroDocument *document =
      parseText(liaison, "<!DOCTYPE r [<!NOTATION gif SYSTEM 'viewer'>"
                         "<!ENTITY pic SYSTEM 'pic.gif' NDATA gif>"
                         "<!ENTITY pub PUBLIC '-//x//pub' 'pub.gif' NDATA gif>"
                         "<!ENTITY pic SYSTEM 'second.gif' NDATA gif>"
                         "<!ENTITY text 'parsed'>]><r/>");
  // The parser hands system identifiers over resolved against the document's location.
  struct Case {
    const char16_t *name;
    const char *uriEnd; // null: the empty string
  } cases[] = {{u"pic", "/pic.gif"}, {u"pub", "/pub.gif"}, {u"text", nullptr}, {u"none", nullptr}};
  for (const Case &c : cases) {
    const std::string uri =
        narrow(support.getUnparsedEntityURI(KestroDOMString(c.name), *document));
    if (c.uriEnd == nullptr) {
      EXPECT_EQ(uri, "") << narrow(std::u16string(c.name));
    } else {
      const std::string end = c.uriEnd;
      // Tests for a proper suffix. The strict comparison asks for something in front of it:
      // "/pic.gif" has 8 characters, so the URI needs at least 9, which a system id left
      // unresolved as "pic.gif" can't meet.
      EXPECT_TRUE(uri.size() > end.size() &&
                  uri.compare(uri.size() - end.size(), end.size(), end) == 0)
          << uri;
    }
  }
  // The file's DTD declares the entity again; the internal subset's declaration binds.
  const KestroDocument *fromFile = parseFile(liaison, "ids.xml");
  EXPECT_EQ(narrow(support.getUnparsedEntityURI(KestroDOMString(u"logo"), *fromFile)),
            kData + "first.png");
  // A document of another liaison, or one without a document type, has none.
  TovraParserLiaison other;
  // This document does declare an unparsed "pic", so the empty result below comes from its
  // belonging to another liaison and not from a missing entity.
  const KestroDocument *foreign = parseText(other, "<!DOCTYPE r [<!NOTATION g SYSTEM 'v'>"
                                                   "<!ENTITY pic SYSTEM 'p' NDATA g>]><r/>");
  EXPECT_TRUE(support.getUnparsedEntityURI(KestroDOMString(u"pic"), *foreign).empty());
  EXPECT_TRUE(
      support.getUnparsedEntityURI(KestroDOMString(u"pic"), *parseText(liaison, "<r/>")).empty());
}

// When an entity has no system id, the public id is returned in its place. The entity is made by
// hand because XML syntax requires a system id for an external entity, so a parsed document
// couldn't supply this case.
TEST_F(ParserLiaisonTest, UnparsedEntityWithOnlyAPublicIdOfAHostDOM) {
  tovra::DOMDocument *host = tovra::DOMImplementation::getImplementation()->createDocument();
  tovra::DOMDocumentType *doctype = host->createDocumentType(u"r");
  host->appendChild(doctype);
  tovra::DOMEntity *entity = host->createEntity(u"e");
  entity->setPublicId(u"-//only//public");
  // The notation name is what makes this an unparsed entity; it does the work that NDATA does in a
  // declaration.
  entity->setNotationName(u"n");
  doctype->addEntity(entity);
  host->appendChild(host->createElement(u"r"));
  {
    TovraParserLiaison liaison;
    TovraDOMSupport support(liaison);
    const KestroDocument *document = liaison.createDocument(host);
    EXPECT_EQ(narrow(support.getUnparsedEntityURI(KestroDOMString(u"e"), *document)),
              "-//only//public");
  }
  host->release();
}

TEST_F(ParserLiaisonTest, IgnorableWhitespace) {
  // The DTD gives r element content, so the white space around a is ignorable. The element a holds
  // #PCDATA, so its single space is real character data and stays in both cases. The newline after
  // the end tag of r lies outside the document element and yields no node.
  const char *input = "<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a (#PCDATA)>]>"
                      "<r>\n  <a> </a>\n</r>\n";
  struct Case {
    bool include;
    const char *dump;
  } cases[] = {
      {true, "doc #document #1\n"
             "doctype r #2\n"
             "elem r #3\n"
             "  text #text \"\\n  \" ws #4\n"
             "  elem a #5\n"
             "    text #text \" \" ws #6\n"
             "  text #text \"\\n\" ws #7\n"},
      {false, "doc #document #1\n"
              "doctype r #2\n"
              "elem r #3\n"
              "  elem a #4\n"
              "    text #text \" \" ws #5\n"},
  };
  for (const Case &c : cases) {
    TovraParserLiaison liaison;
    // The parser tells element-content white space apart when it validates.
    liaison.setUseValidation(true);
    liaison.setIncludeIgnorableWhitespace(c.include);
    EXPECT_EQ(WrappedTreeDumper().dump(*parseText(liaison, input)), c.dump)
        << "include " << c.include;
  }
}

// Without namespace processing a prefixed name is just a name: "p:r" stays whole as the node name,
// while namespace URI and local name are empty. Item 1 is p:a, since xmlns:p comes first as an
// ordinary attribute.
TEST_F(ParserLiaisonTest, NamespacesOff) {
  TovraParserLiaison liaison;
  liaison.setDoNamespaces(false);
  const KestroDocument *document = parseText(liaison, "<p:r xmlns:p='urn:p' p:a='1'/>");
  const KestroNode *r = document->getDocumentElement();
  EXPECT_EQ(narrow(r->getNodeName()), "p:r");
  EXPECT_TRUE(r->getNamespaceURI().empty());
  EXPECT_TRUE(r->getLocalName().empty());
  EXPECT_TRUE(r->getAttributes()->item(1)->getNamespaceURI().empty());
}

TEST_F(ParserLiaisonTest, FatalErrorIsReportedAndThrown) {
  TovraParserLiaison liaison;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(parseText(liaison, "<r>\n<a></r>", "broken.xml"), tovra::SAXParseException);
  const std::string report = ::testing::internal::GetCapturedStderr();
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test. The same form is used on the recorded context reports further down.
  EXPECT_EQ(report.rfind("\nFatal Error: ", 0), 0u) << report;
  EXPECT_NE(report.find("broken.xml"), std::string::npos) << report;
  EXPECT_NE(report.find("2"), std::string::npos) << "line number: " << report;
  EXPECT_EQ(report.back(), '\n');
}

/// The least an execution context is: it keeps the reports it gets and, as contexts
/// do, answers one of classification error with an exception of its own.
class RecordingContext : public ExecutionContext {
public:
  RecordingContext() : ExecutionContext(KestroMemMgrs::getDefault()) {}
  bool shouldStripSourceNode(const KestroText &) override { return false; }
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *) override {
    // Stored before the throw below, so a report that ends in an exception can still be read by
    // the test. The form is source number, slash, classification number, space, message, as in
    // "0/2 Fatal Error: ...".
    reports.push_back(std::to_string(source) + "/" + std::to_string(classification) + " " +
                      narrow(message));
    if (classification == eERROR) {
      throw XSLTProcessorException(message, getMemoryManager());
    }
  }
  // Drops the locator and hands over to the other overload, so both kinds of report are recorded
  // and thrown in one place.
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *, const KestroNode *node) override {
    problem(source, classification, message, node);
  }
  std::vector<std::string> reports;
};

// With a context set, reports go to it and stderr stays empty. The context may throw an exception
// of its own type from problem, but the caller of the parse must still see a SAXParseException.
TEST_F(ParserLiaisonTest, ReportsGoToAnyExecutionContextAndTheParseFailsAsAParseError) {
  TovraParserLiaison liaison;
  RecordingContext context;
  // The liaison keeps the address, not a copy, as the next check shows, so the context has to be
  // alive during the parses that follow.
  liaison.setExecutionContext(context);
  EXPECT_EQ(liaison.getExecutionContext(), &context);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(parseText(liaison, "<r>", "ctx.xml"), tovra::SAXParseException);
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  ASSERT_EQ(1u, context.reports.size());
  EXPECT_EQ(0u, context.reports[0].rfind("0/2 Fatal Error: ", 0)) << context.reports[0];
  EXPECT_NE(std::string::npos, context.reports[0].find("ctx.xml")) << context.reports[0];

  // A validity error stops a validating parse, as a parse error too.
  context.reports.clear();
  liaison.setUseValidation(true);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(parseFile(liaison, "invalid.xml"), tovra::SAXParseException);
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  ASSERT_EQ(1u, context.reports.size());
  EXPECT_EQ(0u, context.reports[0].rfind("0/2 Error ", 0)) << context.reports[0];

  liaison.reset();
  EXPECT_EQ(liaison.getExecutionContext(), nullptr) << "reset forgets the context";
}

TEST_F(ParserLiaisonTest, FatalErrorFailsTheParseEvenWhenTheHostHandlerReturns) {
  TovraParserLiaison liaison;
  QuietErrorHandler handler;
  liaison.setErrorHandler(&handler);
  EXPECT_THROW(parseText(liaison, "<r><a></r>"), tovra::SAXParseException);
  // Asks for at least one call and no exact number, as a handler that returns may be told of more
  // than one fatal error in the same parse.
  EXPECT_GE(handler.fatalErrors, 1);
  // The liaison still works afterwards and owns only the good document.
  KestroDocument *document = parseText(liaison, "<ok/>");
  EXPECT_EQ(narrow(document->getDocumentElement()->getNodeName()), "ok");
}

// Parses one invalid but well-formed file twice. With validation on, the validity error ends the
// parse; with it off, the same file gives a usable document.
TEST_F(ParserLiaisonTest, ValidityErrorsStopOnlyWhenValidating) {
  {
    TovraParserLiaison liaison;
    liaison.setUseValidation(true);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(parseFile(liaison, "invalid.xml"), tovra::SAXParseException);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Error "), std::string::npos) << report;
  }
  {
    TovraParserLiaison liaison;
    const KestroDocument *document = parseFile(liaison, "invalid.xml");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(narrow(document->getDocumentElement()->getFirstChild()->getNodeName()), "b");
  }
}

// Compares counts of live blocks at fixed points. `before` is the level with the parser made and
// no document held; `afterFailure` adds what the parser keeps about its last failure. Repeated
// failures must stay at the second level, and a good parse followed by reset must return to the
// first.
TEST_F(ParserLiaisonTest, AFailedParseLeavesNothingBehind) {
  CountingManager manager;
  {
    // The inner scope ends the liaison before the last check, which then expects the manager to
    // have every block back.
    TovraParserLiaison liaison(manager);
    QuietErrorHandler handler;
    liaison.setErrorHandler(&handler);
    // The first parse makes the reusable DOM parser; the parser also keeps the last
    // failure's report until its next parse. Measure after one of each.
    liaison.destroyDocument(parseText(liaison, "<warm-up/>"));
    const std::size_t before = manager.live();
    EXPECT_THROW(parseText(liaison, "<warm-up>"), tovra::SAXParseException);
    const std::size_t afterFailure = manager.live();
    struct Case {
      const char *name;
      const char *input;
    } cases[] = {{"unclosed", "<r><a></r>"},
                 {"unbound prefix", "<p:r/>"},
                 {"text after the document element", "<r/>x"},
                 {"empty", ""}};
    for (const Case &c : cases) {
      EXPECT_THROW(parseText(liaison, c.input), tovra::SAXParseException) << c.name;
      EXPECT_EQ(manager.live(), afterFailure) << c.name << ": nothing kept per failed parse";
    }
    KestroDocument *document = parseText(liaison, "<r/>");
    EXPECT_GT(manager.live(), before);
    liaison.reset();
    EXPECT_EQ(manager.live(), before) << "reset releases the DOM and the wrapper";
    // After reset the pointer refers to no live document, so it serves just for this lookup and
    // must not be used to reach nodes.
    EXPECT_EQ(liaison.mapDocumentToWrapper(document), nullptr);
  }
  EXPECT_EQ(manager.live(), 0u);
}

// One host DOM can have several wrappers at once. The liaison frees the wrappers, whether on
// destroyDocument or in its destructor, and leaves the DOM to the host.
TEST_F(ParserLiaisonTest, HostDocumentsStayTheHosts) {
  CountingManager manager;
  tovra::DOMDocument *host =
      tovra::DOMImplementation::getImplementation()->createDocument(&manager);
  host->appendChild(host->createElement(u"r"));
  {
    TovraParserLiaison liaison(manager);
    liaison.setBuildWrapperNodes(false);
    KestroDocument *mapped = liaison.createDocument(host);
    // The flags passed here take the place of the liaison's settings for this one wrapper, which
    // is why it is indexed while the one above is not.
    KestroDocument *built = liaison.createDocument(host, true, true, false);
    EXPECT_FALSE(mapped->isIndexed()) << "the liaison's settings";
    EXPECT_TRUE(built->isIndexed());
    EXPECT_EQ(liaison.mapToTovraDocument(mapped), host);
    EXPECT_EQ(liaison.mapToTovraDocument(built), host);
    // Given the DOM rather than a wrapper, this removes both wrappers made for it, as the two
    // lookups below confirm.
    liaison.destroyDocument(host);
    EXPECT_EQ(liaison.mapDocumentToWrapper(mapped), nullptr);
    EXPECT_EQ(liaison.mapDocumentToWrapper(built), nullptr);
    EXPECT_EQ(narrowUnits(host->getDocumentElement()->getTagName()), "r")
        << "the host DOM is untouched";
    // Left in place on purpose, so that the liaison's destructor has a wrapper to free while the
    // host DOM is still alive.
    liaison.createDocument(host);
  }
  host->release();
  EXPECT_EQ(manager.live(), 0u) << "the liaison freed its wrappers but never the host DOM";
}

// Giving up a factory document takes two steps: destroyDocument drops the liaison's wrapper, then
// release frees the DOM. The wrapper goes first because it refers to the DOM.
TEST_F(ParserLiaisonTest, DOMFactoryGivesAnEmptyDocumentTheCallerReleases) {
  CountingManager manager;
  {
    TovraParserLiaison liaison(manager);
    // The liaison's document table keeps its buckets once made; measure after that.
    tovra::DOMDocument *warmUp = liaison.createDOMFactory();
    liaison.destroyDocument(warmUp);
    warmUp->release();
    const std::size_t before = manager.live();
    tovra::DOMDocument *factory = liaison.createDOMFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getFirstChild(), nullptr);
    factory->appendChild(factory->createElement(u"made"));
    liaison.destroyDocument(factory);
    factory->release();
    EXPECT_EQ(manager.live(), before);
    // Left to reset: the wrapper goes, the DOM stays the caller's.
    tovra::DOMDocument *second = liaison.createDOMFactory();
    liaison.reset();
    // The count is still above the base because the DOM outlives reset; it falls back once the
    // caller releases it.
    EXPECT_GT(manager.live(), before);
    second->release();
    EXPECT_EQ(manager.live(), before);
  }
  EXPECT_EQ(manager.live(), 0u);
}

// A liaison acts just on documents it holds. One that belongs to another liaison must stay mapped
// and readable there, and null is accepted without effect.
TEST_F(ParserLiaisonTest, DestroyingAnUnknownDocumentDoesNothing) {
  TovraParserLiaison liaison;
  TovraParserLiaison other;
  KestroDocument *foreign = parseText(other, "<r/>");
  liaison.destroyDocument(foreign);
  // The cast picks the overload for wrapped documents. As destroyDocument also takes a
  // tovra::DOMDocument pointer, a bare nullptr would be ambiguous.
  liaison.destroyDocument(static_cast<KestroDocument *>(nullptr));
  EXPECT_EQ(other.mapDocumentToWrapper(foreign), foreign);
  EXPECT_EQ(narrow(foreign->getDocumentElement()->getNodeName()), "r");
}

/// Records SAX1 events as text.
class RecordingDocumentHandler : public tovra::DocumentHandler {
public:
  void characters(const tovra::XMLCh *const chars, const tovra::XMLSize_t length) override {
    // Uses the length that comes with the call, as SAX doesn't promise a terminator after the
    // characters.
    events += "chars(" + narrow(std::u16string(chars, length)) + ")";
  }
  void endDocument() override { events += "endDoc"; }
  void endElement(const tovra::XMLCh *const name) override {
    events += "end(" + narrowUnits(name) + ")";
  }
  void ignorableWhitespace(const tovra::XMLCh *const, const tovra::XMLSize_t) override {
    events += "iws";
  }
  void processingInstruction(const tovra::XMLCh *const target,
                             const tovra::XMLCh *const data) override {
    events += "pi(" + narrowUnits(target) + "," + narrowUnits(data) + ")";
  }
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override { events += "startDoc;"; }
  // Writes the attributes inside the brackets as name=value pairs in the order delivered, so an
  // element with two of them reads "start(p:r xmlns:p=urn:p p:a=1)".
  void startElement(const tovra::XMLCh *const name, tovra::AttributeList &attrs) override {
    events += "start(" + narrowUnits(name);
    for (tovra::XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      events += " " + narrowUnits(attrs.getName(i)) + "=" + narrowUnits(attrs.getValue(i));
    }
    events += ")";
  }
  std::string events;
};

TEST_F(ParserLiaisonTest, SAX1ParseSendsEventsWithoutNamespaceProcessing) {
  TovraParserLiaison liaison;
  RecordingDocumentHandler handler;
  // The text is a single letter because a SAX parser may split longer text over several characters
  // calls, which would change the recorded string.
  const std::string input = "<p:r xmlns:p='urn:p' p:a='1'>t<?x y?><q:e/></p:r>";
  // The source is built from a pointer to the string's bytes, so the string is a named local that
  // lives past the parse.
  tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(input.data()),
                                  input.size(), "sax1.xml");
  liaison.parseXMLStream(source, handler, KestroDOMString());
  EXPECT_EQ(handler.events, "startDoc;start(p:r xmlns:p=urn:p p:a=1)chars(t)pi(x,y)"
                            "start(q:e)end(q:e)end(p:r)endDoc")
      << "an undeclared prefix is no error without namespaces";

  RecordingDocumentHandler broken;
  const std::string bad = "<r><a></r>";
  tovra::MemBufInputSource badSource(reinterpret_cast<const tovra::XMLByte *>(bad.data()),
                                     bad.size(), "bad.xml");
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(liaison.parseXMLStream(badSource, broken, KestroDOMString()),
               tovra::SAXParseException);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Fatal Error: "), std::string::npos);
}

} // namespace

namespace {

// A document beside ext.ent that refers to it as an external entity.
const std::string kExternalEntityDocument =
    "<!DOCTYPE r [<!ENTITY e SYSTEM 'ext.ent'>]><r>&e;</r>";

TEST_F(ParserLiaisonTest, ExternalLoadingCanBeSwitchedOff) {
  // Serves as the document's system id, the base against which "ext.ent" is resolved. The
  // document's bytes come from memory, so this name only has to lie in the right directory.
  const std::string id = kData + "inline.xml";
  TovraParserLiaison liaison;
  EXPECT_TRUE(liaison.getLoadExternalEntities());
  KestroDocument *document = parseText(liaison, kExternalEntityDocument, id.c_str());
  // The entity's text is the direct first child of r, with no entity reference node in between.
  EXPECT_EQ("outside", narrow(document->getDocumentElement()->getFirstChild()->getNodeValue()));

  liaison.setLoadExternalEntities(false);
  EXPECT_FALSE(liaison.getLoadExternalEntities());
  ::testing::internal::CaptureStderr();
  // Switching loading off makes a reference to an external entity fail the parse; the entity isn't
  // silently left out of the document.
  EXPECT_THROW(parseText(liaison, kExternalEntityDocument, id.c_str()), tovra::SAXParseException);
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("switched off"));

  // The SAX1 parse follows the same setting.
  RecordingDocumentHandler handler;
  tovra::MemBufInputSource source(
      reinterpret_cast<const tovra::XMLByte *>(kExternalEntityDocument.data()),
      kExternalEntityDocument.size(), id.c_str());
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(liaison.parseXMLStream(source, handler, KestroDOMString()),
               tovra::SAXParseException);
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("switched off"));
  // Events sent before the failure may already be recorded, so the check is that none of them
  // carries the entity's text.
  EXPECT_EQ(std::string::npos, handler.events.find("outside")) << handler.events;
}

// The source tree liaison must honour the setting in its own parse, so the test checks the effect
// in both states as well as the getter.
TEST_F(ParserLiaisonTest, SourceTreeLiaisonForwardsTheExternalLoadingSetting) {
  const std::string id = kData + "inline.xml";
  KestroSourceTreeParserLiaison liaison;
  EXPECT_TRUE(liaison.getLoadExternalEntities());
  tovra::MemBufInputSource source(
      reinterpret_cast<const tovra::XMLByte *>(kExternalEntityDocument.data()),
      kExternalEntityDocument.size(), id.c_str());
  KestroDocument *document = liaison.parseXMLStream(source, KestroDOMString());
  EXPECT_EQ("outside", narrow(document->getDocumentElement()->getFirstChild()->getNodeValue()));

  liaison.setLoadExternalEntities(false);
  EXPECT_FALSE(liaison.getLoadExternalEntities());
  ::testing::internal::CaptureStderr();
  // Parses the same source object again, so the setting is the one thing that differs from the
  // parse that succeeded.
  EXPECT_THROW(liaison.parseXMLStream(source, KestroDOMString()), tovra::SAXParseException);
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("switched off"));
}

} // namespace
