// Trace listeners: the events a transform produces and the default listener's log.
#include "../support/StylesheetRunner.hpp"
#include "../support/TestStrings.hpp"

#include "kestro/api/KestroTransformer.hpp"
#include "kestro/dom/DOMServices.hpp"
#include "kestro/dom/KestroNode.hpp"
#include "kestro/engine/GenerateEvent.hpp"
#include "kestro/engine/SelectionEvent.hpp"
#include "kestro/engine/StylesheetExecutionContext.hpp"
#include "kestro/engine/TraceListener.hpp"
#include "kestro/engine/TraceListenerDefault.hpp"
#include "kestro/engine/TracerEvent.hpp"
#include "kestro/engine/XSLTInputSource.hpp"
#include "kestro/engine/XSLTResultTarget.hpp"
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/stylesheet/ElemTemplateElement.hpp"
#include "kestro/xpath/NodeRefListBase.hpp"
#include "kestro/xpath/XObject.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kestro::testing {
namespace {

std::string sheet(const std::string &body, const std::string &output = "<xsl:output method='xml' omit-xml-declaration='yes'/>") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n" +
         output + "\n" + body + "\n</xsl:stylesheet>";
}

// Runs `stylesheet` over `source` with a default listener set as asked; the log.
std::string logOf(const std::string &stylesheet, const std::string &source, bool templates,
                  bool elements, bool generation, bool selection,
                  std::string *output = nullptr) {
  // Filled through the writer while the transform runs, so it must outlive both the writer and the
  // listener, and it is read only once the run is over.
  KestroDOMString log;
  DOMStringPrintWriter writer(log);
  TraceListenerDefault listener(writer, KestroMemMgrs::getDefault(), templates, elements,
                                generation, selection);
  // Declared after the listener and so destroyed before it: the raw pointer set below stays valid
  // for the runner's whole life.
  StylesheetRunner runner;
  runner.setTraceListener(&listener);
  const RunnerResult result = runner.run(stylesheet, source);
  // Not an ASSERT, since a fatal assertion needs a function that returns void. After a failed run
  // the caller still gets whatever was logged.
  EXPECT_TRUE(result.ok) << result.failure;
  if (output != nullptr) {
    *output = result.output;
  }
  return narrow(log);
}

// The middle item has no n attribute, so a test on @n fails for exactly one of the three.
const std::string kItems = "<doc><item n='1'>a</item><item>b</item><item n='3'>c</item></doc>";

const std::string kItemSheet = sheet(
    "<xsl:template match='/'>\n"
    "<out><xsl:apply-templates select='doc/item'/></out>\n"
    "</xsl:template>\n"
    "<xsl:template match='item' name='one'>\n"
    "<xsl:if test='@n'><v><xsl:value-of select='.'/></v></xsl:if>\n"
    "</xsl:template>");

// With all four flags on, this pins how the kinds of event interleave: an instruction is traced
// first, then its selection is logged, and only then do the result events it causes appear.
TEST(TraceTest, DefaultListenerLogsAWholeTransform) {
  std::string output;
  const std::string log = logOf(kItemSheet, kItems, true, true, true, true, &output);
  EXPECT_EQ(output, "<out><v>a</v><v>c</v></out>");
  // In this log the entries starting with a lower-case "line" come from the template and element
  // flags, and those with a capital "Line" from the selection flag. For item b the log stops at
  // the false test, so neither v nor xsl:value-of follows.
  EXPECT_EQ(log, "line 3, column 25.: xsl:template  match='/'  \n"
                 "line 4, column 6.: out\n"
                 "line 4, column 46.: xsl:apply-templates\n"
                 "Line 4, Column 46,xsl:apply-templates, select=\"doc/item\": \n"
                 "     a\n"
                 "     b\n"
                 "     c\n"
                 "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n"
                 "line 7, column 19.: xsl:if\n"
                 "Line 7, Column 19,xsl:if, test=\"@n\": true\n"
                 "line 7, column 22.: v\n"
                 // The result's start tags go out only when their content does.
                 "STARTDOCUMENT\n"
                 "STARTELEMENT: out\n"
                 "line 7, column 48.: xsl:value-of\n"
                 "Line 7, Column 48,xsl:value-of, select=\".\": \n"
                 "     a\n"
                 "STARTELEMENT: v\n"
                 "CHARACTERS: a\n"
                 "ENDELEMENT: v\n"
                 "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n"
                 "line 7, column 19.: xsl:if\n"
                 "Line 7, Column 19,xsl:if, test=\"@n\": false\n"
                 "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n"
                 "line 7, column 19.: xsl:if\n"
                 "Line 7, Column 19,xsl:if, test=\"@n\": true\n"
                 "line 7, column 22.: v\n"
                 "line 7, column 48.: xsl:value-of\n"
                 "Line 7, Column 48,xsl:value-of, select=\".\": \n"
                 "     c\n"
                 "STARTELEMENT: v\n"
                 "CHARACTERS: c\n"
                 "ENDELEMENT: v\n"
                 "ENDELEMENT: out\n"
                 "\n"
                 "ENDDOCUMENT\n");
}

