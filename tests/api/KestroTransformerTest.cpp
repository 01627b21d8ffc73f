// The transformer facade: every kind of result target, compiled stylesheets, parameters,
// options, warnings and the failure codes with their texts.
#include "kestro/api/KestroCompiledStylesheet.hpp"
#include "kestro/api/KestroDocumentBuilder.hpp"
#include "kestro/api/KestroParsedSource.hpp"
#include "kestro/api/KestroSourceTreeWrapperParsedSource.hpp"
#include "kestro/api/KestroTransformer.hpp"
#include "kestro/api/TovraDOMWrapperParsedSource.hpp"
#include "kestro/dom/KestroSourceTreeDOMSupport.hpp"
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/parser/TovraDOMSupport.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroStdOutputStream.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/XObjectFactory.hpp"
#include "kestro/xpath/XPathExecutionContext.hpp"
#include "tovra/sax/AttributeList.hpp"
#include "tovra/sax2/Attributes.hpp"
#include "kestro/foundation/KestroDOMException.hpp"
#include "tovra/sax/SAXException.hpp"
#include "tovra/sax2/ContentHandler.hpp"
#include "tovra/util/XMLException.hpp"
#include "tests/support/EmptyAttributes.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kestro;

// The string returned is a temporary. Inside a transform call it lives until the whole call
// expression ends, so the pointer from c_str() holds while the transform runs.
std::string data(const char *name) { return std::string(KESTRO_TEST_DATA) + "/api/" + name; }

// Writes the number of elements in the source as plain text, which makes it a stylesheet that
// needs no data file. For doc.xml, with doc, x and y, it gives "3".
const char s_countXSL[] =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='text'/><xsl:template match='/'>"
    "<xsl:value-of select='count(//*)'/></xsl:template></xsl:stylesheet>";

// Every test gets its own transformer, so parameters, options, listeners and installed functions
// end with the test that set them. Initialization is process-wide and wraps the whole suite, since
// transformers are built between SetUpTestSuite and TearDownTestSuite.
class KestroTransformerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { KestroTransformer::initialize(); }
  static void TearDownTestSuite() { KestroTransformer::terminate(); }

  // Transforms the data file `xml` with the data file `xsl` into a string.
  std::string run(const char *xml, const char *xsl, int expectedCode = 0) {
    // The stream is local and the target refers to it, so the text is taken out after the
    // transform has returned.
    std::ostringstream out;
    XSLTResultTarget target(out);
    const int code = m_transformer.transform(XSLTInputSource(data(xml).c_str()),
                                             XSLTInputSource(data(xsl).c_str()), target);
    // EXPECT rather than ASSERT: a wrong code is reported with the error text, and the output
    // still goes back to the caller, whose own comparison then shows what was written.
    EXPECT_EQ(code, expectedCode) << m_transformer.getLastError();
    return out.str();
  }

  KestroTransformer m_transformer;
};

// The same source goes through four kinds of target in turn: a C++ stream, a file named by its
// path, a print writer and an open C file. The first three use the greeting stylesheet and the
// last one the copying stylesheet, so text and markup are both covered.
TEST_F(KestroTransformerTest, WritesToAStreamAFileAWriterAndACStream) {
  EXPECT_EQ(run("doc.xml", "greeting.xsl"), "doc:nobody");

  const std::string path = ::testing::TempDir() + "kestro-facade-out.txt";
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("greeting.xsl").c_str()),
                                    XSLTResultTarget(path.c_str())),
            0)
      << m_transformer.getLastError();
  {
    // The inner block closes this reader before the same path is opened again for writing further
    // down.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "doc:nobody");
  }

  std::ostringstream bytes;
  // The layers stand on each other: the writer refers to the stream and the stream to bytes. They
  // are declared in that order so that they are destroyed in reverse.
  KestroStdOutputStream stream(bytes, KestroMemMgrs::getDefault());
  KestroOutputStreamPrintWriter writer(stream);
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("greeting.xsl").c_str()),
                                    XSLTResultTarget(writer)),
            0)
      << m_transformer.getLastError();
  // Pushes out whatever the writer still holds; comparing bytes before this could see a shortened
  // result.
  writer.flush();
  EXPECT_EQ(bytes.str(), "doc:nobody");

  // Opening with "wb" cuts the file to nothing, so the text left by the path target cannot be
  // mistaken for the new output.
  std::FILE *file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("copy.xsl").c_str()),
                                    XSLTResultTarget(file)),
            0)
      << m_transformer.getLastError();
  // The test opened this file and so closes it. Closing also empties the C library's buffer,
  // without which the reader below could find an incomplete file.
  std::fclose(file);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "<out n=\"3\"><doc><x/><y/></doc></out>");
  std::remove(path.c_str());
}

