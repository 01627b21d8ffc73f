// exsl:document: further result documents written by one transform.
#include "EngineExtensionsSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestro::testing {
namespace {

namespace fs = std::filesystem;

// Runs stylesheets whose exsl:document elements write files below a temporary directory, then
// checks the files, the main output and the failure text. run() makes a new session for each
// transform, tells its execution context where the main result lies and which directory is
// allowed, and wraps the body in a stylesheet with text output. A relative href is resolved
// against the main result's location, and with no limit given the directory of that location is
// the bound. This constant is the declaration that starts an XML document with default settings.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kSource = "<r><a id='one'>1</a><a id='two'>2</a></r>";

// Only the namespaces needed, so that result elements carry no other declarations.
std::string documentSheet(const std::string &body) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
         " xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>" +
         body + "</xsl:stylesheet>";
}

// The installed extensions last for the whole suite, while gtest builds a new fixture for each
// test, so every test starts with an empty directory of its own.
class EXSLTDocumentTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_installed = new InstalledExtensions(); }
  static void TearDownTestSuite() {
    delete s_installed;
    s_installed = nullptr;
  }
  /// Runs with the main result located at `base` and the given allowed directory.
  RunnerResult run(const std::string &templateBody, const std::string &base,
                   const std::string &limit = std::string()) {
    ExtensionSession session;
    // Both settings have to be in place before the session runs, since hrefs are resolved and
    // checked during the transform.
    session.executionContext().setOutputBase(KestroDOMString(base.c_str()));
    session.executionContext().setOutputDirectoryLimit(KestroDOMString(limit.c_str()));
    return session.run(documentSheet("<xsl:output method='text'/><xsl:template match='/'>" +
                                     templateBody + "</xsl:template>"),
                       kSource);
  }

  static InstalledExtensions *s_installed;
  TemporaryDirectory m_directory;
};

InstalledExtensions *EXSLTDocumentTest::s_installed = nullptr;

// The main output must read main|end with nothing between, which shows that the content of the
// documents doesn't leak into it. Each href is a value template, so the two a elements give
// parts/one.xml and parts/two.xml, and the directory parts is made on the way.
TEST_F(EXSLTDocumentTest, OneTransformWritesSeveralFiles) {
  const RunnerResult result =
      run("main<xsl:for-each select='//a'><exsl:document href='parts/{@id}.xml'>"
          "<part n='{.}'><xsl:value-of select='@id'/></part></exsl:document></xsl:for-each>"
          "<exsl:document href='page.html' method='html'><html><body><p>hi</p></body></html>"
          "</exsl:document>"
          "<exsl:document href='count.txt' method='text'>count=<xsl:value-of select='count(//a)'/>"
          "</exsl:document>"
          "<exsl:document href='bare.xml' omit-xml-declaration='yes' standalone='no'><b/>"
          "</exsl:document>|end",
          m_directory.file("main.txt"));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "main|end");
  EXPECT_EQ(filesBelow(m_directory.path()),
            (std::vector<std::string>{"bare.xml", "count.txt", "page.html", "parts/one.xml",
                                      "parts/two.xml"}));
  EXPECT_EQ(readFile(m_directory.file("parts/one.xml")), kDecl + "<part n=\"1\">one</part>");
  EXPECT_EQ(readFile(m_directory.file("parts/two.xml")), kDecl + "<part n=\"2\">two</part>");
  EXPECT_EQ(readFile(m_directory.file("count.txt")), "count=2");
  // Leaving out the declaration wins over standalone='no', which could only show inside a
  // declaration.
  EXPECT_EQ(readFile(m_directory.file("bare.xml")), "<b/>");
  const std::string html = readFile(m_directory.file("page.html"));
  EXPECT_NE(html.find("<p>hi</p>"), std::string::npos) << html;
  EXPECT_EQ(html.find("<?xml"), std::string::npos) << html;
}

