/*
 * Checks KestroXPathException and XSLTProcessorException, and the text they build to report an
 * error. The shared fixture starts the message loader before a test and stops it afterwards, and
 * supplies one memory manager, one message and one result buffer. Locators with fixed answers feed
 * known positions into the exceptions; the tests then read the stored values back or compare the
 * whole formatted report. The member defaultFormat is expected to replace the buffer's contents,
 * while the static forms append to it, so the tests of the static forms seed or clear the buffer
 * first.
 */
#include "kestro/foundation/KestroMemMgrs.hpp"
#include "kestro/foundation/KestroMessageLoader.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/foundation/XSLTProcessorException.hpp"

#include <gtest/gtest.h>

#include <string>

using kestro::KestroDOMChar;
using kestro::KestroDOMString;
using kestro::KestroLocator;
using kestro::KestroMemMgrs;
using kestro::KestroMessageLoader;
using kestro::KestroXPathException;
using kestro::MemoryManager;
using kestro::XSLException;
using kestro::XSLTProcessorException;
using tovra::XMLCh;
using tovra::XMLFileLoc;

namespace {

// Passes the length along, so that a zero unit inside the text would be kept and compared instead
// of ending it.
std::u16string str(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

// Answers the same position on each query. It keeps the systemId pointer without copying the text,
// so the caller's buffer must outlive the use of the locator.
class FixedLocator : public tovra::Locator {
public:
  FixedLocator(const XMLCh *systemId, XMLFileLoc line, XMLFileLoc column)
      : m_systemId(systemId), m_line(line), m_column(column) {}
  // A recognisable text: if an exception took its URI from the public id, the exact comparisons
  // below would fail.
  const XMLCh *getPublicId() const override { return u"public id is never used"; }
  const XMLCh *getSystemId() const override { return m_systemId; }
  XMLFileLoc getLineNumber() const override { return m_line; }
  XMLFileLoc getColumnNumber() const override { return m_column; }

private:
  const XMLCh *m_systemId;
  XMLFileLoc m_line;
  XMLFileLoc m_column;
};

const XMLFileLoc s_unknown = KestroLocator::getUnknownValue();

class Exceptions : public ::testing::Test {
protected:
  // Runs after the members below have been constructed and before the test body, so the loader is
  // up by the time a report is formatted.
  void SetUp() override { KestroMessageLoader::initialize(KestroMemMgrs::getDefault()); }
  void TearDown() override { KestroMessageLoader::terminate(); }

  // Must stay the first member: message and result are initialised from it, and initialisation
  // follows declaration order.
  MemoryManager &manager = KestroMemMgrs::getDefault();
  KestroDOMString message{u"Something broke.", manager};
  KestroDOMString result{manager};
};

TEST_F(Exceptions, TypeNames) {
  EXPECT_EQ(std::u16string(KestroXPathException(message, manager).getType()),
            u"KestroXPathException");
  EXPECT_EQ(std::u16string(XSLTProcessorException(message, manager).getType()),
            u"XSLTProcessorException");
  EXPECT_EQ(std::u16string(XSLTProcessorException::m_type), u"XSLTProcessorException");
}

TEST_F(Exceptions, WithoutLocatorTheReportIsTheBareMessage) {
  // With no locator argument the report has neither type name nor location. Passing a null locator
  // is a different case; the first row of the next test expects the long form for it.
  const KestroXPathException e(message, manager);
  EXPECT_EQ(str(e.getMessage()), u"Something broke.");
  EXPECT_TRUE(e.getURI().empty());
  EXPECT_EQ(e.getLineNumber(), s_unknown);
  EXPECT_EQ(e.getColumnNumber(), s_unknown);
  // Old text is put in first to show that the member form overwrites the buffer.
  result.assign(u"previous contents");
  EXPECT_EQ(str(e.defaultFormat(result)), u"Something broke.");
}

TEST_F(Exceptions, ReportNamesTypeMessageAndLocation) {
  const FixedLocator noURIUnknownLine(nullptr, s_unknown, s_unknown);
  const FixedLocator emptyURIUnknownLine(u"", s_unknown, s_unknown);
  const FixedLocator uriUnknownLine(u"file:///a.xsl", s_unknown, s_unknown);
  const FixedLocator noURIWithLine(nullptr, 3, 4);
  const FixedLocator uriWithLine(u"file:///a.xsl", 12, 5);
  // Zero must be printed as a known position, not taken for a missing one.
  const FixedLocator lineZero(u"b.xml", 0, 0);
  // Entity and position vary independently: a null and an empty system id both read as an unknown
  // entity, and a missing URI must not suppress a known line.
  const struct {
    const tovra::Locator *locator;
    std::u16string expected;
  } cases[] = {
      {nullptr, u"XSLTProcessorException: Something broke. (Occurred in an unknown entity, at an "
                u"unknown location.)"},
      {&noURIUnknownLine, u"XSLTProcessorException: Something broke. (Occurred in an unknown "
                          u"entity, at an unknown location.)"},
      {&emptyURIUnknownLine, u"XSLTProcessorException: Something broke. (Occurred in an unknown "
                             u"entity, at an unknown location.)"},
      {&uriUnknownLine, u"XSLTProcessorException: Something broke. (Occurred in entity "
                        u"'file:///a.xsl', at an unknown location.)"},
      {&noURIWithLine, u"XSLTProcessorException: Something broke. (Occurred in an unknown entity, "
                       u"at line 3, column 4.)"},
      {&uriWithLine, u"XSLTProcessorException: Something broke. (Occurred in entity "
                     u"'file:///a.xsl', at line 12, column 5.)"},
      {&lineZero, u"XSLTProcessorException: Something broke. (Occurred in entity 'b.xml', at "
                  u"line 0, column 0.)"},
  };
  for (const auto &c : cases) {
    const XSLTProcessorException e(message, manager, c.locator);
    // One result buffer serves all rows, which works because each call replaces what the row
    // before left in it.
    EXPECT_EQ(str(e.defaultFormat(result)), c.expected);
  }
}

TEST_F(Exceptions, LocationIsCopiedFromTheLocator) {
  const FixedLocator at(u"file:///m.xsl", 12, 5);
  const KestroXPathException e(message, manager, &at);
  EXPECT_EQ(str(e.getURI()), u"file:///m.xsl");
  EXPECT_EQ(e.getLineNumber(), 12U);
  EXPECT_EQ(e.getColumnNumber(), 5U);

  // An explicit null locator stores the same empty URI and unknown numbers as leaving the argument
  // out, so these fields alone cannot tell the two cases apart.
  const KestroXPathException none(message, manager, nullptr);
  EXPECT_TRUE(none.getURI().empty());
  EXPECT_EQ(none.getLineNumber(), s_unknown);
  EXPECT_EQ(none.getColumnNumber(), s_unknown);
}

TEST_F(Exceptions, OwnsCopiesOfItsTexts) {
  std::u16string uri = u"file:///x.xsl";
  const FixedLocator at(uri.c_str(), 1, 2);
  const XSLTProcessorException e(message, manager, &at);
  // Both sources change after construction. The new URI is as long as the old one, so it can be
  // written into the same buffer, and an exception that had kept the pointer would then read
  // y.xsl.
  message.assign(u"changed");
  uri.assign(u"file:///y.xsl");
  EXPECT_EQ(str(e.getMessage()), u"Something broke.");
  EXPECT_EQ(str(e.getURI()), u"file:///x.xsl");
}

TEST_F(Exceptions, CopiesAndThrowsAsValues) {
  const FixedLocator at(u"u.xsl", 7, 8);
  try {
    throw KestroXPathException(message, manager, &at);
  } catch (const XSLException &caught) {
    // The object is seen through its base class here, yet must still answer the name of the type
    // that was thrown.
    EXPECT_EQ(std::u16string(caught.getType()), u"KestroXPathException");
    EXPECT_EQ(&caught.getMemoryManager(), &manager);
    // The cast relies on the throw expression above naming exactly this type.
    const KestroXPathException copy(static_cast<const KestroXPathException &>(caught));
    EXPECT_EQ(str(copy.getMessage()), str(caught.getMessage()));
    EXPECT_EQ(str(copy.getURI()), u"u.xsl");
    EXPECT_EQ(copy.getLineNumber(), 7U);
    EXPECT_EQ(copy.getColumnNumber(), 8U);
    // Separate buffers keep the two reports independent, whatever order the arguments are
    // evaluated in.
    KestroDOMString other(manager);
    EXPECT_EQ(str(copy.defaultFormat(other)), str(caught.defaultFormat(result)));
  }
  // A copy must stay in the short form too. As the URI and the numbers look the same with a null
  // locator, the copy also has to carry over whether a locator was given.
  const XSLTProcessorException bare(message, manager);
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is under test.
  const XSLTProcessorException bareCopy(bare);
  EXPECT_EQ(str(bareCopy.defaultFormat(result)), u"Something broke.");
}

TEST_F(Exceptions, StaticFormsAppend) {
  const KestroDOMString uri(u"doc.xml", manager), type(u"T", manager), empty(manager);

  // The leading '>' must survive, which shows that the static form appends.
  result.assign(u">");
  XSLException::defaultFormat(message, uri, 1, 2, type, result);
  EXPECT_EQ(str(result),
            u">T: Something broke. (Occurred in entity 'doc.xml', at line 1, column 2.)");

  result.clear();
  // An empty type drops both the name and the colon after it, but the location clause remains.
  XSLException::defaultFormat(message, empty, s_unknown, s_unknown, empty, result);
  EXPECT_EQ(str(result),
            u"Something broke. (Occurred in an unknown entity, at an unknown location.)");

  result.clear();
  // Null URI and type pointers act like empty texts. The line is 2 to the power 64 minus 2, so it
  // must be formatted as an unsigned 64-bit number to come out with all its digits.
  XSLException::defaultFormat(u"m", nullptr, 18446744073709551614ULL, 9, nullptr, result);
  EXPECT_EQ(str(result),
            u"m (Occurred in an unknown entity, at line 18446744073709551614, column 9.)");

  // The pointer and length form reads only the given lengths.
  result.clear();
  const KestroDOMChar *text = u"abcdef";
  // The counts 3, 3 and 4 cut the texts to "abc", "uri" and "Type".
  XSLException::defaultFormat(text, 3, u"uri-and-more", 3, 10, 20, u"TypeName", 4, result);
  EXPECT_EQ(str(result), u"Type: abc (Occurred in entity 'uri', at line 10, column 20.)");
}

} // namespace