// Records the result events a host handler receives.
class RecordingListener : public FormatterListener {
public:
  using XMLCh = tovra::XMLCh;
  using XMLSize_t = tovra::XMLSize_t;

  // The listener is no serializer, so it registers with the base class under no output method.
  RecordingListener() : FormatterListener(OUTPUT_METHOD_NONE) {}
  void characters(const XMLCh *const chars, const XMLSize_t length) override {
    events += "text(" + narrow(chars, length) + ")";
  }
  void endDocument() override { events += "end"; }
  void endElement(const XMLCh *const name) override { events += "</" + narrow(name) + ">"; }
  // The handlers with empty bodies leave no trace in events, so a test that compares the string
  // says nothing about whether those calls came.
  void ignorableWhitespace(const XMLCh *const, const XMLSize_t) override {}
  void processingInstruction(const XMLCh *const, const XMLCh *const) override {}
  void resetDocument() override {}
  void setDocumentLocator(const tovra::Locator *const) override {}
  void startDocument() override { events += "start"; }
  // Attributes are written as name=value without quotes, in the order the list gives them, so a
  // start tag with n of 3 is recorded as "<out n=3>".
  void startElement(const XMLCh *const name, tovra::AttributeList &attrs) override {
    events += "<" + narrow(name);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) {
      events += " " + narrow(attrs.getName(i)) + "=" + narrow(attrs.getValue(i));
    }
    events += ">";
  }
  // Raw text and CDATA are recorded like ordinary text, so the record does not tell the three
  // apart.
  void charactersRaw(const KestroDOMChar *const chars, const size_type length) override {
    characters(chars, length);
  }
  void comment(const KestroDOMChar *const) override {}
  void cdata(const KestroDOMChar *const chars, const size_type length) override {
    characters(chars, length);
  }
  void entityReference(const KestroDOMChar *const) override {}

  // Grows in the order of the calls and is not cleared by resetDocument, so one string comparison
  // checks both the content and the order of the events.
  std::string events;

private:
  // Stops at n units or at the first zero unit, whichever comes first. The default n is the
  // largest size value, which leaves the zero to end a name, while text comes with an explicit
  // length. The cast keeps a single byte of each unit, which is enough for the ASCII data used
  // here.
  static std::string narrow(const XMLCh *s, std::size_t n = std::string::npos) {
    std::string out;
    for (std::size_t i = 0; i < n && s[i] != 0; ++i) {
      out += static_cast<char>(s[i]);
    }
    return out;
  }
};

// Uses a handler of the host in place of a serializer, so the result arrives as calls and no
// markup is produced in between.
TEST_F(KestroTransformerTest, AHostFormatterListenerReceivesTheResultEvents) {
  RecordingListener listener;
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("copy.xsl").c_str()),
                                    XSLTResultTarget(listener)),
            0)
      << m_transformer.getLastError();
  // An empty element comes as a start and an end event. It is the serializers that shorten such a
  // pair to <x/>, so the record shows <x></x> where the file tests see the short form.
  EXPECT_EQ(listener.events, "start<out n=3><doc><x></x><y></y></doc></out>end");
}

// A host handler that fails at the first element with the kind of exception asked for.
class ThrowingListener : public RecordingListener {
public:
  enum Kind { eDOM, eXML, eSAX };
  explicit ThrowingListener(Kind kind) : m_kind(kind) {}
  // Throws before anything is recorded, so of the base class's handlers only those called before
  // the first element have had an effect.
  void startElement(const XMLCh *const, tovra::AttributeList &) override {
    switch (m_kind) {
    case eDOM:
      // This constant has the value 3 in the DOM standard, which is the number expected in the
      // failure text below.
      throw KestroDOMException(KestroDOMException::HIERARCHY_REQUEST_ERR);
    case eXML:
      throw tovra::XMLException(__FILE__, __LINE__, tovra::XMLExcepts::Gen_Internal,
                                "the host's device broke");
    case eSAX:
      throw tovra::SAXException("the host's handler refused");
    }
  }

private:
  // Fixed at construction; a listener fails in one way during its whole life.
  Kind m_kind;
};

// An exception thrown in the host's own handler must not pass out of transform. It is turned into
// a code that depends on its type: -4 for a DOM exception, -3 for an XML exception and -2 for a
// SAX exception.
TEST_F(KestroTransformerTest, EachKindOfFailureHasItsCodeAndText) {
  const struct {
    ThrowingListener::Kind kind;
    int code;
    const char *text;
  } cases[] = {
      {ThrowingListener::eDOM, -4, "KestroDOMException caught. The code is '3'."},
      {ThrowingListener::eXML, -3, "the host's device broke"},
      {ThrowingListener::eSAX, -2, "the host's handler refused"},
  };
  for (const auto &c : cases) {
    // A new listener is made for each case but the transformer is shared, so the second and third
    // cases also show that it still runs after a failure.
    ThrowingListener listener(c.kind);
    EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                      XSLTInputSource(data("copy.xsl").c_str()),
                                      XSLTResultTarget(listener)),
              c.code);
    // Compares the whole text, so a failure's text left over from the case before would be
    // noticed.
    EXPECT_STREQ(m_transformer.getLastError(), c.text);
  }
}