// Runs the same transform with one flag at a time, so an entry logged under the wrong flag shows
// up as an extra line. The boolean arguments are, in order, templates, elements, generation and
// selection.
TEST(TraceTest, EachFlagLogsOnlyItsOwnEvents) {
  // Templates alone: one line per template run, nothing else.
  EXPECT_EQ(logOf(kItemSheet, kItems, true, false, false, false),
            "line 3, column 25.: xsl:template  match='/'  \n"
            "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n"
            "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n"
            "line 6, column 39.: xsl:template  match='item'   name=\"one\" \n");
  // Result events carry no stylesheet position. There are two v elements for three items, because
  // b produces nothing.
  EXPECT_EQ(logOf(kItemSheet, kItems, false, false, true, false),
            "STARTDOCUMENT\nSTARTELEMENT: out\nSTARTELEMENT: v\nCHARACTERS: a\nENDELEMENT: v\n"
            "STARTELEMENT: v\nCHARACTERS: c\nENDELEMENT: v\nENDELEMENT: out\n\nENDDOCUMENT\n");
  // One apply-templates, three xsl:if and two xsl:value-of entries: a false test is still logged,
  // but the body behind it never selects anything.
  EXPECT_EQ(logOf(kItemSheet, kItems, false, false, false, true),
            "Line 4, Column 46,xsl:apply-templates, select=\"doc/item\": \n     a\n     b\n     c\n"
            "Line 7, Column 19,xsl:if, test=\"@n\": true\n"
            "Line 7, Column 48,xsl:value-of, select=\".\": \n     a\n"
            "Line 7, Column 19,xsl:if, test=\"@n\": false\n"
            "Line 7, Column 19,xsl:if, test=\"@n\": true\n"
            "Line 7, Column 48,xsl:value-of, select=\".\": \n     c\n");
  // With every flag off the listener is still attached and called, yet it must write nothing at
  // all.
  EXPECT_EQ(logOf(kItemSheet, kItems, false, false, false, false), "");
}

// Naming c in cdata-section-elements makes its text arrive as a CDATA event, while the text of t
// in the same result stays a CHARACTERS event.
TEST(TraceTest, GenerationLogsEveryKindOfResultEvent) {
  const std::string log = logOf(
      sheet("<xsl:template match='/'><r><c>x&lt;y</c><t>plain</t>"
            "<xsl:comment>note</xsl:comment>"
            "<xsl:processing-instruction name='pi'>data</xsl:processing-instruction>"
            "<xsl:value-of select='doc' disable-output-escaping='yes'/></r></xsl:template>",
            "<xsl:output method='xml' omit-xml-declaration='yes' cdata-section-elements='c'/>"),
      "<doc>raw&amp;</doc>", false, false, true, false);
  // Logged text is the character data before any escaping: x&lt;y in the stylesheet appears as
  // x<y, and raw&amp; in the source as raw&. Text written with output escaping disabled is logged
  // as ordinary CHARACTERS.
  EXPECT_EQ(log, "STARTDOCUMENT\nSTARTELEMENT: r\nSTARTELEMENT: c\nCDATA: x<y\nENDELEMENT: c\n"
                 "STARTELEMENT: t\nCHARACTERS: plain\nENDELEMENT: t\nCOMMENT: note\n"
                 "PI: pi, data\nCHARACTERS: raw&\nENDELEMENT: r\n\nENDDOCUMENT\n");
}

// Only the element flag is on, yet the log opens with the xsl:template line: that flag covers
// templates as well. The exact text cannot be compared because it contains a file URL, so the test
// checks the start, two fragments and the end.
TEST(TraceTest, TextLiteralsAreLoggedWithTheirTextAndStylesheet) {
  const std::string log = logOf(sheet("<xsl:template match='/'><xsl:text>hi</xsl:text></xsl:template>",
                                      "<xsl:output method='text'/>"),
                                "<doc/>", false, true, false, false);
  // The stylesheet's base URI is the runner's (an absolute file URL of its own).
  const std::string prefix = "line 3, column 25.: xsl:template  match='/'  \nLine 3, Column ";
  // Fatal, because the later checks make sense only for a log that starts this way. The prefix
  // stops before the column number, which is left open.
  ASSERT_EQ(log.substr(0, prefix.size()), prefix) << log;
  EXPECT_NE(log.find(", (file:"), std::string::npos) << log;
  EXPECT_NE(log.find("stylesheet.xsl): "), std::string::npos) << log;
  const std::string tail = "    hi\n";
  // The sizes are unsigned, so with a shorter log the subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
}

