// document() through real stylesheets over the fixtures in data/engine/document: which
// base each reference resolves against, fragments, documents that cannot be loaded
// (missing, not well-formed, a network URL that must not be fetched), document(''),
// and one load per URL per transform.
#include "../support/HostedTransform.hpp"
#include "../support/StylesheetRunner.hpp"
#include "../support/TestStrings.hpp"

#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/sax/EntityResolver.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace kestro::testing {
namespace {

const std::string kData = std::string(KESTRO_TEST_DATA) + "/engine/document/";
// The stylesheet texts below stand in the fixture directory, so relative references in
// string arguments resolve there.
const std::string kStylesheetURI = kData + "stylesheet.xsl";

// The body is pasted in unescaped, so it must already be well-formed XSLT. The single template
// matches the root, so the body runs once per source document, and text output keeps an XML
// declaration out of the compared results.
std::string sheet(const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text'/><xsl:template match='/'>" +
         body + "</xsl:template></xsl:stylesheet>";
}

// The select attribute is delimited by double quotes, so string literals inside the expression
// must use single quotes, and characters such as < or & would have to be written as entities.
std::string valueOf(const std::string &expression) {
  return "<xsl:value-of select=\"" + expression + "\"/>";
}

// The static local is built on the first call and then shared by every test in the process, so
// anything the runner keeps is carried from one test to the next.
StylesheetRunner &runner() {
  static StylesheetRunner s_runner;
  return s_runner;
}

RunnerResult run(const std::string &body, const std::string &source = "<r/>") {
  return runner().run(sheet(body), source, {}, kStylesheetURI);
}

// The members point at string literals and own nothing. The name becomes the suffix of the
// generated test name, so it must be unique within its suite and hold only letters, digits and
// underscores.
struct LoadCase {
  const char *name;
  const char *body;
  const char *expected;
};

class DocumentLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P(DocumentLoads, WithoutWarnings) {
  const LoadCase &c = GetParam();
  const RunnerResult result = run(c.body);
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected);
  // The message operand is evaluated only when the expectation fails, that is when there is at
  // least one warning, so front() is not reached on an empty list.
  EXPECT_TRUE(result.warnings().empty()) << result.warnings().front();
}

// The loops print names in the order the processor gives the nodes. In FragmentsOfOneDocument the
// first name is empty because that node is a document root, and the two items come out in document
// order although i2 is asked for before i1. LoadOrderAndNoDuplicates gives "c;a;", but
// EarlierLoadComesFirst gives "1a;c;" from the same list: count($first) prints the 1 and makes
// sure a.xml is loaded before the loop asks for both.
INSTANTIATE_TEST_SUITE_P(
    Resolution, DocumentLoads,
    ::testing::Values(
        // A string resolves against the stylesheet module.
        LoadCase{"RelativeToTheStylesheet",
                 "<xsl:value-of select=\"document('a.xml')/a/item[1]\"/>", "one"},
        LoadCase{"DotSegmentsRemoved",
                 "<xsl:value-of select=\"document('sub/../sub/./c.xml')/c\"/>", "C"},
        // Each node of a node-set resolves against its own document: sub/b.xml names
        // ../a.xml and c.xml, relative to sub/.
        LoadCase{"NodeAgainstItsDocument",
                 "<xsl:value-of select=\"document(document('a.xml')/a/ref)/b/text\"/>", "B"},
        LoadCase{"NodesAgainstTheirDocument",
                 "<xsl:for-each select=\"document(document('sub/b.xml')/b/ref)\">"
                 "<xsl:value-of select='name(*)'/>;</xsl:for-each>",
                 "a;c;"},
        // With a second argument, its first node's document is the base for all.
        LoadCase{"SecondArgumentGivesTheBase",
                 "<xsl:value-of select=\"document('c.xml', document('sub/b.xml'))/c\"/>", "C"},
        LoadCase{"SecondArgumentBaseForNodes",
                 "<xsl:value-of select=\"count(document(document('list.xml')/l/u, "
                 "document('a.xml')/a/item))\"/>",
                 "2"},
        // Fragment identifiers select the element with that ID.
        LoadCase{"Fragment", "<xsl:value-of select=\"document('a.xml#i2')\"/>", "two"},
        LoadCase{"FragmentsOfOneDocument",
                 "<xsl:for-each select=\"document(document('list.xml')/l/u[2]) | "
                 "document('a.xml#i2') | document('a.xml#i1')\">"
                 "<xsl:value-of select='name()'/>;</xsl:for-each>",
                 ";item;item;"},
        // Documents come in the order they were first loaded, each once.
        LoadCase{"LoadOrderAndNoDuplicates",
                 "<xsl:for-each select=\"document(document('list.xml')/l/u)\">"
                 "<xsl:value-of select='name(*)'/>;</xsl:for-each>",
                 "c;a;"},
        LoadCase{"EarlierLoadComesFirst",
                 "<xsl:variable name='first' select=\"document('a.xml')\"/>"
                 "<xsl:value-of select='count($first)'/>"
                 "<xsl:for-each select=\"document(document('list.xml')/l/u)\">"
                 "<xsl:value-of select='name(*)'/>;</xsl:for-each>",
                 "1a;c;"},
        LoadCase{"EmptyItemsOfANodeSetAreSkipped",
                 "<xsl:value-of select=\"count(document(document('a.xml')//item/@missing | "
                 "document('list.xml')/l/u[1]))\"/>",
                 "1"}),
    [](const ::testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.name); });