// One compiled stylesheet is used for four transforms without being compiled again. Anything that
// a transform left behind in it would change a later result.
TEST_F(KestroTransformerTest, ACompiledStylesheetGivesTheSameResultEveryTime) {
  const KestroCompiledStylesheet *stylesheet = nullptr;
  ASSERT_EQ(m_transformer.compileStylesheet(XSLTInputSource(data("copy.xsl").c_str()), stylesheet),
            0)
      << m_transformer.getLastError();
  ASSERT_NE(stylesheet, nullptr);
  // Repeats doc.xml directly and again after another document, so that leftovers from the same
  // source and from a different one would both show.
  for (const char *xml : {"doc.xml", "doc.xml", "withpi.xml", "doc.xml"}) {
    std::ostringstream out;
    ASSERT_EQ(m_transformer.transform(XSLTInputSource(data(xml).c_str()), stylesheet,
                                      XSLTResultTarget(out)),
              0)
        << m_transformer.getLastError();
    // The number in n follows the source: 3 for doc.xml, whose elements are doc, x and y, and 1
    // for withpi.xml with its single element.
    EXPECT_EQ(out.str(), std::string(xml) == "doc.xml" ? "<out n=\"3\"><doc><x/><y/></doc></out>"
                                                       : "<out n=\"1\"><linked/></out>");
  }
  EXPECT_EQ(m_transformer.destroyStylesheet(stylesheet), 0);
  // The pointer variable still holds the old address. Destroying it a second time must be answered
  // with -1 and a text, and the stylesheet must not be freed twice.
  EXPECT_EQ(m_transformer.destroyStylesheet(stylesheet), -1);
  EXPECT_STREQ(m_transformer.getLastError(), "An invalid compiled stylesheet was provided.");
}

// The source is parsed once and read by two stylesheets, one from a file and one from a stream.
// The first transform must leave the tree as it was for the second to count three elements.
TEST_F(KestroTransformerTest, AParsedSourceServesSeveralStylesheets) {
  const KestroParsedSource *source = nullptr;
  ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(data("doc.xml").c_str()), source), 0);
  std::ostringstream first, second;
  EXPECT_EQ(m_transformer.transform(*source, XSLTInputSource(data("greeting.xsl").c_str()),
                                    XSLTResultTarget(first)),
            0);
  std::istringstream xsl(s_countXSL);
  // The input source takes the address of the stream, so xsl has to live until the transform has
  // returned.
  EXPECT_EQ(m_transformer.transform(*source, XSLTInputSource(&xsl), XSLTResultTarget(second)), 0);
  EXPECT_EQ(first.str(), "doc:nobody");
  EXPECT_EQ(second.str(), "3");
  EXPECT_EQ(m_transformer.destroyParsedSource(source), 0);
  // As with compiled stylesheets, a pointer that was already destroyed is refused with -1 and does
  // not crash the host.
  EXPECT_EQ(m_transformer.destroyParsedSource(source), -1);
  EXPECT_STREQ(m_transformer.getLastError(), "An invalid parsed source was provided.");
}

// The last argument of parseSource picks which kind of tree is built, the library's own source
// tree or a parser DOM. The choice must not be visible in the result, so both rounds expect the
// same markup.
TEST_F(KestroTransformerTest, BothParsedSourceKindsTransformAlike) {
  for (bool tovraDOM : {false, true}) {
    const KestroParsedSource *source = nullptr;
    ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(data("doc.xml").c_str()), source, tovraDOM),
              0);
    std::ostringstream out;
    EXPECT_EQ(m_transformer.transform(*source, XSLTInputSource(data("copy.xsl").c_str()),
                                      XSLTResultTarget(out)),
              0)
        << m_transformer.getLastError();
    EXPECT_EQ(out.str(), "<out n=\"3\"><doc><x/><y/></doc></out>") << tovraDOM;
  }
}