// Keeps what the events said, as text, in the order they came.
class RecordingListener : public TraceListener {
public:
  // Writes the stylesheet element, then the current node after an @, with "-" standing for no
  // current node. The root template run on the document thus becomes "xsl:template@#document".
  void trace(const TracerEvent &event) override {
    const KestroNode *node = event.m_executionContext.getCurrentNode();
    traces.push_back(narrow(event.m_styleNode.getElementName()) + "@" +
                     (node == nullptr ? std::string("-") : narrow(node->getNodeName())));
  }
  // Builds one line per selection: element, attribute and expression, the numeric kind, then the
  // value. Everything is copied into strings during the call, so a test can compare the lines
  // after the transform has ended.
  void selected(const SelectionEvent &event) override {
    std::string text = narrow(event.m_styleNode.getElementName()) + " " +
                       narrow(event.m_attributeName) + "=" + narrow(event.m_xpathExpression) +
                       " kind " + std::to_string(event.m_type) + ":";
    // Nodes can come from the event's own list or from a node-set value. Both end up in one
    // pointer, so they are printed alike, and null means there are no nodes to print.
    const NodeRefListBase *nodes = event.m_nodeList;
    // The kind is checked before m_selection is dereferenced, so a boolean event never touches
    // that pointer.
    if (event.m_type == SelectionEvent::eValue &&
        event.m_selection->getType() == XObject::eTypeNodeSet) {
      nodes = &event.m_selection->nodeset();
    }
    if (nodes != nullptr) {
      // Each node adds its name and its data, so the element <b>1</b> is recorded as " [b=1]". An
      // empty list adds nothing after the colon.
      for (NodeRefListBase::size_type i = 0; i < nodes->getLength(); ++i) {
        KestroDOMString value;
        DOMServices::getNodeData(*nodes->item(i), value);
        text += " [" + narrow(nodes->item(i)->getNodeName()) + "=" + narrow(value) + "]";
      }
    } else if (event.m_type == SelectionEvent::eBoolean) {
      text += event.m_boolean ? " true" : " false";
    } else if (event.m_type == SelectionEvent::eValue) {
      // Values other than node-sets are quoted in their string form, which keeps an empty string
      // visible as ''.
      text += " '" + narrow(event.m_selection->str()) + "'";
    }
    selections.push_back(text);
  }
  // Starts with the numeric event type and then appends only the parts that apply. A
  // four-character text event reads "5 chars=text 0+4", where 0 is the start and 4 the length.
  void generated(const GenerateEvent &event) override {
    std::string text = std::to_string(event.m_eventType);
    if (!event.m_name.empty()) {
      text += " name=" + narrow(event.m_name);
    }
    if (event.m_eventType == GenerateEvent::EVENTTYPE_CHARACTERS ||
        event.m_eventType == GenerateEvent::EVENTTYPE_CDATA) {
      text += " chars=" + narrow(event.m_characters) + " " + std::to_string(event.m_start) +
              "+" + std::to_string(event.m_length);
    }
    if (event.m_eventType == GenerateEvent::EVENTTYPE_STARTELEMENT) {
      // The cast makes both arms int, so a missing attribute list prints as -1 and stays distinct
      // from an empty one, which prints as 0.
      text += " atts=" + std::to_string(event.m_pAtts == nullptr ? -1 : int(event.m_pAtts->getLength()));
    }
    if (!event.m_data.empty()) {
      text += " data=" + narrow(event.m_data);
    }
    generations.push_back(text);
  }
  std::vector<std::string> traces;
  std::vector<std::string> selections;
  std::vector<std::string> generations;
};