// The expression /.. is the parent of the root and so always an empty node-set. An absolute
// reference needs no base, so this must load silently, whereas the relative reference in the
// RelativeWithEmptyBaseNodeSet case warns.
TEST(DocumentFunction, AbsoluteReferenceWithEmptyBaseNodeSet) {
  // Written out in full because xsl:param has to be a top-level element, and sheet() can only fill
  // the template.
  const std::string stylesheet =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:output method='text'/><xsl:param name='dir'/><xsl:template match='/'>" +
      valueOf("document(concat('file://', $dir, 'sub/c.xml'), /..)/c") +
      "</xsl:template></xsl:stylesheet>";
  // The inner quotes make the parameter value an XPath string literal; without them the path would
  // be read as an expression. A data directory with a single quote in its name would end the
  // literal early.
  const RunnerResult result =
      runner().run(stylesheet, "<r/>", {{"dir", "'" + kData + "'"}}, kStylesheetURI);
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "C");
  EXPECT_TRUE(result.warnings().empty()) << result.warnings().front();
}

// A union merges nodes by identity, not by content, so a count of 1 shows that both calls returned
// the same root node. Two separately parsed copies of a.xml would count 2.
TEST(DocumentFunction, OneLoadPerURLPerTransform) {
  // Pairs of expression and expected text. The fifth row shows that a fragment selects a node
  // inside the tree already loaded. The last row is the control: two different documents must
  // still count 2.
  const char *const expressions[][2] = {
      {"count(document('a.xml') | document('a.xml'))", "1"},
      {"count(document('a.xml') | document('./a.xml') | document('sub/../a.xml'))", "1"},
      // The same document reached through another document's reference.
      {"count(document('a.xml') | document(document('sub/b.xml')/b/ref[1]))", "1"},
      {"generate-id(document('a.xml')) = generate-id(document('sub/../a.xml'))", "true"},
      {"generate-id(document('a.xml')/a/item[2]) = generate-id(document('a.xml#i2'))", "true"},
      {"count(document('a.xml') | document('sub/c.xml'))", "2"},
  };
  // Each row gets a transform of its own, so no row can pass thanks to a document loaded by an
  // earlier one.
  for (const auto &expression : expressions) {
    const RunnerResult result = run(valueOf(expression[0]));
    ASSERT_TRUE(result.ok) << result.failure;
    EXPECT_EQ(result.output, expression[1]) << expression[0];
  }
}

// The for-each makes a node of sub/c.xml the context, yet the string 'a.xml' must still resolve
// against the stylesheet and give the node already held in $first. The loop runs once, so the
// output is a single 1; a second load would make it 2.
TEST(DocumentFunction, VariableAndSecondCallShareNodes) {
  const RunnerResult result =
      run("<xsl:variable name='first' select=\"document('a.xml')\"/>"
          "<xsl:for-each select=\"document('sub/c.xml')\">"
          "<xsl:value-of select=\"count($first | document('a.xml'))\"/></xsl:for-each>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1");
}