// Covers both wrappers, which let a transform read a tree that exists already. The wrapper is
// given the tree together with the liaison and support objects that go with it, and these must
// outlive the wrapper.
TEST_F(KestroTransformerTest, DocumentsTheHostAlreadyHasAreTransformedInPlace) {
  // A parser DOM the host built itself.
  tovra::TovraDOMParser parser;
  // XPath compares names by namespace and local name, so the parser is asked to process namespaces
  // before it builds the tree.
  parser.setDoNamespaces(true);
  parser.parse(data("doc.xml").c_str());
  ASSERT_NE(parser.getDocument(), nullptr);
  // The support object is constructed from the liaison, so the liaison comes first and is
  // destroyed last.
  TovraParserLiaison tovraLiaison;
  TovraDOMSupport tovraSupport(tovraLiaison);
  {
    const TovraDOMWrapperParsedSource wrapped(parser.getDocument(), tovraLiaison, tovraSupport,
                                              KestroDOMString());
    std::ostringstream out;
    EXPECT_EQ(m_transformer.transform(wrapped, XSLTInputSource(data("copy.xsl").c_str()),
                                      XSLTResultTarget(out)),
              0)
        << m_transformer.getLastError();
    EXPECT_EQ(out.str(), "<out n=\"3\"><doc><x/><y/></doc></out>");
  }

  // A source tree the host parsed with its own liaison.
  KestroSourceTreeDOMSupport support;
  KestroSourceTreeParserLiaison liaison(support);
  const XSLTInputSource input(data("doc.xml").c_str());
  // The liaison's parse gives back a general document, and the wrapper wants the source tree type.
  // mapDocument finds the one for the other, and a null result would mean that the document is not
  // one of this liaison's.
  KestroSourceTreeDocument *document =
      liaison.mapDocument(liaison.parseXMLStream(input, KestroDOMString()));
  ASSERT_NE(document, nullptr);
  const KestroSourceTreeWrapperParsedSource tree(document, liaison, support, KestroDOMString());
  std::ostringstream out;
  EXPECT_EQ(m_transformer.transform(tree, XSLTInputSource(data("greeting.xsl").c_str()),
                                    XSLTResultTarget(out)),
            0)
      << m_transformer.getLastError();
  EXPECT_EQ(out.str(), "doc:nobody");
}

using NoAttributes = kestro::testing::EmptyAttributes;

// The host feeds SAX2 events to the builder, which turns them into a document and then stands in
// for a parsed source in the transform. The events must form a complete document, from
// startDocument to endDocument, before the builder is used.
TEST_F(KestroTransformerTest, ABuiltDocumentIsTransformedLikeAParsedOne) {
  KestroDocumentBuilder *builder = m_transformer.createDocumentBuilder(KestroDOMString());
  const NoAttributes none;
  tovra::ContentHandler &handler = *builder->getContentHandler();
  handler.startDocument();
  // The namespace is empty, so the local name and the qualified name are the same.
  handler.startElement(u"", u"built", u"built", none);
  handler.startElement(u"", u"leaf", u"leaf", none);
  handler.endElement(u"", u"leaf", u"leaf");
  handler.endElement(u"", u"built", u"built");
  handler.endDocument();
  std::ostringstream out;
  EXPECT_EQ(m_transformer.transform(*builder, XSLTInputSource(data("copy.xsl").c_str()),
                                    XSLTResultTarget(out)),
            0)
      << m_transformer.getLastError();
  // The two elements sent above, built and leaf, give the count of 2.
  EXPECT_EQ(out.str(), "<out n=\"2\"><built><leaf/></built></out>");
  m_transformer.destroyDocumentBuilder(builder);
  // A builder can also be passed where a parsed source is expected. This one was destroyed on the
  // line before, so the call must report -1.
  EXPECT_EQ(m_transformer.destroyParsedSource(builder), -1);
}

// A parameter name can hold an expression and a value at the same time. The four fields of the
// output show the parameters text, number, nodes and p:x in that order, each with a default in the
// stylesheet for when it is not set.
TEST_F(KestroTransformerTest, ParametersKeepBothFormsAndTheExpressionWins) {
  // The inner quotes make this an XPath string. Without them the word would be read as a path that
  // selects elements of that name.
  m_transformer.setStylesheetParam("text", "'expression'");
  // Set after the expression and under the same name, yet the output still starts with
  // "expression": the form decides and not the order of the calls.
  m_transformer.setStylesheetParam(KestroDOMString(u"text"), 5.0);
  m_transformer.setStylesheetParam("number", 4.0);
  m_transformer.setStylesheetParam("p:x", "'bound'");
  // The stylesheet shows the number doubled, so 4 appears as 8; the unset nodes parameter gives 0.
  EXPECT_EQ(run("doc.xml", "params.xsl"), "expression|8|0|bound");

  const KestroParsedSource *nodes = nullptr;
  ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(data("doc.xml").c_str()), nodes), 0);
  // Passes the document node of a parsed tree as a parameter. It raises the third field from 0 to
  // 3, and source must stay alive while the parameter refers to its tree.
  m_transformer.setStylesheetParam("nodes", nodes->getDocument());
  // Replaces the earlier 4 with a ready-made XPath object; 0.5 doubled gives the 1 in the second
  // field.
  m_transformer.setStylesheetParam("number", m_transformer.getXObjectFactory().createNumber(0.5));
  EXPECT_EQ(run("doc.xml", "params.xsl"), "expression|1|3|bound");

  // Drops the expressions and the values together, so all four fields go back to their defaults.
  m_transformer.clearStylesheetParams();
  EXPECT_EQ(run("doc.xml", "params.xsl"), "none|0|0|unset");
}