// The expected order also pins evaluation order. The global g is evaluated when the first xsl:when
// needs it, so its entry comes after the for-each, and it appears once although two tests read it.
// The with-param value is worked out before the apply-templates selection is reported.
TEST(TraceTest, SelectionEventsCarryTheExpressionAndTheValue) {
  RecordingListener listener;
  StylesheetRunner runner;
  runner.setTraceListener(&listener);
  const RunnerResult result = runner.run(
      sheet("<xsl:variable name='g' select='count(//b)'/>"
            "<xsl:template match='/'>"
            "<xsl:for-each select='doc/b'><xsl:copy-of select='@id'/></xsl:for-each>"
            "<xsl:choose><xsl:when test='$g = 5'/><xsl:when test='$g = 2'>"
            "<xsl:apply-templates select='doc/b[2]'><xsl:with-param name='p' select=\"'w'\"/>"
            "</xsl:apply-templates></xsl:when></xsl:choose></xsl:template>"
            "<xsl:template match='b'><xsl:param name='p'/><xsl:value-of select='concat($p, .)'/>"
            "</xsl:template>",
            "<xsl:output method='text'/>"),
      "<doc><b id='x'>1</b><b id='y'>2</b></doc>");
  ASSERT_TRUE(result.ok) << result.failure;
  // The parameter 'w' joined to the second b's text "2". The copied id attributes add nothing to
  // text output.
  EXPECT_EQ(result.output, "w2");
  EXPECT_EQ(listener.selections,
            (std::vector<std::string>{
                "xsl:for-each select=doc/b kind 3: [b=1] [b=2]",
                "xsl:copy-of select=@id kind 3: [id=x]",
                "xsl:copy-of select=@id kind 3: [id=y]",
                "xsl:variable select=count(//b) kind 3: '2'",
                "xsl:when test=$g = 5 kind 1: false",
                "xsl:when test=$g = 2 kind 1: true",
                "xsl:with-param select='w' kind 3: 'w'",
                "xsl:apply-templates select=doc/b[2] kind 3: [b=2]",
                "xsl:value-of select=concat($p, .) kind 3: 'w2'",
            }));
}

// The sequence has exactly one characters event: the empty xsl:text after the value-of must not
// produce a second, zero-length one.
TEST(TraceTest, GenerateEventsCarryTheCharactersAndTheElements) {
  RecordingListener listener;
  StylesheetRunner runner;
  runner.setTraceListener(&listener);
  const RunnerResult result = runner.run(
      sheet("<xsl:template match='/'><xsl:variable name='frag'><f>not the result</f>"
            "</xsl:variable><r a='1'><xsl:value-of select='doc'/><xsl:text/>"
            "<xsl:comment>c</xsl:comment></r></xsl:template>"),
      "<doc>text</doc>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "<r a=\"1\">text<!--c--></r>");
  EXPECT_EQ(listener.generations,
            (std::vector<std::string>{"1", "3 name=r atts=1", "5 chars=text 0+4", "8 data=c",
                                      "4 name=r", "2"}));
  // The fragment built for the variable is not the result: no events for it.
  EXPECT_EQ(listener.traces.front(), "xsl:template@#document");
}

TEST(TraceTest, AnEmptyCharacterRangeReadsNothing) {
  // A buffer with no terminator after its last unit: a zero-length event at its end
  // must not look at the unit past it.
  std::vector<KestroDOMChar> units{u'a', u'b'};
  // Start 2 with length 0 is the position just past both units, a valid empty range that has
  // nothing readable behind it.
  const GenerateEvent atEnd(GenerateEvent::EVENTTYPE_CHARACTERS, KestroMemMgrs::getDefault(),
                            units.data(), 2, 0);
  EXPECT_TRUE(atEnd.m_characters.empty());
  EXPECT_EQ(atEnd.m_start, 2u);
  EXPECT_EQ(atEnd.m_length, 0u);
  // The cast gives the null the type of a character pointer. With length 0 it must yield empty
  // text as well.
  const GenerateEvent none(GenerateEvent::EVENTTYPE_CDATA, KestroMemMgrs::getDefault(),
                           static_cast<const KestroDOMChar *>(nullptr), 0, 0);
  EXPECT_TRUE(none.m_characters.empty());
  // Start 1 and length 1 pick only the second unit, which shows that the start offset is applied
  // and that the length, not a terminator, ends the text.
  const GenerateEvent middle(GenerateEvent::EVENTTYPE_CHARACTERS, KestroMemMgrs::getDefault(),
                             units.data(), 1, 1);
  EXPECT_EQ(narrow(middle.m_characters), "b");
}

// Prints each selected node-set as TracerEvent does.
class PrintingListener : public TraceListener {
public:
  void trace(const TracerEvent &) override {}
  void selected(const SelectionEvent &event) override {
    // Only node-set values can be handed to nodeset() here; strings, numbers and booleans are
    // skipped.
    if (event.m_type == SelectionEvent::eValue &&
        event.m_selection->getType() == XObject::eTypeNodeSet) {
      KestroDOMString text;
      TracerEvent::printNodeList(event.m_selection->nodeset(), text);
      printed.push_back(narrow(text));
    }
  }
  void generated(const GenerateEvent &) override {}
  std::vector<std::string> printed;
};

