// Expressions a hostile or careless author writes: operands left out, runs of minus
// signs, paths over values that are not node-sets, references to variables nobody
// defined, and characters outside the Basic Multilingual Plane. Each must either be
// refused with a proper error or give the XPath 1.0 answer, never a value made up
// from a half-built expression.
#include "XPathParserTestSupport.hpp"

#include "kestro/dom/DOMSupport.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/xpath/FormatterStringLengthCounter.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::Compiled;
using testing::CompileOptions;
using testing::firstLine;
using testing::RecordingConstructionContext;
using testing::TableResolver;

std::u16string u16(const KestroDOMString &text) {
  return std::u16string(text.c_str(), text.length());
}

std::string utf8(const std::u16string &text) { return testing::narrow(text); }

/// The default environment, with every problem it is told about kept for the test.
class RecordingEnvSupport : public XPathEnvSupportDefault {
public:
  struct Report {
    eClassification classification;
    std::u16string message;
  };

  explicit RecordingEnvSupport(MemoryManager &manager) : XPathEnvSupportDefault(manager) {}

  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const KestroNode *sourceNode) override {
    reports.push_back(Report{classification, u16(message)});
    XPathEnvSupportDefault::problem(source, classification, message, sourceNode);
  }
  void problem(eSource source, eClassification classification, const KestroDOMString &message,
               const Locator *locator, const KestroNode *sourceNode) override {
    reports.push_back(Report{classification, u16(message)});
    XPathEnvSupportDefault::problem(source, classification, message, locator, sourceNode);
  }

  std::vector<Report> reports;
};

// U+1D11E and U+1D11F: two characters outside the Basic Multilingual Plane that share
// their high surrogate.
#define CLEF u"\xD834\xDD1E"
#define CLEF2 u"\xD834\xDD1F"

class HostileExpressionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_init = new XPathInit(KestroMemMgrs::getDefault());
    s_documents = new testing::ValueTestDocuments();
    s_doc = s_documents->parse("<r><a>1</a><a>2</a><s>\xF0\x9D\x84\x9E"
                               "ab</s></r>");
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_init;
  }

  HostileExpressionTest()
      : m_manager(KestroMemMgrs::getDefault()), m_env(m_manager), m_factory(m_manager),
        m_context(m_env, m_domSupport, m_factory) {
    m_resolver.bind("p", "urn:p");
  }

  /// The first line of the syntax error `text` gives, or "" when it compiles.
  std::string syntaxError(const std::string &text, bool pattern = false) {
    CompileOptions options;
    options.pattern = pattern;
    const Compiled result = testing::compile(m_construction, m_resolver, text, options);
    return result.ok ? std::string() : firstLine(result.error);
  }

  const XPath &compile(const std::u16string &text) {
    m_sources.push_back(std::make_unique<KestroDOMString>(text.c_str(), m_manager));
    m_paths.push_back(std::make_unique<XPath>(m_manager));
    XPathProcessorImpl processor(m_manager);
    processor.initXPath(*m_paths.back(), m_construction, *m_sources.back(), m_resolver);
    return *m_paths.back();
  }

  /// The string form of `text` evaluated at the document node.
  std::u16string str(const std::u16string &text) {
    KestroDOMString result(m_manager);
    compile(text).execute(s_doc, m_resolver, m_context, result);
    return u16(result);
  }

  double num(const std::u16string &text) {
    double result = 0;
    compile(text).execute(s_doc, m_resolver, m_context, result);
    return result;
  }

  static XPathInit *s_init;
  static testing::ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;

  MemoryManager &m_manager;
  RecordingEnvSupport m_env;
  DOMSupportDefault m_domSupport;
  XObjectFactoryDefault m_factory;
  XPathExecutionContextDefault m_context;
  RecordingConstructionContext m_construction;
  TableResolver m_resolver;
  std::vector<std::unique_ptr<KestroDOMString>> m_sources;
  std::vector<std::unique_ptr<XPath>> m_paths;
};

XPathInit *HostileExpressionTest::s_init = nullptr;
testing::ValueTestDocuments *HostileExpressionTest::s_documents = nullptr;
KestroDocument *HostileExpressionTest::s_doc = nullptr;

// --- operands left out ------------------------------------------------------------------------

struct SyntaxCase {
  const char *text;
  const char *message;
};

const char s_unexpectedParen[] = "The token ')' was unexpected.";
const char s_endReached[] = "Expected a token but reached the end of the expression instead.";