TEST(DocumentFunction, DocumentOfTheStylesheetModule) {
  // Run from disk and not from a string, so the stylesheet's own URL names a real file that can be
  // read again.
  const RunnerResult result = runner().runFile(kData + "self.xsl", "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "red;green;1/1");
  EXPECT_TRUE(result.warnings().empty()) << result.warnings().front();
}

// Disabled until the locators of elements read from an included file carry that file's
// system id: today they carry the including module's, so the included module's
// relative references and document('') resolve against the includer.
TEST(DocumentFunction, IncludedModuleIsItsOwnBaseAndDocument) {
  const RunnerResult result = runner().runFile(kData + "including.xsl", "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "one/C/1/name");
  EXPECT_TRUE(result.warnings().empty()) << result.warnings().front();
}

// With one argument an empty string means the stylesheet itself. With two it adds no node and no
// warning, even though the second argument supplies a usable base.
TEST(DocumentFunction, EmptyStringInTheTwoArgumentFormIsSkipped) {
  const RunnerResult result = run(valueOf("count(document('', document('a.xml')))"));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "0");
  EXPECT_TRUE(result.warnings().empty());
}

// --- what cannot be loaded -------------------------------------------------------------------

struct FailureCase {
  const char *name;
  // Placed inside count() by the test, so it must evaluate to a node-set and must not contain
  // double quotes.
  const char *expression;
  // The warning that must be among those reported.
  std::string warning;
};

class DocumentFailures : public ::testing::TestWithParam<FailureCase> {};

// A failed load is recoverable: the transform succeeds, the call yields an empty node-set that
// counts 0, and the text "|after" shows that output continues past it.
TEST_P(DocumentFailures, WarnAndGiveNothing) {
  const FailureCase &c = GetParam();
  const RunnerResult result = run(valueOf(std::string("count(") + c.expression + ")") + "|after");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "0|after");
  // The whole list is searched because one failure can report several warnings, such as the
  // parser's own message before the load failure. The match is on the full text, not on a part of
  // it.
  bool found = false;
  for (const std::string &warning : result.warnings()) {
    found = found || warning == c.warning;
  }
  // This can fail with no warnings at all, so the emptiness check is needed before front().
  EXPECT_TRUE(found) << c.warning << "\n first warning: "
                     << (result.warnings().empty() ? "none" : result.warnings().front());
}

// The base as messages print it: the plain path handed to the runner comes back as a file: URL.
const std::string kBase = "file://" + kStylesheetURI;

