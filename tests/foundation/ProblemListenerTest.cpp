#include "kestro/dom/KestroNode.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/ProblemListenerDefault.hpp"
#include "kestro/foundation/ProblemListenerStreamWriter.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using kestro::KestroDOMString;
using kestro::KestroLocator;
using kestro::KestroMemMgrs;
using kestro::KestroMessageLoader;
using kestro::KestroNode;
using kestro::MemoryManager;
using kestro::ProblemListenerBase;
using kestro::ProblemListenerDefault;
using kestro::ProblemListenerStreamWriter;
using kestro::ProblemListenerWriter;
using tovra::XMLCh;
using tovra::XMLFileLoc;

namespace {

/// Collects what is written, with "\n" ending each line.
class StringWriter : public ProblemListenerWriter {
public:
  void print(const KestroDOMString &text) override { out.append(text.c_str(), text.length()); }
  // Built from the other two functions, so a line of text and an empty line end in the same way.
  void println(const KestroDOMString &text) override {
    print(text);
    println();
  }
  void println() override { out += u'\n'; }
  std::u16string out;
};

class FixedLocator : public tovra::Locator {
public:
  // Keeps the pointer without copying the text, so the string must outlive the locator; the tests
  // pass literals, which do.
  FixedLocator(const XMLCh *systemId, XMLFileLoc line, XMLFileLoc column)
      : m_systemId(systemId), m_line(line), m_column(column) {}
  const XMLCh *getPublicId() const override { return nullptr; }
  // May be null, which stands for a location whose entity is not known.
  const XMLCh *getSystemId() const override { return m_systemId; }
  XMLFileLoc getLineNumber() const override { return m_line; }
  XMLFileLoc getColumnNumber() const override { return m_column; }

private:
  const XMLCh *m_systemId;
  XMLFileLoc m_line;
  XMLFileLoc m_column;
};

/// A detached element; only its name matters to the reports.
class NamedNode : public KestroNode {
public:
  // Both strings are built once here because the getters return references and need members that
  // live as long as the node.
  explicit NamedNode(const char16_t *name)
      : m_name(name, KestroMemMgrs::getDefault()), m_empty(KestroMemMgrs::getDefault()) {}
  const KestroDOMString &getNodeName() const override { return m_name; }
  const KestroDOMString &getNodeValue() const override { return m_empty; }
  NodeType getNodeType() const override { return ELEMENT_NODE; }
  // From here on the links are null, so a report that tried to walk from this node to its
  // relatives would find none.
  KestroNode *getParentNode() const override { return nullptr; }
  const kestro::KestroNodeList *getChildNodes() const override { return nullptr; }
  KestroNode *getFirstChild() const override { return nullptr; }
  KestroNode *getLastChild() const override { return nullptr; }
  KestroNode *getPreviousSibling() const override { return nullptr; }
  KestroNode *getNextSibling() const override { return nullptr; }
  const kestro::KestroNamedNodeMap *getAttributes() const override { return nullptr; }
  kestro::KestroDocument *getOwnerDocument() const override { return nullptr; }
  // Namespace, prefix and value share one empty string, as a reference cannot be null.
  const KestroDOMString &getNamespaceURI() const override { return m_empty; }
  const KestroDOMString &getPrefix() const override { return m_empty; }
  const KestroDOMString &getLocalName() const override { return m_name; }
  bool isIndexed() const override { return false; }
  IndexType getIndex() const override { return 0; }

private:
  KestroDOMString m_name;
  KestroDOMString m_empty;
};

// Marks a line or column as unknown; passed for both, it must produce "at an unknown location"
// instead of a number.
const XMLFileLoc s_unknown = KestroLocator::getUnknownValue();

class ProblemListeners : public ::testing::Test {
protected:
  // The loader is static, so it is installed for each test and removed afterwards, leaving none
  // behind for tests that expect a null loader.
  void SetUp() override { KestroMessageLoader::initialize(KestroMemMgrs::getDefault()); }
  void TearDown() override { KestroMessageLoader::terminate(); }