const SyntaxCase s_truncatedExpressions[] = {
    // An operand missing before ")": each of these used to compile to an empty path.
    {"count(/r/a/)", s_unexpectedParen},
    {"(a=)", s_unexpectedParen},
    {"(a and)", s_unexpectedParen},
    {"(a or)", s_unexpectedParen},
    {"(1 <)", s_unexpectedParen},
    {"()", s_unexpectedParen},
    {"(1+)", s_unexpectedParen},
    {"(2 *)", s_unexpectedParen},
    {"(-)", s_unexpectedParen},
    {"count(-)", s_unexpectedParen},
    {"count(/r|)", s_unexpectedParen},
    {"(/r/)", s_unexpectedParen},
    {"$v/)", s_unexpectedParen},
    {"(a[1]/)", s_unexpectedParen},
    // Inside a short-circuit the missing operand would never even be reached.
    {"false() and (1+)", s_unexpectedParen},
    {"true() or ()", s_unexpectedParen},
    // ... before "]", "," and the end of the text.
    {"r[a/]", "The token ']' was unexpected."},
    {"a[]", "The token ']' was unexpected."},
    {"a[", s_endReached},
    {"concat(1,)", "Found ',' but no following argument."},
    {"concat(,1)", "Found ',' but no preceding argument."},
    {"a/", "A node test was expected."},
    {"a//", "An axis or node test was expected."},
    {"..//", "An axis or node test was expected."},
    {"1 +", s_endReached},
    {"- -", s_endReached},
    {"@", "A node test was expected."},
    {"$", s_endReached},
    {"r | | a", "The token '|' was unexpected."},
    {"1 = = 2", "The token '=' was unexpected."},
};

TEST_F(HostileExpressionTest, AMissingOperandIsASyntaxError) {
  for (const SyntaxCase &c : s_truncatedExpressions) {
    const std::size_t reportsBefore = m_construction.reports().size();
    EXPECT_EQ(syntaxError(c.text), c.message) << c.text;
    // Reported to the construction context before it is thrown.
    EXPECT_EQ(m_construction.reports().size(), reportsBefore + 1) << c.text;
  }
}

TEST_F(HostileExpressionTest, CompleteFormsStayValid) {
  struct Case {
    const char16_t *text;
    const char16_t *expected;
  };
  const Case cases[] = {
      {u"count(/)", u"1"},
      {u"count(/ | r)", u"2"},
      {u"count(r[/])", u"1"},
      {u"count((/))", u"1"},
      {u"count(//a)", u"2"},
      {u"count(/r/a)", u"2"},
      {u"/ = /", u"true"},
      {u"count(/r/a[1]/..)", u"1"},
      // Runs of minus signs nest: each one negates what follows.
      {u"- - 2", u"2"},
      {u"--1", u"1"},
      {u"---3", u"-3"},
      {u"-(-2)", u"2"},
      {u"2 - - 3", u"5"},
      {u"2--3", u"5"},
      {u"2 * - - 3", u"6"},
      {u"- - '4'", u"4"},
      {u"- - /r/a[2]", u"2"},
      {u"-count(//a)", u"-2"},
      // The sign of zero shows how many negations there were.
      {u"1 div -0", u"-Infinity"},
      {u"1 div - - 0", u"Infinity"},
      {u"1 div - - - 0", u"-Infinity"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.text), c.expected) << utf8(c.text);
  }
}

TEST_F(HostileExpressionTest, ALongRunOfMinusSignsIsBoundedLikeNesting) {
  // One negation short of the limit compiles and evaluates; a hostile run is refused
  // with a syntax error rather than nesting the evaluator without end.
  const int allowed = XPathProcessorImpl::s_maxNestingDepth - 1;
  EXPECT_EQ(str(std::u16string(static_cast<std::size_t>(allowed - 1), u'-') + u"1"), u"1");
  EXPECT_EQ(str(std::u16string(static_cast<std::size_t>(allowed), u'-') + u"1"), u"-1");
  const std::string tooMany(static_cast<std::size_t>(allowed + 1), '-');
  EXPECT_EQ(syntaxError(tooMany + "1"), "The expression is nested too deeply.");
  EXPECT_EQ(syntaxError(std::string(100000, '-') + "1"), "The expression is nested too deeply.");
  // Negations inside groups count too.
  std::string mixed;
  for (int i = 0; i < 400; ++i) {
    mixed += "-(";
  }
  mixed += "1" + std::string(400, ')');
  EXPECT_EQ(syntaxError(mixed), "The expression is nested too deeply.");
}

// --- paths and predicates over values that are not node-sets ----------------------------------