// The stylesheet's messages are kept apart from its result: the output is "ok" both with and
// without a stream to receive them.
TEST_F(KestroTransformerTest, MessagesGoToTheWarningStreamOrNowhere) {
  std::ostringstream warnings;
  m_transformer.setWarningStream(&warnings);
  EXPECT_EQ(run("doc.xml", "message.xsl"), "ok");
  EXPECT_NE(warnings.str().find("note from the stylesheet"), std::string::npos) << warnings.str();

  // Null turns the messages off. It also takes the local stream away from the transformer, which
  // outlives it: the fixture is destroyed after the test body has ended.
  m_transformer.setWarningStream(nullptr);
  EXPECT_EQ(run("doc.xml", "message.xsl"), "ok");
  // Errors still reach the failure text without a warning stream.
  run("doc.xml", "failing.xsl", -1);
  EXPECT_NE(std::string(m_transformer.getLastError()).find("giving up"), std::string::npos)
      << m_transformer.getLastError();
}

// Walks through three failures that arise in different places: a source that cannot be parsed
// gives -2, a stylesheet that ends its own run gives -1, and a missing compiled stylesheet gives
// -1 before any work is done.
TEST_F(KestroTransformerTest, FailuresGiveTheirCodesAndTexts) {
  run("malformed.xml", "greeting.xsl", -2);
  const std::string parse = m_transformer.getLastError();
  // Only the file name is looked for, since it is what tells the host which document was at fault;
  // the rest of the message is left open.
  EXPECT_NE(parse.find("malformed.xml"), std::string::npos) << parse;

  run("doc.xml", "failing.xsl", -1);
  EXPECT_NE(std::string(m_transformer.getLastError()).find("giving up"), std::string::npos);

  // Success clears the text of the failure before it.
  EXPECT_EQ(run("doc.xml", "greeting.xsl"), "doc:nobody");
  // The empty text is an empty string and not a null pointer, so a host can print it without a
  // test.
  EXPECT_STREQ(m_transformer.getLastError(), "");

  std::ostringstream out;
  // The cast chooses the overload that takes a compiled stylesheet; a bare nullptr does not say
  // which type is meant.
  EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    static_cast<const KestroCompiledStylesheet *>(nullptr),
                                    XSLTResultTarget(out)),
            -1);
  EXPECT_STREQ(m_transformer.getLastError(), "No stylesheet is available to process.");
  // The refusal comes before anything is written, so the target stays empty.
  EXPECT_EQ(out.str(), "");
}

// Both a transformer and a single target can name an encoding. One character shows which one was
// used: é is the single byte E9 in ISO-8859-1 and the two bytes C3 A9 in UTF-8.
TEST_F(KestroTransformerTest, ATargetsOwnEncodingWinsOverTheTransformers) {
  m_transformer.setOutputEncoding(KestroDOMString(u"ISO-8859-1"));
  std::istringstream xsl("<xsl:stylesheet version='1.0' "
                         "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                         "<xsl:output method='text'/><xsl:template match='/'>"
                         "<xsl:text>\xc3\xa9</xsl:text></xsl:template></xsl:stylesheet>");
  std::ostringstream latin1;
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()), XSLTInputSource(&xsl),
                                    XSLTResultTarget(latin1)),
            0)
      << m_transformer.getLastError();
  // The target names no encoding here, so the transformer's setting applies.
  EXPECT_EQ(latin1.str(), "\xe9");

  // The first transform read the stream to its end and left its state flags set. They are cleared
  // first because seekg does nothing on a stream that has failed; then the stylesheet can be read
  // again from the start.
  xsl.clear();
  xsl.seekg(0);
  std::ostringstream utf8;
  XSLTResultTarget target(utf8);
  // The transformer is still set to ISO-8859-1, so the two bytes below can only come from the
  // target's own setting.
  target.setEncoding(KestroDOMString(u"UTF-8"));
  ASSERT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()), XSLTInputSource(&xsl),
                                    target),
            0)
      << m_transformer.getLastError();
  EXPECT_EQ(utf8.str(), "\xc3\xa9");
}