  // Must be declared before the message, because members are initialised in declaration order and
  // the message is built with this manager.
  MemoryManager &manager = KestroMemMgrs::getDefault();
  KestroDOMString message{u"Bad thing.", manager};
  StringWriter writer;
  NamedNode node{u"para"};
};

// Runs each pairing of three sources and three classifications through the form without a locator.
// With a null node as well, the report is a single line.
TEST_F(ProblemListeners, HeadingBySourceAndClassification) {
  const struct {
    ProblemListenerBase::eSource source;
    ProblemListenerBase::eClassification classification;
    std::u16string heading;
  } cases[] = {
      {ProblemListenerBase::eXMLPARSER, ProblemListenerBase::eMESSAGE, u"XML message"},
      {ProblemListenerBase::eXMLPARSER, ProblemListenerBase::eWARNING, u"XML warning"},
      {ProblemListenerBase::eXMLPARSER, ProblemListenerBase::eERROR, u"XML error"},
      {ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eMESSAGE, u"XSLT message"},
      {ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, u"XSLT warning"},
      {ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR, u"XSLT error"},
      {ProblemListenerBase::eXPATH, ProblemListenerBase::eMESSAGE, u"XPath message"},
      {ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING, u"XPath warning"},
      {ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR, u"XPath error"},
  };
  for (const auto &c : cases) {
    // The writer keeps earlier output, so without this the second case would also contain the
    // first heading.
    writer.out.clear();
    ProblemListenerBase::defaultFormat(writer, c.source, c.classification, message, nullptr);
    EXPECT_EQ(writer.out, c.heading + u": Bad thing.\n");
  }
  // Fixes the numeric values of both enums, so that reordering the enumerators is noticed even if
  // the headings still match.
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eXMLPARSER), 0);
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eXSLPROCESSOR), 1);
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eXPATH), 2);
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eMESSAGE), 0);
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eWARNING), 1);
  EXPECT_EQ(static_cast<int>(ProblemListenerBase::eERROR), 2);
}

TEST_F(ProblemListeners, WarningWithNodeButNoLocatorPrintsTwoLines) {
  // This overload has no locator parameter and writes nothing about a location. The one with a
  // locator does so even when the locator is null.
  ProblemListenerBase::defaultFormat(writer, ProblemListenerBase::eXSLPROCESSOR,
                                     ProblemListenerBase::eWARNING, message, &node);
  EXPECT_EQ(writer.out, u"XSLT warning: Bad thing.\nSource tree node: para.\n");
}

TEST_F(ProblemListeners, LocatorFormGivesTheLocation) {
  const FixedLocator at(u"file:///s.xsl", 12, 5);
  const FixedLocator noURI(nullptr, 2, 3);
  const struct {
    const tovra::Locator *locator;
    const KestroNode *node;
    std::u16string expected;
  } cases[] = {
      {&at, nullptr,
       u"XPath error: Bad thing. (Occurred in entity 'file:///s.xsl', at line 12, column 5.)\n"},
      {&noURI, &node,
       u"XPath error: Bad thing. (Occurred in an unknown entity, at line 2, column 3.)\n"
       u"Source tree node: para.\n"},
      {nullptr, nullptr,
       u"XPath error: Bad thing. (Occurred in an unknown entity, at an unknown location.)\n"},
  };
  for (const auto &c : cases) {
    writer.out.clear();
    // The location goes in brackets on the message line, and the node, if there is one, on a line
    // of its own after it.
    ProblemListenerBase::defaultFormat(writer, ProblemListenerBase::eXPATH,
                                       ProblemListenerBase::eERROR, message, c.locator, c.node);
    EXPECT_EQ(writer.out, c.expected);
  }
}

TEST_F(ProblemListeners, DefaultListenerWritesThroughItsWriter) {
  ProblemListenerDefault listener(manager, &writer);
  EXPECT_EQ(listener.getPrintWriter(), &writer);
  EXPECT_EQ(&listener.getMemoryManager(), &manager);

  const FixedLocator at(u"in.xml", 4, 1);
  // Calls the overload with a locator and then the one without; both must reach the same writer,
  // one after the other.
  listener.problem(ProblemListenerBase::eXMLPARSER, ProblemListenerBase::eERROR, message, &at,
                   nullptr);
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eMESSAGE, message,
                   &node);
  // Only the first report has a location, although the second passes a node: a node gives a name,
  // not a position.
  EXPECT_EQ(writer.out,
            u"XML error: Bad thing. (Occurred in entity 'in.xml', at line 4, column 1.)\n"
            u"XSLT message: Bad thing.\nSource tree node: para.\n");
}