// Messages about relative references name the base, after two spaces that are part of the text;
// those about absolute URLs do not. In MissingAgainstSecondArgument the base is a.xml, so c.xml is
// looked for beside it and not in sub/, where the fixture is. FragmentNotFound names the document
// without its fragment, since the document itself did load.
INSTANTIATE_TEST_SUITE_P(
    Failures, DocumentFailures,
    ::testing::Values(
        FailureCase{"MissingFile", "document('missing.xml')",
                    "The document 'missing.xml' could not be loaded.  (Base URI: '" + kBase + "')"},
        FailureCase{"MissingAgainstSecondArgument", "document('c.xml', document('a.xml'))",
                    "The document 'c.xml' could not be loaded.  (Base URI: 'file://" + kData +
                        "a.xml')"},
        FailureCase{"NotWellFormed", "document('broken.xml')",
                    "The document 'broken.xml' could not be loaded.  (Base URI: '" + kBase + "')"},
        FailureCase{"NetworkURL", "document('http://127.0.0.1:9/x.xml')",
                    "The document 'http://127.0.0.1:9/x.xml' could not be loaded."},
        FailureCase{"FileURLOnAnotherHost", "document('file://example.org/etc/hosts')",
                    "The document 'file://example.org/etc/hosts' could not be loaded."},
        FailureCase{"RelativeWithEmptyBaseNodeSet", "document('a.xml', /..)",
                    "Cannot resolve a relative URI when the node-set provided as the second "
                    "argument to the 'document' function is empty."},
        FailureCase{"FragmentNotFound", "document('a.xml#nope')",
                    "The fragment 'nope' was not found in the document 'a.xml'."}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(DocumentFunction, ParserProblemsAreWarnings) {
  const RunnerResult result = run(valueOf("count(document('broken.xml'))"));
  ASSERT_TRUE(result.ok) << result.failure;
  // The parser's own report comes before the load failure.
  ASSERT_GE(result.warnings().size(), 2u);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // leaves out the base URI that follows.
  EXPECT_EQ(result.warnings().back().rfind("The document 'broken.xml' could not be loaded.", 0),
            0u);
  // Even though the document is not well-formed, nothing may surface as an error, since the
  // transform carries on.
  EXPECT_TRUE(result.errors().empty());
}

TEST(DocumentFunction, EveryCallReportsItsFailedLoad) {
  // A failed load is not remembered as a document: the second call tries and warns
  // again rather than answering from the cache.
  const RunnerResult result =
      run(valueOf("count(document('missing.xml'))") + valueOf("count(document('missing.xml'))"));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "00");
  const std::string expected = "The document 'missing.xml' could not be loaded.  (Base URI: '" +
                               std::string("file://") + kStylesheetURI + "')";
  // Only exact matches are counted, because each failed load also adds a warning about the URL it
  // tried.
  int count = 0;
  for (const std::string &warning : result.warnings()) {
    count += warning == expected ? 1 : 0;
  }
  EXPECT_EQ(count, 2);
}

TEST(DocumentFunction, OneReferenceResolvesAgainstEachBase) {
  // 'c.xml' names sub/c.xml against sub/b.xml and nothing against the stylesheet, in
  // whichever order and however often the two are asked for.
  const std::string inSub = "count(document('c.xml', document('sub/b.xml'))/c)";
  const std::string atTop = "count(document('c.xml'))";
  // The calls interleave so that each kind follows the other and also itself. Top-level calls give
  // 0 and those based in sub/ give 1, hence "010110". A cache keyed on the text 'c.xml' alone
  // would let one answer leak into the other.
  const RunnerResult result = run(valueOf(atTop) + valueOf(inSub) + valueOf(atTop) +
                                  valueOf(inSub) + valueOf(inSub) + valueOf(atTop));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "010110");
  // Each failed load reports the URL it tried, then the reference and its base.
  const std::string tried = "The document 'file://" + kData + "c.xml' could not be loaded";
  const std::string failed = "The document 'c.xml' could not be loaded.  (Base URI: 'file://" +
                             kStylesheetURI + "')";
  std::vector<std::string> expected;
  // Three top-level calls fail with two warnings each, six in all. Comparing the whole list also
  // proves that the three calls based in sub/ warn about nothing.
  for (int i = 0; i < 3; ++i) {
    expected.push_back(tried);
    expected.push_back(failed);
  }
  EXPECT_EQ(result.warnings(), expected);
}

// A listening socket proves that no connection is attempted for an http: URL.
TEST(DocumentFunction, NetworkURLIsNeverFetched) {
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so the test cannot clash with a service already
  // running.
  address.sin_port = 0;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  // Must come before the transform: once the socket listens, the system completes incoming
  // connections into the queue without an accept, so an attempted fetch leaves a trace to find
  // later.
  ASSERT_EQ(::listen(server, 4), 0);
  socklen_t length = sizeof address;
  // The chosen port is known only after bind, and the URL below needs it.
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.xml";

  // The URL is tried both as the reference and as the source of the base. In the second call the
  // inner document() gives an empty node-set, so sub/c.xml has no base and also counts 0.
  const RunnerResult result = run(valueOf("count(document('" + url + "'))") +
                                  valueOf("count(document('sub/c.xml', document('" + url + "')))"));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "00");
  ASSERT_FALSE(result.warnings().empty());
  EXPECT_EQ(result.warnings()[0], "The document '" + url + "' could not be loaded.");

  ::fcntl(server, F_SETFL, O_NONBLOCK);
  // The socket is non-blocking by now, so accept returns -1 at once when the queue is empty. A
  // blocking accept would hang the test in exactly the case that should pass.
  const int connection = ::accept(server, nullptr, nullptr);
  EXPECT_LT(connection, 0) << "the processor connected to " << url;
  if (connection >= 0) {
    ::close(connection);
  }
  ::close(server);
}

TEST(DocumentFunction, DocumentOfAStylesheetWithoutAFileWarns) {
  // The stylesheet text has a system id that names no file: reading it again fails.
  const RunnerResult result = runner().run(sheet(valueOf("count(document(''))")), "<r/>", {},
                                           kData + "no-such-stylesheet.xsl");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "0");
  ASSERT_FALSE(result.warnings().empty());
  // The message gives the absolute URL in place of the empty reference, and no base URI.
  EXPECT_EQ(result.warnings().back(),
            "The document 'file://" + kData + "no-such-stylesheet.xsl' could not be loaded.");
}