TEST(TraceTest, NodeListsPrintAddressesNamesAndAttributeValues) {
  PrintingListener listener;
  StylesheetRunner runner;
  runner.setTraceListener(&listener);
  // The union is written as b, @id, text(), but a for-each visits nodes in document order, so the
  // text t comes first, then b, then its attribute.
  const RunnerResult result = runner.run(
      sheet("<xsl:template match='/'><xsl:for-each select='doc/b | doc/b/@id | doc/text()'>"
            "<xsl:value-of select='.'/></xsl:for-each>"
            "<xsl:for-each select='doc/none'><xsl:value-of select='.'/></xsl:for-each>"
            "</xsl:template>",
            "<xsl:output method='text'/>"),
      "<doc>t<b id='x'>1</b></doc>");
  ASSERT_TRUE(result.ok) << result.failure;
  // Guards the use of printed[0] and printed.back(), and makes sure they are two different
  // entries.
  ASSERT_GE(listener.printed.size(), 2u);
  const std::string address = "0x[0-9a-f]+";
  // Addresses change from run to run, so a pattern stands in for them. Each form of entry is
  // covered: #text, <b> in angle brackets, and the attribute with its value as id=x.
  EXPECT_TRUE(std::regex_match(listener.printed[0],
                               std::regex(address + "\\[" + address + " #text, " + address +
                                          " <b>, " + address + " id=x\\]")))
      << listener.printed[0];
  // The for-each over doc/none selects nothing, so its body never runs and its own empty list,
  // printed as a bare pair of brackets, is the last entry.
  EXPECT_TRUE(std::regex_match(listener.printed.back(), std::regex(address + "\\[\\]")))
      << listener.printed.back();
}

class KestroTransformerTraceTest : public ::testing::Test {
protected:
  // Runs once before the first test of the fixture, and so before any m_transformer is
  // constructed; the matching terminate runs after the last one has been destroyed.
  static void SetUpTestSuite() { KestroTransformer::initialize(); }
  static void TearDownTestSuite() { KestroTransformer::terminate(); }

  // Transforms the same input each time. The streams are built afresh because a run consumes them,
  // while the transformer and its registered listeners carry over from one call to the next.
  std::string run() {
    std::istringstream xsl(sheet("<xsl:template match='/'><out><xsl:value-of select='doc'/>"
                                 "</out></xsl:template>"));
    std::istringstream xml("<doc>v</doc>");
    std::ostringstream out;
    XSLTResultTarget target(out);
    EXPECT_EQ(m_transformer.transform(XSLTInputSource(&xml), XSLTInputSource(&xsl), target), 0)
        << m_transformer.getLastError();
    return out.str();
  }

  KestroTransformer m_transformer;
};

// Uses one transformer for three runs with the same listener registered once, then twice, then not
// at all.
TEST_F(KestroTransformerTraceTest, ListenersAddedTwiceHearTwiceAndRemovalStopsEvents) {
  RecordingListener listener;
  m_transformer.addTraceListener(&listener);
  EXPECT_EQ(run(), "<out>v</out>");
  // A copy, because the recorded list is cleared and filled again by the next run.
  const std::vector<std::string> once = listener.generations;
  EXPECT_EQ(once, (std::vector<std::string>{"1", "3 name=out atts=0", "5 chars=v 0+1",
                                            "4 name=out", "2"}));
  EXPECT_EQ(listener.selections.size(), 1u);

  listener.generations.clear();
  m_transformer.addTraceListener(&listener);
  EXPECT_EQ(run(), "<out>v</out>");
  EXPECT_EQ(listener.generations.size(), 2 * once.size());
  // Equal neighbours show that each event reaches both registrations before the next event is
  // sent; two separate passes would put "1" beside "3 name=out atts=0".
  EXPECT_EQ(listener.generations[0], listener.generations[1]);

  // One call removes one registration, so two calls are needed and both must report success.
  // Afterwards the transformer no longer refers to the local listener.
  EXPECT_TRUE(m_transformer.removeTraceListener(&listener));
  EXPECT_TRUE(m_transformer.removeTraceListener(&listener));
  listener.generations.clear();
  // These two were not cleared before the second run, so they still hold entries that would spoil
  // the checks below.
  listener.selections.clear();
  listener.traces.clear();
  EXPECT_EQ(run(), "<out>v</out>");
  EXPECT_TRUE(listener.generations.empty());
  EXPECT_TRUE(listener.selections.empty());
  EXPECT_TRUE(listener.traces.empty());
}

} // namespace
} // namespace kestro::testing