// Stands for the host's side of callback output. Its address travels through the transform as an
// untyped handle and comes back in each callback.
struct Sink {
  std::string bytes;
  int flushes = 0;
  // When set, the output callback takes no bytes and so reports a failed write.
  bool refuseAll = false;
};

// The return value is the number of bytes taken. The transform compares it with the number sent,
// so returning 0 for a block that is not empty counts as a failure.
uint32_t accept(const char *bytes, uint32_t length, void *handle) {
  Sink &sink = *static_cast<Sink *>(handle);
  if (sink.refuseAll) {
    return 0;
  }
  sink.bytes.append(bytes, length);
  return length;
}

// The handle must be the same Sink that was passed to transform, as the cast cannot check it.
void flushed(void *handle) { ++static_cast<Sink *>(handle)->flushes; }

// Covers output through a pair of C callbacks: bytes that arrive, bytes that are refused, and a
// call without a stylesheet argument.
TEST_F(KestroTransformerTest, CallbackOutputIsFlushedAndItsFailureReported) {
  Sink sink;
  EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("greeting.xsl").c_str()), &sink, accept,
                                    flushed),
            0)
      << m_transformer.getLastError();
  EXPECT_EQ(sink.bytes, "doc:nobody");
  // At least one flush is required, so the last bytes cannot stay behind in a buffer; how often
  // the transform flushes beyond that is left open.
  EXPECT_GE(sink.flushes, 1);

  // A short result is still buffered when the transform ends: the final flush fails it.
  Sink refusing;
  refusing.refuseAll = true;
  // The flush callback is optional and null here. The failure must therefore come from the output
  // callback's return value.
  EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                    XSLTInputSource(data("greeting.xsl").c_str()), &refusing,
                                    accept, nullptr),
            -1);
  EXPECT_NE(std::string(m_transformer.getLastError())
                .find("Number of bytes written does not equal number of bytes sent."),
            std::string::npos)
      << m_transformer.getLastError();

  Sink pi;
  // No stylesheet is passed, so the one used has to be found through the source document itself.
  // The greeting for its root element proves that it was found and run.
  EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("withpi.xml").c_str()), &pi, accept,
                                    flushed),
            0)
      << m_transformer.getLastError();
  EXPECT_EQ(pi.bytes, "linked:nobody");
}

// An extension function answering a fixed number.
class Constant : public Function {
public:
  explicit Constant(double value) : m_value(value) {}
  using Function::execute;
  // Ignores its arguments and the context node. The number is made by the context's factory, as
  // other XPath results are. The using line above keeps the base class's other forms of execute
  // visible, which this override would otherwise hide.
  XObjectPtr execute(XPathExecutionContext &context, KestroNode *, const XObjectArgVectorType &,
                     const Locator *) const override {
    return context.getXObjectFactory()->createNumber(m_value);
  }
  // The tests install temporaries that are gone when the statement ends, yet the function can be
  // called later, so what is kept has to be a copy such as this one. It is made with the memory
  // manager that the caller passes in.
  Function *clone(MemoryManager &manager) const override { return cloneAs(*this, manager); }

protected:
  // Writes into the caller's string and returns a reference to that same string, so nothing local
  // is referred to after the return.
  const KestroDOMString &getError(KestroDOMString &result) const override {
    result = u"constant";
    return result;
  }

private:
  double m_value;
};

// An extension function is known to the transformer it was installed on and to no other.
// Installing under the same namespace and name replaces the earlier function.
TEST_F(KestroTransformerTest, ExtensionFunctionsBelongToTheirTransformer) {
  static const char xsl[] =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
      " xmlns:t='urn:example:ext'><xsl:output method='text'/><xsl:template match='/'>"
      "<xsl:value-of select='t:answer()'/></xsl:template></xsl:stylesheet>";
  // Opens a new stream over the stylesheet text for each run, so that it is read from the start,
  // and hands back the code so that callers can expect a failure.
  const auto runExtension = [&](KestroTransformer &transformer, std::string &out) {
    std::istringstream stylesheet(xsl);
    std::ostringstream result;
    const int code = transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                           XSLTInputSource(&stylesheet), XSLTResultTarget(result));
    out = result.str();
    return code;
  };
  const KestroDOMString ns(u"urn:example:ext"), name(u"answer");
  m_transformer.installExternalFunction(ns, name, Constant(41));
  // Takes the place of the function above: the result is 42 and not 41.
  m_transformer.installExternalFunction(ns, name, Constant(42));
  std::string out;
  EXPECT_EQ(runExtension(m_transformer, out), 0) << m_transformer.getLastError();
  EXPECT_EQ(out, "42");

  // A second transformer, alive at the same time, does not find the function, and its transform
  // fails with -1.
  KestroTransformer other;
  EXPECT_EQ(runExtension(other, out), -1);

  m_transformer.uninstallExternalFunction(ns, name);
  // Removing a name that was not installed has no effect and is no error.
  m_transformer.uninstallExternalFunction(ns, KestroDOMString(u"absent"));
  // After the removal the call fails just as it does on a transformer that never had the function.
  EXPECT_EQ(runExtension(m_transformer, out), -1);
}