TEST_F(EXSLTDocumentTest, ANestedDocumentIsPlacedRelativeToTheOneAroundIt) {
  // The inner name is relative to the outer document, not to the main result; and the
  // outer document's directory does not widen what the inner one may reach.
  const RunnerResult result =
      run("<exsl:document href='sub/outer.xml' omit-xml-declaration='yes'><outer/>"
          "<exsl:document href='inner.xml' omit-xml-declaration='yes'><inner/></exsl:document>"
          "</exsl:document>",
          m_directory.file("main.txt"));
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(filesBelow(m_directory.path()),
            (std::vector<std::string>{"sub/inner.xml", "sub/outer.xml"}));
  EXPECT_EQ(readFile(m_directory.file("sub/inner.xml")), "<inner/>");

  // Seen from deep/, one step up is still the allowed directory, and the second step leaves it.
  // The bound stays that of the main result even for a document inside another.
  const RunnerResult escaping =
      run("<exsl:document href='deep/outer.xml'><outer/>"
          "<exsl:document href='../../up.xml'><inner/></exsl:document></exsl:document>",
          m_directory.file("main.txt"));
  EXPECT_FALSE(escaping.ok);
  EXPECT_NE(escaping.failure.find("lies outside the directory"), std::string::npos)
      << escaping.failure;
}

TEST_F(EXSLTDocumentTest, OutputAttributesAreTheDocumentsOwn) {
  const RunnerResult result =
      run("<exsl:document href='latin.xml' encoding='ISO-8859-1' standalone='yes' "
          "doctype-system='d.dtd'><e>\xC3\xA9</e></exsl:document>"
          "<exsl:document href='{concat(\"ind\", \"ent\")}.xml' indent='yes'><a><b/></a>"
          "</exsl:document>",
          m_directory.file("main.txt"));
  ASSERT_TRUE(result.ok) << result.failure;
  // The e with an acute accent goes in as the two UTF-8 bytes C3 A9 and comes out as the single
  // byte E9 of ISO-8859-1. The doctype takes its name from the document's root element.
  EXPECT_EQ(readFile(m_directory.file("latin.xml")),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
            "<!DOCTYPE e SYSTEM \"d.dtd\">\r\n<e>\xE9</e>");
  // The main result's settings (here text) do not reach the document.
  EXPECT_EQ(readFile(m_directory.file("indent.xml")), kDecl + "\r\n<a>\r\n<b/>\r\n</a>\r\n");
}

TEST_F(EXSLTDocumentTest, PathsOutsideTheAllowedDirectoryAreRefused) {
  // The main result lies one level down, so that outside.xml, though forbidden, would still land
  // in the temporary directory, where a wrong write can be seen.
  const fs::path inner = m_directory.path() / "out";
  fs::create_directories(inner);
  const std::string outside = (m_directory.path() / "outside.xml").string();
  // The same forbidden file is named in four ways: directly, through a subdirectory that the dots
  // cancel, as an absolute path and as a file URL. The other rows have no local file to name:
  // another scheme, another host, an empty href, and a path that ends in a slash.
  const struct {
    std::string href;
    const char *expected;
  } cases[] = {
      {"../outside.xml", "lies outside the directory"},
      {"sub/../../outside.xml", "lies outside the directory"},
      {outside, "lies outside the directory"},
      {"file://" + outside, "lies outside the directory"},
      {"http://example.org/x.xml", "does not name a local file"},
      {"file://otherhost/tmp/x.xml", "does not name a local file"},
      {"", "does not name a local file"},
      {"dir/", "does not name a file"},
  };
  for (const auto &c : cases) {
    const RunnerResult result =
        run("before<exsl:document href='" + c.href + "'><x/></exsl:document>",
            (inner / "main.txt").string());
    EXPECT_FALSE(result.ok) << c.href;
    EXPECT_NE(result.failure.find(c.expected), std::string::npos)
        << c.href << ": " << result.failure;
    EXPECT_NE(result.failure.find("nothing was written"), std::string::npos) << result.failure;
    // The directory out exists at this point, yet the list must be empty because it holds files
    // only.
    EXPECT_TRUE(filesBelow(m_directory.path()).empty()) << c.href;
  }
}