TEST_F(HostileExpressionTest, APathOrUnionOverAValueOfAnotherKnownTypeIsRefusedWhileCompiling) {
  const SyntaxCase cases[] = {
      {"\"x\"/a", "Cannot convert 'string' to 'node-set'."},
      {"'x'//a", "Cannot convert 'string' to 'node-set'."},
      {"1[1]", "Cannot convert 'number' to 'node-set'."},
      {"-1[1]", "Cannot convert 'number' to 'node-set'."},
      {"true()/a", "Cannot convert 'boolean' to 'node-set'."},
      {"not(a)[1]", "Cannot convert 'boolean' to 'node-set'."},
      {"(1 + 2)/a", "Cannot convert 'number' to 'node-set'."},
      {"((a = b))/c", "Cannot convert 'boolean' to 'node-set'."},
      {"count(a)/b", "Cannot convert 'number' to 'node-set'."},
      {"name()[1]", "Cannot convert 'string' to 'node-set'."},
      {"string-length()/a", "Cannot convert 'number' to 'node-set'."},
      {"1 | a", "Cannot convert 'number' to 'node-set'."},
      {"a | 'x'", "Cannot convert 'string' to 'node-set'."},
      {"a | b | true()", "Cannot convert 'boolean' to 'node-set'."},
  };
  for (const SyntaxCase &c : cases) {
    EXPECT_EQ(syntaxError(c.text), c.message) << c.text;
  }
  // Node-sets, and values whose type only evaluation tells, are left alone.
  for (const char *text : {"(a)[1]", "(a | b)/c", "$v/a", "$v[1]", "id('x')/a", "p:f()/a",
                           "(//a)[2]", "string(a)", "$v | a"}) {
    EXPECT_EQ(syntaxError(text), "") << text;
  }
}

// --- variables that are not defined -----------------------------------------------------------

TEST_F(HostileExpressionTest, AnUndefinedVariableIsAnErrorWhereverItStands) {
  const char16_t *const expressions[] = {
      u"$x",
      u"string($x)",
      u"concat('a', $x)",
      u"string-length($x)",
      u"$x + 1",
      u"-$x",
      u"$x * 2",
      u"r[$x]",
      u"r[$x = 1]",
      u"count(r[$x])",
      u"not($x)",
      u"boolean($x)",
      u"$x and true()",
      u"true() and $x",
      u"false() or $x",
      u"$x = 1",
      u"'a' != $x",
      u"1 < $x",
      u"$x/a",
      u"$x[1]",
      u"count($x | r)",
  };
  const std::u16string message = u"The variable 'x' is not defined.";
  for (const char16_t *text : expressions) {
    const XPath &path = compile(text);
    // Every result form: the value, the string, the number and the boolean.
    for (int form = 0; form < 4; ++form) {
      const std::size_t reportsBefore = m_env.reports.size();
      try {
        if (form == 0) {
          path.execute(s_doc, m_resolver, m_context);
        } else if (form == 1) {
          KestroDOMString result(m_manager);
          path.execute(s_doc, m_resolver, m_context, result);
        } else if (form == 2) {
          double result = 0;
          path.execute(s_doc, m_resolver, m_context, result);
        } else {
          bool result = false;
          path.execute(s_doc, m_resolver, m_context, result);
        }
        ADD_FAILURE() << utf8(text) << " (form " << form << ") gave a value";
      } catch (const KestroXPathException &exception) {
        EXPECT_EQ(u16(exception.getMessage()), message) << utf8(text) << " (form " << form << ")";
      }
      ASSERT_EQ(m_env.reports.size(), reportsBefore + 1) << utf8(text) << " (form " << form << ")";
      EXPECT_EQ(m_env.reports.back().classification, ProblemListenerBase::eERROR);
      EXPECT_EQ(m_env.reports.back().message, message);
    }
  }
  // A prefixed name is named by its local part.
  try {
    compile(u"$p:y + 1").execute(s_doc, m_resolver, m_context);
    ADD_FAILURE() << "$p:y gave a value";
  } catch (const KestroXPathException &exception) {
    EXPECT_EQ(u16(exception.getMessage()), u"The variable 'y' is not defined.");
  }
  // The context is balanced again: the next expression sees its own node.
  EXPECT_EQ(m_context.getCurrentNode(), nullptr);
  EXPECT_EQ(str(u"count(r/a)"), u"2");
}

// --- characters outside the Basic Multilingual Plane -----------------------------------------