// The variable is set in the process first, so an empty answer shows that it was held back and not
// that it was missing.
TEST_F(KestroTransformerTest, SystemPropertyReadsOnlyTheAllowedEnvironment) {
  ::setenv("KESTRO_FACADE_TEST", "visible", 1);
  static const char xsl[] =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:output method='text'/><xsl:template match='/'>"
      "<xsl:value-of select=\"concat('[', system-property('KESTRO_FACADE_TEST'), ']')\"/>"
      "</xsl:template></xsl:stylesheet>";
  // The brackets in the stylesheet make an empty value visible: "[]" means that the stylesheet ran
  // and the property was empty, where an empty output could have other causes.
  const auto property = [&] {
    std::istringstream stylesheet(xsl);
    std::ostringstream out;
    EXPECT_EQ(m_transformer.transform(XSLTInputSource(data("doc.xml").c_str()),
                                      XSLTInputSource(&stylesheet), XSLTResultTarget(out)),
              0)
        << m_transformer.getLastError();
    return out.str();
  };
  EXPECT_EQ(property(), "[]");
  // The list names the variables a stylesheet may read. Each call replaces the list before it, so
  // the empty list further down withdraws the permission.
  m_transformer.setAllowedEnvironmentVariables({"KESTRO_FACADE_TEST"});
  EXPECT_EQ(property(), "[visible]");
  // The setting lasts from one transform to the next.
  EXPECT_EQ(property(), "[visible]");
  m_transformer.setAllowedEnvironmentVariables({});
  EXPECT_EQ(property(), "[]");
  ::unsetenv("KESTRO_FACADE_TEST");
}

// Four threads each compile the stylesheet and run it up to fifty times on a transformer of their
// own. They share the one process-wide initialization, which was done before they started.
TEST_F(KestroTransformerTest, TransformersOnDifferentThreadsRunIndependently) {
  // The worker records a problem as text and leaves the check to the main thread. Each thread
  // writes to its own string, so no lock is needed.
  const auto work = [](std::string &failure) {
    KestroTransformer transformer;
    const KestroCompiledStylesheet *stylesheet = nullptr;
    if (transformer.compileStylesheet(XSLTInputSource(data("copy.xsl").c_str()), stylesheet) != 0) {
      failure = transformer.getLastError();
      return;
    }
    // Stops after the first problem, so the text names the run where it began and is not
    // overwritten by later ones.
    for (int i = 0; i < 50 && failure.empty(); ++i) {
      std::ostringstream out;
      const int code = transformer.transform(XSLTInputSource(data("doc.xml").c_str()), stylesheet,
                                             XSLTResultTarget(out));
      if (code != 0 || out.str() != "<out n=\"3\"><doc><x/><y/></doc></out>") {
        failure = "run " + std::to_string(i) + ": " + transformer.getLastError() + out.str();
      }
    }
  };
  // Sized before the threads start and not changed afterwards, because each thread holds a
  // reference to an element and growing the vector could move them.
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (std::string &failure : failures) {
    // std::thread copies its arguments; std::ref makes the worker write to the element itself and
    // not to a copy.
    threads.emplace_back(work, std::ref(failure));
  }
  for (std::thread &thread : threads) {
    // All threads must have ended before the strings are read, and a thread object destroyed while
    // still joinable would end the program.
    thread.join();
  }
  for (const std::string &failure : failures) {
    EXPECT_EQ(failure, "");
  }
}

// Notes the name of every instruction that runs.
class NamingTraceListener : public TraceListener {
public:
  void trace(const TracerEvent &event) override {
    const KestroDOMString &name = event.m_styleNode.getElementName();
    // Copies the name unit by unit into narrow characters, which suits the ASCII names used here,
    // and ends it with a space so that neighbouring names stay apart.
    names += std::string(name.begin(), name.end()) + " ";
  }
  void selected(const SelectionEvent &) override {}
  void generated(const GenerateEvent &) override {}
  std::string names;
};