TEST_F(EXSLTDocumentTest, TheHostMayAllowAWiderDirectory) {
  const fs::path inner = m_directory.path() / "out";
  fs::create_directories(inner);
  // Here the main result is given as a file URL, while other tests give a plain path, and both
  // must work as a base. One step up from out/ is the directory passed as the limit, so the write
  // is allowed.
  const RunnerResult result =
      run("<exsl:document href='../beside.xml'><x/></exsl:document>",
          "file://" + (inner / "main.txt").string(), m_directory.path().string());
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(readFile(m_directory.file("beside.xml")), kDecl + "<x/>");
}

TEST_F(EXSLTDocumentTest, SymbolicLinksDoNotLeadOutOfTheAllowedDirectory) {
  const fs::path allowed = m_directory.path() / "allowed";
  const fs::path elsewhere = m_directory.path() / "elsewhere";
  fs::create_directories(allowed);
  fs::create_directories(elsewhere);
  // By its text the path link/x.xml lies inside the allowed directory. Only following the link
  // shows where it ends, which is why the message says leads and not lies.
  fs::create_directory_symlink(elsewhere, allowed / "link");
  const RunnerResult through =
      run("<exsl:document href='link/x.xml'><x/></exsl:document>", (allowed / "main.txt").string());
  EXPECT_FALSE(through.ok);
  EXPECT_NE(through.failure.find("leads outside the directory"), std::string::npos)
      << through.failure;
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // A link in place of the file is replaced, not written through.
  const fs::path target = elsewhere / "kept.xml";
  { std::ofstream(target) << "kept"; }
  fs::create_symlink(target, allowed / "file.xml");
  const RunnerResult replaced =
      run("<exsl:document href='file.xml'><new/></exsl:document>", (allowed / "main.txt").string());
  ASSERT_TRUE(replaced.ok) << replaced.failure;
  EXPECT_EQ(readFile(target.string()), "kept");
  EXPECT_FALSE(fs::is_symlink(allowed / "file.xml"));
  EXPECT_EQ(readFile((allowed / "file.xml").string()), kDecl + "<new/>");
}

TEST_F(EXSLTDocumentTest, AFailedDocumentLeavesNoFile) {
  // An existing file keeps its content when the document replacing it fails.
  { std::ofstream(m_directory.file("old.xml")) << "old"; }
  // The message ends the transform when the document is already begun. The list of files must then
  // hold old.xml alone, so no partly written file may stay beside it either.
  const RunnerResult result =
      run("<exsl:document href='old.xml'><x><xsl:message terminate='yes'>stop</xsl:message>"
          "</x></exsl:document>",
          m_directory.file("main.txt"));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(filesBelow(m_directory.path()), std::vector<std::string>{"old.xml"});
  EXPECT_EQ(readFile(m_directory.file("old.xml")), "old");
}