TEST_F(ProblemListeners, DefaultListenerWithoutWriterIsSilent) {
  // The writer argument is left out, so the listener starts with none.
  ProblemListenerDefault listener(manager);
  EXPECT_EQ(listener.getPrintWriter(), nullptr);
  // With no writer, both overloads must return without output and without using the null pointer.
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR, message,
                   nullptr, &node);
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eERROR, message, &node);

  listener.setPrintWriter(&writer);
  listener.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING, message, nullptr);
  // Only the warning sent after the writer was set appears, so earlier problems are dropped and
  // not held back for later.
  EXPECT_EQ(writer.out, u"XPath warning: Bad thing.\n");

  writer.out.clear();
  // Setting null detaches the writer again, and the listener falls silent as it was at the start.
  listener.setPrintWriter(nullptr);
  listener.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING, message, nullptr);
  EXPECT_TRUE(writer.out.empty());
}

TEST_F(ProblemListeners, CopiedListenerSharesTheWriter) {
  ProblemListenerDefault original(manager, &writer);
  // The copy takes over the pointer and not the writer itself, so its output arrives in the same
  // string.
  ProblemListenerDefault copy(original);
  copy.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eMESSAGE, message, nullptr);
  EXPECT_EQ(writer.out, u"XPath message: Bad thing.\n");

  // Reached through the interface the engine holds.
  writer.out.clear();
  // Calls through the base reference, so the report appears only if the override in the derived
  // class is reached.
  kestro::ProblemListener &asListener = copy;
  asListener.problem(ProblemListenerBase::eXMLPARSER, ProblemListenerBase::eWARNING, message,
                     nullptr);
  EXPECT_EQ(writer.out, u"XML warning: Bad thing.\n");
}

TEST_F(ProblemListeners, ElementReportNamesStyleAndSourceNodes) {
  const KestroDOMString style(u"xsl:value-of", manager);
  // The source node is passed before the style name, but the report prints the style line first
  // and the source line after it.
  ProblemListenerDefault::defaultFormatForElementName(writer, ProblemListenerBase::eXSLPROCESSOR,
                                                      ProblemListenerBase::eERROR, &node, &style,
                                                      message, u"file:///t.xsl", 12, 5);
  EXPECT_EQ(writer.out,
            u"XSLT error: Bad thing. (Occurred in entity 'file:///t.xsl', at line 12, column 5.)\n"
            u"Style tree node: xsl:value-of.\n"
            u"Source tree node: para.\n");

  writer.out.clear();
  // With both names null, neither node line is written. The location is still mentioned, in its
  // unknown form, because a null URI and unknown numbers do not suppress it.
  ProblemListenerDefault::defaultFormatForElementName(
      writer, ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, nullptr, nullptr,
      message, nullptr, s_unknown, s_unknown);
  EXPECT_EQ(writer.out, u"XSLT warning: Bad thing. (Occurred in an unknown entity, at an unknown "
                        u"location.)\n");
}

TEST_F(ProblemListeners, StreamWriterWritesLocalCodePageLines) {
  // The order of these three matters: the listener refers to the writer and the writer to the
  // stream, so they must be destroyed in reverse.
  std::ostringstream bytes;
  ProblemListenerStreamWriter stream(bytes, manager);
  ProblemListenerDefault listener(manager, &stream);
  // Covers three kinds of character: one that takes two bytes, a surrogate pair that takes four,
  // and a high surrogate with no partner, which cannot be encoded.
  const KestroDOMString text(u"caf\u00E9 \U0001F600 lone \xD800 end", manager);
  listener.problem(ProblemListenerBase::eXSLPROCESSOR, ProblemListenerBase::eWARNING, text, &node);
  // The expected bytes are UTF-8, so the test needs that as the local code page. The lone
  // surrogate becomes '?' and the text after it is still written.
  EXPECT_EQ(bytes.str(), "XSLT warning: caf\xC3\xA9 \xF0\x9F\x98\x80 lone ? end\n"
                         "Source tree node: para.\n");
  // The writer must refer to the caller's stream itself, so what it writes can be read from there.
  EXPECT_EQ(&stream.getStream(), &bytes);
}

} // namespace