// The transformer keeps the listener from one transform to the next. The names collected are
// compared as whole strings, so a step that went missing or was reported twice would be seen.
TEST_F(KestroTransformerTest, TraceListenersHearEveryTransformUntilRemoved) {
  NamingTraceListener listener;
  m_transformer.addTraceListener(&listener);
  EXPECT_EQ(run("doc.xml", "greeting.xsl"), "doc:nobody");
  EXPECT_NE(listener.names.find("xsl:value-of"), std::string::npos) << listener.names;
  const std::string first = listener.names;
  EXPECT_EQ(run("doc.xml", "greeting.xsl"), "doc:nobody");
  // The second, identical transform must add exactly the names of the first, so the record is that
  // string twice.
  EXPECT_EQ(listener.names, first + first);

  // The listener is local to the test and the transformer outlives it, so it has to be removed
  // before the test ends. The result tells whether it was registered: true the first time and
  // false the second.
  EXPECT_TRUE(m_transformer.removeTraceListener(&listener));
  EXPECT_FALSE(m_transformer.removeTraceListener(&listener));
  EXPECT_EQ(run("doc.xml", "greeting.xsl"), "doc:nobody");
  EXPECT_EQ(listener.names, first + first);
}

// No function is installed by this test, so what it calls must have been made available by the
// suite's initialization. One expression uses a function from each of four namespaces.
TEST_F(KestroTransformerTest, InitializationInstallsTheExtensionLibraries) {
  static const char xsl[] =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
      " xmlns:str='http://exslt.org/strings' xmlns:math='http://exslt.org/math'"
      " xmlns:set='http://exslt.org/sets' xmlns:k='http://kestro.dev/kestro'>"
      "<xsl:output method='text'/><xsl:template match='/'>"
      "<xsl:value-of select=\"concat(str:padding(3, 'ab'), '|', math:max(//@n), '|',"
      " count(set:distinct(//@n)), '|', count(k:distinct(//@n)))\"/>"
      "</xsl:template></xsl:stylesheet>";
  const KestroParsedSource *source = nullptr;
  // The value 2 occurs twice and 7 once, so the largest is 7 and both distinct functions keep two
  // nodes.
  std::istringstream xml("<r><a n='2'/><a n='7'/><a n='2'/></r>");
  ASSERT_EQ(m_transformer.parseSource(XSLTInputSource(&xml), source), 0);
  std::istringstream stylesheet(xsl);
  std::ostringstream out;
  EXPECT_EQ(m_transformer.transform(*source, XSLTInputSource(&stylesheet), XSLTResultTarget(out)),
            0)
      << m_transformer.getLastError();
  // "aba" is the pattern "ab" repeated and cut to three characters.
  EXPECT_EQ(out.str(), "aba|7|2|2");
}

// Options can be set and read with no transform running. The test also fixes what happens to
// values outside the expected range.
TEST_F(KestroTransformerTest, OptionsReadBackAsSet) {
  EXPECT_EQ(m_transformer.getExternalSchemaLocation(), nullptr);
  m_transformer.setExternalSchemaLocation(u"urn:a schema.xsd");
  // Comparing as strings checks the content; comparing the pointers would only ask whether both
  // stand at the same address.
  EXPECT_EQ(std::u16string(m_transformer.getExternalSchemaLocation()), u"urn:a schema.xsd");
  // An empty location is the same as none: it reads back as null, as it did before any was set.
  m_transformer.setExternalSchemaLocation(u"");
  EXPECT_EQ(m_transformer.getExternalSchemaLocation(), nullptr);
  m_transformer.setExternalNoNamespaceSchemaLocation(u"s.xsd");
  EXPECT_NE(m_transformer.getExternalNoNamespaceSchemaLocation(), nullptr);

  // No engine is bound between transforms; asking is still safe.
  (void)m_transformer.getIndent();
  m_transformer.setIndent(3);
  EXPECT_EQ(m_transformer.getIndent(), 3);

  m_transformer.setEscapeURLs(KestroTransformer::eEscapeURLsYes);
  EXPECT_EQ(m_transformer.getEscapeURLs(), KestroTransformer::eEscapeURLsYes);
  // 7 is not one of the enumerators. It is taken as the default and does not leave the earlier Yes
  // in place, and the same holds for -1 in the other option.
  m_transformer.setEscapeURLs(static_cast<KestroTransformer::eEscapeURLs>(7));
  EXPECT_EQ(m_transformer.getEscapeURLs(), KestroTransformer::eEscapeURLsDefault);
  m_transformer.setOmitMETATag(KestroTransformer::eOmitMETATagNo);
  EXPECT_EQ(m_transformer.getOmitMETATag(), KestroTransformer::eOmitMETATagNo);
  m_transformer.setOmitMETATag(static_cast<KestroTransformer::eOmitMETATag>(-1));
  EXPECT_EQ(m_transformer.getOmitMETATag(), KestroTransformer::eOmitMETATagDefault);

  // Without a call to setWarningStream, warnings go to the standard error stream.
  EXPECT_EQ(m_transformer.getWarningStream(), &std::cerr);
  // Null was not registered, so the answer is false, as for any unknown listener.
  EXPECT_FALSE(m_transformer.removeTraceListener(nullptr));
}

} // namespace