TEST_F(EXSLTDocumentTest, AFileIsWrittenOnlyOncePerTransform) {
  // The two hrefs differ as text but name one file once the dots are resolved, so the check has to
  // compare resolved paths.
  const RunnerResult twice =
      run("<exsl:document href='same.xml'><first/></exsl:document>"
          "<exsl:document href='./sub/../same.xml'><second/></exsl:document>",
          m_directory.file("main.txt"));
  EXPECT_FALSE(twice.ok);
  EXPECT_NE(twice.failure.find("is written a second time in one transform"), std::string::npos)
      << twice.failure;
  // The first document was complete before the second one failed, and the failure doesn't take it
  // back.
  EXPECT_EQ(readFile(m_directory.file("same.xml")), kDecl + "<first/>");
  // The main result's own file is not a further document.
  const RunnerResult main =
      run("<exsl:document href='main.txt'><x/></exsl:document>", m_directory.file("main.txt"));
  EXPECT_FALSE(main.ok);
  EXPECT_NE(main.failure.find("is the main result's own file"), std::string::npos) << main.failure;
  // The runner hands the main result back as a string, so nothing else in the test would create
  // this file.
  EXPECT_FALSE(fs::exists(m_directory.file("main.txt")));
  // A new transform may write the file again.
  ExtensionSession session;
  session.executionContext().setOutputBase(KestroDOMString(m_directory.file("main.txt").c_str()));
  const std::string sheet =
      documentSheet("<xsl:template match='/'><exsl:document href='again.xml'><n><xsl:value-of "
                    "select='count(//a)'/></n></exsl:document></xsl:template>");
  ASSERT_TRUE(session.run(sheet, kSource).ok) << session.result().failure;
  // The record of files already written belongs to one transform and reset() clears it. The output
  // base isn't set again, yet the second run writes to the same place. Its source has one a
  // instead of two, so the 1 read back proves that the file was replaced.
  session.executionContext().reset();
  ASSERT_TRUE(session.run(sheet, "<r><a/></r>").ok) << session.result().failure;
  EXPECT_EQ(readFile(m_directory.file("again.xml")), kDecl + "<n>1</n>");
}

TEST_F(EXSLTDocumentTest, BadAttributesAreErrors) {
  // A wrong method or indent value is found when the element runs, so these two need a whole
  // transform.
  const RunnerResult method = run("<exsl:document href='m.xml' method='pdf'><x/></exsl:document>",
                                  m_directory.file("main.txt"));
  EXPECT_FALSE(method.ok);
  EXPECT_NE(method.failure.find("unknown output method 'pdf'"), std::string::npos)
      << method.failure;
  const RunnerResult indent = run("<exsl:document href='i.xml' indent='maybe'><x/></exsl:document>",
                                  m_directory.file("main.txt"));
  EXPECT_FALSE(indent.ok);
  EXPECT_NE(indent.failure.find("illegal value of 'maybe'"), std::string::npos) << indent.failure;
  EXPECT_TRUE(filesBelow(m_directory.path()).empty());
  ExtensionSession session;
  // A missing href is found while the stylesheet is read: compile() returns null and no source is
  // involved.
  EXPECT_EQ(session.compile(documentSheet("<xsl:template match='/'><exsl:document><x/>"
                                          "</exsl:document></xsl:template>")),
            nullptr);
  EXPECT_NE(session.result().failure.find("requires a 'href' attribute"), std::string::npos)
      << session.result().failure;
}

TEST_F(EXSLTDocumentTest, WithoutAnOutputLocationTheCurrentDirectoryIsUsed) {
  // The current directory belongs to the whole process, so it's kept here to be put back.
  const fs::path previous = fs::current_path();
  fs::current_path(m_directory.path());
  StylesheetRunner runner;
  const RunnerResult inside =
      runner.run(documentSheet("<xsl:template match='/'><exsl:document href='here.xml' "
                               "method='text'>here</exsl:document></xsl:template>"),
                 kSource);
  const RunnerResult above =
      runner.run(documentSheet("<xsl:template match='/'><exsl:document href='../above.xml'>"
                               "<x/></exsl:document></xsl:template>"),
                 kSource);
  // This comes before the first ASSERT, because a failing ASSERT leaves the function at once and
  // later tests would then run in the wrong directory.
  fs::current_path(previous);
  ASSERT_TRUE(inside.ok) << inside.failure;
  EXPECT_EQ(readFile(m_directory.file("here.xml")), "here");
  EXPECT_FALSE(above.ok);
  EXPECT_FALSE(fs::exists(m_directory.path().parent_path() / "above.xml"));
}

} // namespace
} // namespace kestro::testing