// --- a host's entity resolver ---------------------------------------------------------------

// Supplies one resource under an http: URL and records every request.
class OneResourceResolver : public tovra::EntityResolver {
public:
  // Returning null declines the request and leaves it to the processor's own rules: a file: URL is
  // then read from disk, while an http: URL fails to load. A returned source is allocated here and
  // not kept, so whoever receives it has to free it.
  tovra::InputSource *resolveEntity(const tovra::XMLCh *const,
                                    const tovra::XMLCh *const systemId) override {
    const std::string id = narrowUnits(systemId);
    // Recorded before the check, so declined requests are listed too, in the order they were made.
    requests.push_back(id);
    if (id != "http://example.org/remote.xml") {
      return nullptr;
    }
    // Static, so the bytes stay valid after this method has returned and the source is being
    // parsed.
    static const char s_text[] = "<remote><v>R</v></remote>";
    // The size leaves out the terminating null: the array has 26 bytes and the document 25. A null
    // after the root element would make the text not well-formed.
    return new tovra::MemBufInputSource(reinterpret_cast<const tovra::XMLByte *>(s_text),
                                        sizeof s_text - 1, id.c_str());
  }
  std::vector<std::string> requests;
};

TEST(DocumentFunctionHost, EntityResolverSuppliesOtherSchemes) {
  OneResourceResolver resolver;
  HostSettings settings;
  // Only a pointer is stored, so the resolver has to outlive the run.
  settings.entityResolver = &resolver;
  const HostedResult result =
      runHosted(sheet(valueOf("document('http://example.org/remote.xml')/remote/v") + "/" +
                      valueOf("count(document('http://example.org/remote.xml') | "
                              "document('http://example.org/./remote.xml'))") +
                      "/" + valueOf("count(document('http://example.org/other.xml'))") + "/" +
                      valueOf("document('sub/c.xml')")),
                kStylesheetURI, settings);
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "R/1/0/C");
  // Asked once per absolute URL: the second load of remote.xml came from the cache.
  const std::vector<std::string> expected = {"http://example.org/remote.xml",
                                             "http://example.org/other.xml",
                                             "file://" + kData + "sub/c.xml"};
  // Five document() calls lead to three requests. The form with /./ is normalized before the
  // lookup, so it neither reaches the resolver nor counts as a second document.
  EXPECT_EQ(resolver.requests, expected);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], "The document 'http://example.org/other.xml' could not be loaded.");
}

// --- errors ------------------------------------------------------------------------------------

TEST(DocumentFunction, SecondArgumentMustBeANodeSet) {
  // Here the second argument is a string. Unlike a failed load this is an error: the transform
  // stops and the text arrives as the failure, not as a warning.
  const RunnerResult result = run(valueOf("count(document('a.xml', 'a.xml'))"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "The second argument to the function 'document()' must be a node-set.");
}

TEST(DocumentFunction, WrongArgumentCount) {
  // No argument and three arguments lie just outside the accepted range on either side.
  for (const char *expression : {"count(document())", "count(document('a', /, /))"}) {
    const RunnerResult result = run(valueOf(expression));
    EXPECT_FALSE(result.ok) << expression;
    EXPECT_EQ(result.failure, "The function 'document()' accepts one or two arguments.");
  }
}

// --- one compiled stylesheet, two transforms ----------------------------------------------------

TEST(DocumentFunction, EachTransformLoadsAfresh) {
  // No stylesheet URI is passed to runTwice below, so the references are absolute file: URLs that
  // need no base.
  const std::string stylesheet =
      sheet(valueOf("document('file://" + kData + "a.xml')/a/item[2]") + "/" +
            valueOf("count(document('file://" + kData + "a.xml') | document('file://" + kData +
                    "sub/../a.xml'))"));
  const std::vector<RunnerResult> results = runner().runTwice(stylesheet, "<r/>", "<s/>");
  ASSERT_EQ(results.size(), 2u);
  for (const RunnerResult &result : results) {
    ASSERT_TRUE(result.ok) << result.failure;
    // The expressions never look at the source document, so both transforms must print the same:
    // the second item's text, then 1 for two spellings of one URL.
    EXPECT_EQ(result.output, "two/1");
  }
}

} // namespace
} // namespace kestro::testing
