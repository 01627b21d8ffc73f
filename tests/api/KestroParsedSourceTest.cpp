// Parsed sources, their per-transform helpers, the document builder, the callback output
// stream and the transformer's problem listener.
#include "kestro/api/KestroDefaultDocumentBuilder.hpp"
#include "kestro/api/KestroDefaultParsedSource.hpp"
#include "kestro/api/KestroParsedSourceHelper.hpp"
#include "kestro/api/KestroSourceTreeWrapperParsedSource.hpp"
#include "kestro/api/KestroTransformerOutputStream.hpp"
#include "kestro/api/KestroTransformerProblemListener.hpp"
#include "kestro/api/TovraDOMParsedSource.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/XSLException.hpp"
#include "kestro/parser/XMLParserLiaison.hpp"
#include "tests/support/TestStrings.hpp"
#include "tovra/framework/LocalFileInputSource.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/SAXParseException.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "tests/support/EmptyAttributes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace kestro;
using kestro::testing::narrow;

MemoryManager &manager() { return KestroMemMgrs::getDefault(); }

// Copies into a standard string, by length and not up to a terminator, so that values can be
// compared and joined with the usual operators.
std::u16string text(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

std::string dataPath(const char *name) { return std::string(KESTRO_TEST_DATA) + "/api/" + name; }

// Turns each byte into one UTF-16 unit without decoding, which is right for ASCII paths only.
std::u16string widen(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// Document element name and string value, "name=value".
std::u16string summary(const KestroParsedSource &source) {
  // A document may lack a document element; that case yields a text of its own instead of reading
  // through null.
  const KestroElement *root = source.getDocument()->getDocumentElement();
  if (root == nullptr) {
    return u"<no element>";
  }
  KestroDOMString value(manager());
  // Gathers the text of the element and its descendants, so two children holding First and Second
  // give FirstSecond.
  DOMServices::getNodeData(*root, value);
  return text(root->getNodeName()) + u"=" + text(value);
}

// Keeps one source tree initialization alive for all tests of the suite. It is created through a
// pointer so that it begins and ends with the suite and not with the program's static objects.
class KestroParsedSourceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(manager()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *KestroParsedSourceTest::s_init = nullptr;

// The create functions and createHelper return raw pointers that the caller must delete; wrapping
// them at once keeps them from leaking when a check ends a test early.
template <class T> using Owned = std::unique_ptr<T>;

// Gives both kinds of source the same input and matching options behind one return type, so a test
// can loop over the flag and demand equal behaviour from each.
Owned<KestroParsedSource> parse(bool tovraDOM, const tovra::InputSource &input) {
  if (tovraDOM) {
    return Owned<KestroParsedSource>(TovraDOMParsedSource::create(
        manager(), input, false, nullptr, nullptr, nullptr, nullptr, nullptr));
  }
  return Owned<KestroParsedSource>(KestroDefaultParsedSource::create(
      manager(), input, false, nullptr, nullptr, nullptr, nullptr, nullptr, false));
}

TEST_F(KestroParsedSourceTest, BothKindsParseAFileAndKnowItsURL) {
  const std::u16string path = widen(dataPath("books.xml"));
  for (bool tovraDOM : {false, true}) {
    const tovra::LocalFileInputSource input(path.c_str());
    const Owned<KestroParsedSource> source = parse(tovraDOM, input);
    EXPECT_EQ(summary(*source), u"books=FirstSecond") << tovraDOM;
    EXPECT_EQ(narrow(text(source->getURI())), "file://" + dataPath("books.xml")) << tovraDOM;

    // Declared after the source and therefore destroyed before it.
    const Owned<KestroParsedSourceHelper> helper(source->createHelper(manager()));
    // The helper's DOM support orders the source's nodes.
    const KestroNode *first = source->getDocument()->getDocumentElement()->getFirstChild();
    const KestroNode *second = first->getNextSibling();
    // The first argument is the one asked about: second comes after first. Asking in both
    // directions rules out a constant answer.
    EXPECT_TRUE(helper->getDOMSupport().isNodeAfter(*second, *first)) << tovraDOM;
    EXPECT_FALSE(helper->getDOMSupport().isNodeAfter(*first, *second)) << tovraDOM;
  }
}

TEST_F(KestroParsedSourceTest, AnInputWithoutSystemIdHasAnEmptyURI) {
  static const char xml[] = "<a>x</a>";
  for (bool tovraDOM : {false, true}) {
    // The cast picks the constructor that takes a UTF-16 system id. Other tests pass a char string
    // in this place, so a bare null would not say which overload is meant.
    const tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(xml),
                                         std::strlen(xml), static_cast<const tovra::XMLCh *>(nullptr));
    const Owned<KestroParsedSource> source = parse(tovraDOM, input);
    EXPECT_EQ(summary(*source), u"a=x");
    EXPECT_TRUE(source->getURI().empty()) << narrow(text(source->getURI()));
  }
}

TEST_F(KestroParsedSourceTest, ParseErrorsPropagateAsTheParsersException) {
  static const char xml[] = "<a><b></a>";
  for (bool tovraDOM : {false, true}) {
    const tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(xml),
                                         std::strlen(xml), "broken.xml");
    // The end tag of a arrives while b is still open. Both kinds must let the parser's own
    // exception type through, so that callers can read the position from it.
    EXPECT_THROW(parse(tovraDOM, input), tovra::SAXParseException) << tovraDOM;
  }
}

TEST_F(KestroParsedSourceTest, TheHelperFindsTheSourcesUnparsedEntities) {
  const std::u16string path = widen(dataPath("books.xml"));
  const tovra::LocalFileInputSource input(path.c_str());
  const Owned<KestroParsedSource> source = parse(false, input);
  const Owned<KestroParsedSourceHelper> helper(source->createHelper(manager()));
  const KestroDOMString &uri = helper->getDOMSupport().getUnparsedEntityURI(
      KestroDOMString(u"cover", manager()), *source->getDocument());
  // Resolved against the document's location, as the parser reported it.
  const std::string resolved = narrow(text(uri));
  // Looks for the path inside the URI, since the resolved form may have a scheme in front of it.
  EXPECT_NE(resolved.find(dataPath("cover.gif")), std::string::npos) << resolved;
  // An entity name the document does not declare gives an empty URI, not an exception.
  EXPECT_TRUE(helper->getDOMSupport()
                  .getUnparsedEntityURI(KestroDOMString(u"none", manager()), *source->getDocument())
                  .empty());
}

TEST_F(KestroParsedSourceTest, ASystemIdThatIsNoURLStaysAsItIs) {
  static const char xml[] = "<a/>";
  // This id has a scheme but no path to resolve, so it must come back unchanged, whereas a file
  // input gets a file URL.
  const tovra::MemBufInputSource input(reinterpret_cast<const tovra::XMLByte *>(xml),
                                       std::strlen(xml), "urn:example:doc");
  const Owned<KestroParsedSource> source = parse(false, input);
  EXPECT_EQ(text(source->getURI()), u"urn:example:doc");
}

using NoAttributes = kestro::testing::EmptyAttributes;

TEST_F(KestroParsedSourceTest, TheDocumentBuilderBuildsFromTheHostsEvents) {
  // The builder takes parser events on one side and is a parsed source on the other, so after the
  // last event it can be passed to summary like any parsed document.
  const Owned<KestroDefaultDocumentBuilder> builder(
      KestroDefaultDocumentBuilder::create(manager(), KestroDOMString(u"urn:built", manager())));
  tovra::ContentHandler &handler = *builder->getContentHandler();
  const NoAttributes none;
  // The events must nest as a parser would send them, and the tree is read only after endDocument.
  handler.startDocument();
  handler.startElement(u"", u"list", u"list", none);
  handler.startElement(u"", u"item", u"item", none);
  // The text arrives in two events, of 3 and 4 units, as a parser may split it.
  handler.characters(u"one", 3);
  handler.characters(u" two", 4);
  handler.endElement(u"", u"item", u"item");
  // Comments go through the lexical handler. Sent after item has ended and before list ends, this
  // one becomes the next sibling of item, and it adds nothing to the string value of list.
  builder->getLexicalHandler()->comment(u"note", 4);
  handler.endElement(u"", u"list", u"list");
  handler.endDocument();

  EXPECT_EQ(summary(*builder), u"list=one two");
  EXPECT_EQ(text(builder->getURI()), u"urn:built");
  const KestroNode *item = builder->getDocument()->getDocumentElement()->getFirstChild();
  ASSERT_NE(item, nullptr);
  // Adjacent character events became one text node.
  ASSERT_NE(item->getFirstChild(), nullptr);
  // No sibling after the first text node means that "one" and " two" were joined.
  EXPECT_EQ(item->getFirstChild()->getNextSibling(), nullptr);
  ASSERT_NE(item->getNextSibling(), nullptr);
  EXPECT_EQ(item->getNextSibling()->getNodeType(), KestroNode::COMMENT_NODE);
  const Owned<KestroParsedSourceHelper> helper(builder->createHelper(manager()));
  EXPECT_TRUE(helper->getDOMSupport().isNodeAfter(*item->getNextSibling(), *item));
}

TEST_F(KestroParsedSourceTest, AWrapperUsesTheCallersDocument) {
  // The builder serves only as a source of a finished document here. It keeps owning that
  // document, so it is declared first and outlives the wrapper.
  const Owned<KestroDefaultDocumentBuilder> builder(
      KestroDefaultDocumentBuilder::create(manager(), KestroDOMString(manager())));
  const NoAttributes none;
  builder->getContentHandler()->startDocument();
  builder->getContentHandler()->startElement(u"", u"w", u"w", none);
  builder->getContentHandler()->endElement(u"", u"w", u"w");
  builder->getContentHandler()->endDocument();

  // The liaison is constructed with the DOM support, so the support has to be declared first and
  // is destroyed last.
  KestroSourceTreeDOMSupport domSupport;
  KestroSourceTreeParserLiaison liaison(domSupport, manager());
  // An unchecked downcast, valid because this builder makes source tree documents; the wrapper
  // accepts no other kind.
  auto *document = static_cast<KestroSourceTreeDocument *>(builder->getDocument());
  const KestroSourceTreeWrapperParsedSource wrapper(document, liaison, domSupport,
                                                    KestroDOMString(u"urn:w", manager()));
  // Compares addresses: the wrapper must hand out the caller's document itself, not a copy.
  EXPECT_EQ(wrapper.getDocument(), builder->getDocument());
  EXPECT_EQ(text(wrapper.getURI()), u"urn:w");
  const Owned<KestroParsedSourceHelper> helper(wrapper.createHelper(manager()));
  // The helper brings a liaison of its own, so work done through it does not go through the
  // caller's.
  EXPECT_NE(&helper->getParserLiaison(), static_cast<XMLParserLiaison *>(&liaison));
}

// --- output to callbacks ----------------------------------------------------------------

struct Sink {
  std::string bytes;
  int flushes = 0;
  uint32_t shortBy = 0;
};

// Stores all the bytes but can report fewer. The minimum keeps the unsigned subtraction from
// wrapping: length 3 with shortBy 1 gives 2, and length 0 gives 0.
uint32_t collect(const char *data, uint32_t length, void *handle) {
  Sink &sink = *static_cast<Sink *>(handle);
  sink.bytes.append(data, length);
  return length - std::min(length, sink.shortBy);
}

void countFlush(void *handle) { ++static_cast<Sink *>(handle)->flushes; }

TEST(KestroTransformerOutputStreamTest, SendsEncodedBytesAndFlushes) {
  Sink sink;
  KestroTransformerOutputStream stream(manager(), &sink, collect, countFlush);
  // The encoding is set before the first write, so that all the text is converted with it.
  stream.setOutputEncoding(KestroDOMString(u"ISO-8859-1", manager()));
  stream.write(u"caf\u00e9");
  // Nothing has been sent yet: short text waits in the stream's buffer until the flush.
  EXPECT_EQ(sink.bytes, "");
  stream.flush();
  // In ISO-8859-1 U+00E9 is the single byte e9, where UTF-8 would give two.
  EXPECT_EQ(sink.bytes, "caf\xe9");
  EXPECT_EQ(sink.flushes, 1);
}

TEST(KestroTransformerOutputStreamTest, ANullFlushCallbackOnlyWritesPendingBytes) {
  Sink sink;
  KestroTransformerOutputStream stream(manager(), &sink, collect, nullptr);
  // 3000 characters of one byte each; the sink joins whatever pieces arrive, so only the total
  // matters.
  const std::u16string big(3000, u'x');
  stream.write(big.c_str(), static_cast<KestroOutputStream::size_type>(big.size()));
  stream.flush();
  EXPECT_EQ(sink.bytes, std::string(3000, 'x'));
  EXPECT_EQ(sink.flushes, 0);
}

TEST(KestroTransformerOutputStreamTest, AShortCountFromTheCallbackFailsTheWrite) {
  Sink sink;
  sink.shortBy = 1;
  KestroTransformerOutputStream stream(manager(), &sink, collect, countFlush);
  // Stands outside the try block because three characters stay in the buffer; the callback, which
  // answers 2 for 3 bytes, is first called by the flush.
  stream.write(u"abc");
  try {
    stream.flush();
    // Reached only if the flush did not throw.
    FAIL() << "a short write was accepted";
  } catch (const KestroOutputStream::KestroOutputStreamException &e) {
    EXPECT_EQ(text(e.getMessage()), u"Number of bytes written does not equal number of bytes sent.");
  }
}

// --- the transformer's problem listener ---------------------------------------------------

class CollectingWriter : public ProblemListenerWriter {
public:
  // Keeps the text as UTF-16 and marks line ends, so that a test can search all the output
  // afterwards.
  void print(const KestroDOMString &s) override { out += text(s); }
  void println(const KestroDOMString &s) override { out += text(s) + u"\n"; }
  void println() override { out += u"\n"; }
  std::u16string out;
};

TEST_F(KestroParsedSourceTest, ErrorsGoToTheWriterAndWarningsToTheWarningStream) {
  std::ostringstream warnings;
  CollectingWriter errors;
  KestroTransformerProblemListener listener(manager(), &warnings, &errors);
  const KestroDOMString message(u"m\u00e9ssage", manager());
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, message,
                   nullptr);
  // Uses the overload with one more argument than the call above, so both are covered, and a
  // message must take the same way as a warning.
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eMESSAGE, message,
                   nullptr, nullptr);
  EXPECT_TRUE(errors.out.empty()) << narrow(errors.out);
  const std::string warned = warnings.str();
  EXPECT_NE(warned.find("m\xc3\xa9ssage"), std::string::npos) << warned;
  // Two problems were reported, so exactly two line ends are expected, one for each.
  EXPECT_EQ(std::count(warned.begin(), warned.end(), '\n'), 2) << warned;

  listener.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, message, nullptr);
  EXPECT_NE(errors.out.find(u"m\u00e9ssage"), std::u16string::npos) << narrow(errors.out);
  // Comparing with the text saved before the error shows that errors add nothing to the warning
  // stream.
  EXPECT_EQ(warnings.str(), warned);
}

TEST_F(KestroParsedSourceTest, WithoutAWarningStreamWarningsAreDropped) {
  CollectingWriter errors;
  // The warning stream may be null. The dropped warning must not turn up at the error writer
  // instead, and an error reported afterwards must still get there.
  KestroTransformerProblemListener listener(manager(), nullptr, &errors);
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING,
                   KestroDOMString(u"dropped", manager()), nullptr);
  EXPECT_TRUE(errors.out.empty());
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR,
                   KestroDOMString(u"kept", manager()), nullptr);
  EXPECT_NE(errors.out.find(u"kept"), std::u16string::npos);
}

} // namespace