TEST_F(HostileExpressionTest, LengthsAndPositionsCountCharacters) {
  struct Case {
    const char16_t *text;
    const char16_t *expected;
  };
  const Case cases[] = {
      {u"string-length('" CLEF u"ab')", u"3"},
      {u"string-length('" CLEF CLEF2 u"')", u"2"},
      // The value of a node, through the no-argument and the one-argument forms.
      {u"string-length(/r/s)", u"3"},
      {u"string-length(/r)", u"5"},
      {u"/r/s[string-length() = 3]", CLEF u"ab"},
      {u"substring('" CLEF u"ab', 2)", u"ab"},
      {u"substring('a" CLEF u"b', 2, 1)", CLEF},
      {u"substring('a" CLEF u"b', 3)", u"b"},
      {u"substring('a" CLEF u"b', 1, 2)", u"a" CLEF},
      {u"substring('a" CLEF u"b', 1.5, 1)", CLEF},
      {u"substring('a" CLEF u"b', 0, 3)", u"a" CLEF},
      {u"substring('a" CLEF u"b', 2, 1 div 0)", CLEF u"b"},
      {u"substring('" CLEF CLEF2 u"', 2)", CLEF2},
      {u"substring('" CLEF CLEF2 u"', 1, 1)", CLEF},
      {u"substring('" CLEF u"', 1)", CLEF},
      {u"substring('" CLEF u"', 2)", u""},
      {u"substring(/r/s, 1, 1)", CLEF},
      {u"substring(/r/s, 2, 1)", u"a"},
      {u"string-length(substring('" CLEF CLEF CLEF u"', 2, 1))", u"1"},
      // A pair is one character in the text and in both maps.
      {u"translate('a" CLEF u"b', '" CLEF u"', 'x')", u"axb"},
      {u"translate('" CLEF u"', '" CLEF u"', 'xy')", u"x"},
      {u"translate('ab', 'ab', '" CLEF u"c')", CLEF u"c"},
      {u"translate('a" CLEF u"b', 'b" CLEF u"', 'Xy')", u"ayX"},
      {u"translate('" CLEF CLEF2 u"', '" CLEF2 u"', '')", CLEF},
      {u"translate('" CLEF u"', '" CLEF2 u"', 'x')", CLEF},
      {u"translate('x" CLEF u"', '" CLEF u"x', '" CLEF2 u"')", CLEF2},
      {u"translate(/r/s, 'a" CLEF u"', '" CLEF u"A')", u"A" CLEF u"b"},
      // Searching works on whole pairs already.
      {u"substring-before('a" CLEF u"b', 'b')", u"a" CLEF},
      {u"substring-before('a" CLEF u"b', '" CLEF u"')", u"a"},
      {u"substring-after('a" CLEF u"b', '" CLEF u"')", u"b"},
      {u"substring-after('" CLEF CLEF2 u"', '" CLEF u"')", CLEF2},
      {u"contains('" CLEF u"', '" CLEF2 u"')", u"false"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.text), c.expected) << utf8(c.text);
  }
  // The number form of string-length takes its own path through the evaluator.
  EXPECT_EQ(num(u"string-length('" CLEF u"ab')"), 3.0);
  EXPECT_EQ(num(u"string-length(/r/s) + 0"), 3.0);
}

TEST(FormatterStringLengthCounterTest, CountsCharactersAcrossPieces) {
  FormatterStringLengthCounter counter;
  counter.characters(u"a\xD834", 2);
  // The pair is completed by the next piece: still one character.
  counter.characters(u"\xDD1E" u"b", 2);
  EXPECT_EQ(counter.getCount(), 3u);
  counter.characters(u"\xD834\xDD1F", 2);
  EXPECT_EQ(counter.getCount(), 4u);
  // A surrogate without its partner is a character of its own.
  counter.characters(u"\xDD1F", 1);
  counter.characters(u"\xD834" u"c", 2);
  EXPECT_EQ(counter.getCount(), 7u);
  counter.characters(u"", 0);
  EXPECT_EQ(counter.getCount(), 7u);
}

// --- match patterns ---------------------------------------------------------------------------

TEST_F(HostileExpressionTest, APatternAlternativeIsNeverEmpty) {
  const SyntaxCase cases[] = {
      {"a |", s_endReached},
      {"a|", s_endReached},
      {"a | b |", s_endReached},
      {"/ |", s_endReached},
      {"id('x') |", s_endReached},
      {"|", "The token '|' was unexpected."},
      {"| a", "The token '|' was unexpected."},
      {"a || b", "The token '|' was unexpected."},
      {"//", "An axis or node test was expected."},
      {"id('x')//", "A node test was expected."},
      {"a/", "A node test was expected."},
      {"a[]", "The token ']' was unexpected."},
      {"a[()]", s_unexpectedParen},
      {"a[b/]", "The token ']' was unexpected."},
      {"a[(b=)]", s_unexpectedParen},
  };
  for (const SyntaxCase &c : cases) {
    EXPECT_EQ(syntaxError(c.text, true), c.message) << c.text;
  }
  for (const char *text : {"a | b", "/", "/ | a", "//a", "id('x')", "id('x')//a", "a//b", "a[/]",
                           "a[- - 1]"}) {
    EXPECT_EQ(syntaxError(text, true), "") << text;
  }
}

} // namespace
} // namespace kestro
