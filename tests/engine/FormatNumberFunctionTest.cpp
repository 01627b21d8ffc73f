// format-number() through real stylesheets: pattern x number x decimal format -> exact
// text with the library's own formatter, the xsl:decimal-format declarations (named,
// default, imported, duplicated), and the hook: a host's functor, and the fallback
// when no functor is installed.
#include "../support/HostedTransform.hpp"
#include "../support/StylesheetRunner.hpp"
#include "../support/TestStrings.hpp"

#include "kestro/engine/FormatNumberFunctor.hpp"
#include "kestro/engine/KestroDecimalFormatSymbols.hpp"
#include "kestro/engine/StylesheetExecutionContextDefault.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kestro::testing {
namespace {

// Builds small stylesheets from strings, runs them and compares the text output, the warnings or
// the failure message with literals. One helper turns an XPath call into an xsl:value-of, and the
// other wraps such a body, after any top-level declarations, in a template for the root. Pattern
// and declaration tests pass the sheet to one shared runner, import tests write modules to a
// temporary directory and run them by path, and hook tests use a hosted transform whose callback
// can change the formatter on its context. The text output method keeps an XML declaration out of
// the expected strings.
std::string sheet(const std::string &body, const std::string &declarations = "") {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
         " xmlns:my='urn:my'><xsl:output method='text'/>" +
         declarations + "<xsl:template match='/'>" + body + "</xsl:template></xsl:stylesheet>";
}

// The expression lands inside a double-quoted attribute, so its XPath strings use single quotes. A
// pattern that itself contains an apostrophe has to be delimited with &quot; instead, as the
// quoted-text rows of the table do.
std::string valueOf(const std::string &expression) {
  return "<xsl:value-of select=\"" + expression + "\"/>";
}

// Built on the first call and then shared by the tests that do not need a context of their own.
// Because it is reused, a run that ends in an error must leave it fit for the next one.
StylesheetRunner &runner() {
  static StylesheetRunner s_runner;
  return s_runner;
}

// Decimal formats the table uses: a European one, one that renames every symbol, and
// one in a namespace.
const std::string kFormats =
    "<xsl:decimal-format name='eu' decimal-separator=',' grouping-separator='.'/>"
    "<xsl:decimal-format name='odd' NaN='nan!' infinity='inf' minus-sign='~' percent='p'"
    " per-mille='m' zero-digit='a' digit='d' pattern-separator='|'/>"
    "<xsl:decimal-format name='my:fmt' decimal-separator='_'/>";

struct FormatCase {
  const char *name;
  // Pasted unchanged into the select attribute by valueOf(), so it must already be escaped for
  // XML.
  const char *expression;
  const char *expected;
};

// Adds nothing to the parameterized base; it exists to give the table its own suite name.
class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, WritesTheExactText) {
  const FormatCase &c = GetParam();
  // Every row compiles with all of kFormats present, so a row without a third argument also shows
  // that named formats leave the default one alone.
  const RunnerResult result = runner().run(sheet(valueOf(c.expression), kFormats), "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, c.expected) << c.expression;
  // The streamed message is evaluated only when the check fails, which is exactly when there is a
  // first warning, so front() is not called on an empty list.
  EXPECT_TRUE(result.warnings().empty()) << result.warnings().front();
}

// Some rows worth tracing: ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The last
// group alone sets the group size, so '#,##,###' groups by three and '#,##' by two. A negative
// subpattern lends only its affixes: -3 with 'aa|(a)' keeps the two digits of the first part and
// becomes 03, written "ad" in brackets. With 'a.ap', -0.5 becomes 50.0 per cent, hence "~fa.ap". A
// value that rounds to zero loses its minus sign. Row names become test names, so they must be
// unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatNumberTable,
    ::testing::Values(
        FormatCase{"GroupingAndTwoDecimals", "format-number(1234.5, '#,##0.00')", "1,234.50"},
        FormatCase{"NegativeWithoutSubpattern", "format-number(-1234.5, '#,##0.00')", "-1,234.50"},
        FormatCase{"MinimumIntegerDigits", "format-number(7, '000')", "007"},
        FormatCase{"IntegerDigitsAreNotCut", "format-number(1234, '000')", "1234"},
        FormatCase{"OptionalDigitsKeepOneInteger", "format-number(0.5, '#.#')", "0.5"},
        FormatCase{"OptionalFractionRounds", "format-number(12.34, '#.#')", "12.3"},
        FormatCase{"OptionalFractionDropsZeros", "format-number(12, '#.##')", "12"},
        FormatCase{"ZeroWithHash", "format-number(0, '#')", "0"},
        FormatCase{"FractionZerosArePadded", "format-number(12, '#.00')", "12.00"},
        FormatCase{"Percent", "format-number(0.25, '#%')", "25%"},
        FormatCase{"PercentWithFraction", "format-number(0.1234, '0.0%')", "12.3%"},
        FormatCase{"PerMille", "format-number(0.5, '#\xE2\x80\xB0')", "500\xE2\x80\xB0"},
        FormatCase{"QuotedSpecialCharacter", "format-number(5, &quot;'#'0&quot;)", "#5"},
        FormatCase{"QuotedTextWithEscapedQuote", "format-number(5, &quot;0' o''clock'&quot;)",
                   "5 o'clock"},
        FormatCase{"NegativeSubpattern", "format-number(-5, '0;(0)')", "(5)"},
        FormatCase{"PositiveIgnoresNegativeSubpattern", "format-number(5, '0;(0)')", "5"},
        FormatCase{"NegativeSubpatternGivesOnlyAffixes", "format-number(-12.5, '#,##0.0;-#')",
                   "-12.5"},
        FormatCase{"GroupingOfThree", "format-number(1234567, '#,###')", "1,234,567"},
        FormatCase{"LastGroupSetsTheSize", "format-number(1234567, '#,##,###')", "1,234,567"},
        FormatCase{"GroupingOfTwo", "format-number(1234567, '#,##')", "1,23,45,67"},
        FormatCase{"HalfEvenDown", "format-number(2.5, '0')", "2"},
        FormatCase{"HalfEvenUp", "format-number(3.5, '0')", "4"},
        FormatCase{"HalfEvenOnTheShortestDigits", "format-number(0.125, '0.00')", "0.12"},
        FormatCase{"RoundsToZeroWithoutSign", "format-number(-0.0001, '0.00')", "0.00"},
        FormatCase{"VeryLarge", "format-number(100000000000000000000, '#,##0')",
                   "100,000,000,000,000,000,000"},
        FormatCase{"VeryLargeShortestDigits", "format-number(123456789012345678901234567890, '0')",
                   "123456789012345680000000000000"},
        FormatCase{"VerySmallRoundsAway", "format-number(0.0000000001, '0.00')", "0.00"},
        FormatCase{"VerySmallKept", "format-number(0.000123, '0.000000')", "0.000123"},
        FormatCase{"NaNDefault", "format-number('x', '0')", "NaN"},
        FormatCase{"InfinityDefault", "format-number(1 div 0, '#')", "Infinity"},
        FormatCase{"NegativeInfinityDefault", "format-number(-1 div 0, '#')", "-Infinity"},
        FormatCase{"InfinityKeepsAffixes", "format-number(1 div 0, '[0]')", "[Infinity]"},
        FormatCase{"CustomSeparators", "format-number(1234.5, '#.##0,00', 'eu')", "1.234,50"},
        FormatCase{"CustomNaN", "format-number('x', 'a', 'odd')", "nan!"},
        FormatCase{"CustomInfinityAndMinus", "format-number(-1 div 0, 'a', 'odd')", "~inf"},
        FormatCase{"CustomZeroDigitPercentMinus", "format-number(-0.5, 'a.ap', 'odd')", "~fa.ap"},
        FormatCase{"CustomPerMille", "format-number(0.005, 'am', 'odd')", "fm"},
        FormatCase{"CustomDigitAndPatternSeparator", "format-number(3, 'dda|(a)', 'odd')", "d"},
        FormatCase{"CustomNegativeSubpattern", "format-number(-3, 'aa|(a)', 'odd')", "(ad)"},
        FormatCase{"NamespacedName", "format-number(1.5, '0_0', 'my:fmt')", "1_5"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(FormatNumberFunction, UnnamedDecimalFormatIsTheDefault) {
  // The pattern is read with the declared symbols too: in '#.##0,0' the dot groups and the comma
  // starts the fraction, so 1234.5 becomes 1.234,5. The slash is literal template text that
  // separates the two results, and the second call shows that the redefined NaN text applies
  // without a third argument.
  const RunnerResult result =
      runner().run(sheet(valueOf("format-number(1234.5, '#.##0,0')") + "/" +
                             valueOf("format-number(0 div 0, '0')"),
                         "<xsl:decimal-format decimal-separator=',' grouping-separator='.'"
                         " NaN='-'/>"),
                   "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1.234,5/-");
}

TEST(FormatNumberFunction, UnknownNameWarnsAndUsesTheDefault) {
  // The sheet does declare a format, but under another name. Its comma as decimal separator would
  // change how '#,##0.0' is read, so the output 1,234.5 proves that the lookup fell back to the
  // default symbols and not to whatever format happened to exist.
  const RunnerResult result =
      runner().run(sheet(valueOf("format-number(1234.5, '#,##0.0', 'nosuch')"),
                         "<xsl:decimal-format name='other' decimal-separator=','/>"),
                   "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1,234.5");
  // An ASSERT and not an EXPECT, because the next line indexes the list and must not run when it
  // is empty.
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_EQ(result.warnings()[0], "The decimal-format element 'format-number()' was not found.");
}

TEST(FormatNumberFunction, UndeclaredPrefixInTheNameIsAnError) {
  // Only the prefixes xsl and my are in scope in sheet(), so 'nope' cannot be expanded to a
  // namespace. That stops the transform, whereas a well-formed name that matches no declaration
  // merely warns.
  const RunnerResult result =
      runner().run(sheet(valueOf("format-number(1, '0', 'nope:fmt')")), "<r/>");
  EXPECT_FALSE(result.ok);
}

TEST(FormatNumberFunction, MalformedPatternIsAnError) {
  // The second decimal separator is what makes the pattern malformed. The failure has to mention
  // the function, so that a stylesheet author can tell which call was refused; the rest of the
  // wording is left open.
  const RunnerResult result = runner().run(sheet(valueOf("format-number(1, '0.0.0')")), "<r/>");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.failure.find("format-number()"), std::string::npos) << result.failure;
}

TEST(FormatNumberFunction, WrongArgumentCountIsAnError) {
  // One argument is just below the allowed range and four just above it, so both ends are covered
  // and both must give the same message.
  for (const char *expression : {"format-number(1)", "format-number(1, '0', 'a', 'b')"}) {
    const RunnerResult result = runner().run(sheet(valueOf(expression)), "<r/>");
    EXPECT_FALSE(result.ok) << expression;
    EXPECT_NE(result.failure.find("requires two or three arguments"), std::string::npos)
        << result.failure;
  }
}

// --- xsl:decimal-format declarations ---------------------------------------------------------

TEST(DecimalFormatDeclaration, IdenticalRedeclarationIsAccepted) {
  // Declarations are compared by their effective values, not by their text: the second one lists
  // the attributes in another order and spells out digit='#', which is already the default, yet
  // counts as the same format.
  const RunnerResult result = runner().run(
      sheet(valueOf("format-number(1.5, '0,0', 'eu')"),
            "<xsl:decimal-format name='eu' decimal-separator=',' grouping-separator='.'/>"
            "<xsl:decimal-format name='eu' grouping-separator='.' decimal-separator=','"
            " digit='#'/>"),
      "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1,5");
}

TEST(DecimalFormatDeclaration, DifferingRedeclarationIsAnError) {
  // Each pair covers a different way to disagree: two explicit values for one name, the unnamed
  // format against a bare declaration, and a named format against a bare one. In the last two, the
  // attribute left out counts as its default and so conflicts with the explicit value.
  const char *const pairs[][2] = {
      {"<xsl:decimal-format name='eu' decimal-separator=','/>",
       "<xsl:decimal-format name='eu' decimal-separator=';'/>"},
      {"<xsl:decimal-format NaN='x'/>", "<xsl:decimal-format/>"},
      // An explicit default differs from nothing only when it is not the default.
      {"<xsl:decimal-format name='a' infinity='Inf'/>", "<xsl:decimal-format name='a'/>"},
  };
  for (const auto &pair : pairs) {
    // The body is plain text with no format-number() call, so the error must come from the
    // declarations themselves and not from using the format. The first half is made a std::string
    // because two character pointers cannot be added.
    const RunnerResult result = runner().run(sheet("x", std::string(pair[0]) + pair[1]), "<r/>");
    EXPECT_FALSE(result.ok) << pair[0] << pair[1];
    EXPECT_NE(result.failure.find("Duplicate definition of xsl:decimal-format element."),
              std::string::npos)
        << result.failure;
  }
}

TEST(DecimalFormatDeclaration, EmptyTextsMeanTheDefaults) {
  // Two things are checked at once. The second declaration of 'e' gives no texts at all, so it has
  // to compare equal to the first, or the run would end in the duplicate error. Then both special
  // values must print with the default words.
  const RunnerResult result = runner().run(sheet(valueOf("format-number(1 div 0, '0', 'e')") + "/" +
                                                     valueOf("format-number(0 div 0, '0', 'e')"),
                                                 "<xsl:decimal-format name='e' infinity='' NaN=''/>"
                                                 "<xsl:decimal-format name='e'/>"),
                                           "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "Infinity/NaN");
}

TEST(DecimalFormatDeclaration, SymbolOfTwoCharactersWarnsAndKeepsTheDefault) {
  // A symbol must be a single character. An illegal value does not stop the compile: the attribute
  // is reported and ignored, and the format keeps the default point, which is why '0.0' still
  // reads as one decimal.
  const RunnerResult result =
      runner().run(sheet(valueOf("format-number(1.5, '0.0', 'w')"),
                         "<xsl:decimal-format name='w' decimal-separator='::'/>"),
                   "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "1.5");
  ASSERT_EQ(result.warnings().size(), 1u);
  EXPECT_EQ(result.warnings()[0], "The element 'xsl:decimal-format' has an attribute "
                                  "'decimal-separator' with an illegal value of '::'.");
}

TEST(DecimalFormatDeclaration, UnknownAttributeIsAnError) {
  // Contrast with an illegal value for a known attribute, which only warns: an attribute name the
  // element does not have is refused outright.
  const RunnerResult result =
      runner().run(sheet("x", "<xsl:decimal-format name='w' colour='red'/>"), "<r/>");
  EXPECT_FALSE(result.ok);
}

// Imported modules are files: the import is resolved against the importing one.
class ImportedDecimalFormat : public ::testing::Test {
protected:
  // The directory carries the name of the running test, so tests that write equally named modules
  // do not overwrite each other's files. mkdir -p also succeeds when the directory is left over
  // from an earlier run. The trailing slash lets write() join paths by plain concatenation.
  void SetUp() override {
    m_directory = ::testing::TempDir() + "kestro-decimal-format-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::system(("mkdir -p '" + m_directory + "'").c_str());
  }
  std::string write(const std::string &name, const std::string &text) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the path is returned and the module can be loaded. Opening it
    // truncates a file left from an earlier run.
    std::ofstream(m_directory + name) << text;
    return m_directory + name;
  }
  std::string m_directory;
};

// sheet() does not suit these modules: xsl:import must come before all other children of the
// stylesheet element, and sheet() starts with xsl:output. The caller appends the children and the
// closing tag.
const std::string kModuleStart =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";

TEST_F(ImportedDecimalFormat, ImportedFormatIsFound) {
  // The returned path is not needed, because the main module refers to this one by its bare name.
  // That resolves only because both are written to the same directory.
  write("imported.xsl", kModuleStart + "<xsl:decimal-format name='eu' decimal-separator=','"
                                       " grouping-separator='.'/>"
                                       "</xsl:stylesheet>");
  const std::string main =
      write("main.xsl", kModuleStart +
                            "<xsl:import href='imported.xsl'/><xsl:output method='text'/>"
                            "<xsl:template match='/'>" +
                            valueOf("format-number(2.5, '0,0', 'eu')") +
                            "</xsl:template></xsl:stylesheet>");
  // Run by path and not from a string, so that the relative href has a base to be resolved
  // against.
  const RunnerResult result = runner().runFile(main, "<r/>");
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "2,5");
}

TEST_F(ImportedDecimalFormat, ConflictAcrossImportPrecedenceIsAnError) {
  // This module and the next give 'eu' different separators. Each is valid alone; the conflict
  // appears only when they are combined.
  write("a.xsl", kModuleStart + "<xsl:decimal-format name='eu' decimal-separator=','/>"
                                "</xsl:stylesheet>");
  write("b.xsl", kModuleStart + "<xsl:decimal-format name='eu' decimal-separator=';'/>"
                                "</xsl:stylesheet>");
  // Importer against imported, and two sibling imports against each other.
  const std::string overImport =
      write("over.xsl", kModuleStart + "<xsl:import href='a.xsl'/>"
                                       "<xsl:decimal-format name='eu' decimal-separator='!'/>"
                                       "<xsl:template match='/'>x</xsl:template></xsl:stylesheet>");
  // Neither import is overridden by a declaration in the importing module, so the clash here is
  // purely between ',' from one and ';' from the other.
  const std::string siblings = write(
      "siblings.xsl", kModuleStart + "<xsl:import href='a.xsl'/><xsl:import href='b.xsl'/>"
                                     "<xsl:template match='/'>x</xsl:template></xsl:stylesheet>");
  // Import precedence does not pick a winner for decimal formats: both arrangements must fail with
  // the same words as two declarations in a single module.
  for (const std::string &path : {overImport, siblings}) {
    const RunnerResult result = runner().runFile(path, "<r/>");
    EXPECT_FALSE(result.ok) << path;
    EXPECT_NE(result.failure.find("Duplicate definition of xsl:decimal-format element."),
              std::string::npos)
        << result.failure;
  }
}

// --- the hook ----------------------------------------------------------------------------------

HostedResult transformWith(const std::string &stylesheet,
                           const std::function<void(StylesheetExecutionContextDefault &)> &setUp) {
  HostSettings settings;
  // The callback receives the execution context before the stylesheet runs, so whatever formatter
  // it installs is in force for each format-number() call of the transform.
  settings.setUpContext = setUp;
  return runHosted(stylesheet, "stylesheet.xsl", settings);
}

// Writes what it was given, so the test sees the arguments the context passes.
class EchoFunctor : public FormatNumberFunctor {
public:
  void operator()(XPathExecutionContext &, double number, const KestroDOMString &pattern,
                  const KestroDecimalFormatSymbols *symbols, KestroDOMString &result,
                  const KestroNode *, const Locator *) const override {
    // The echo has the form [number|pattern|decimal separator]. The number is cut to its integer
    // part, so 1.5 shows as 1. NaN and the infinities are written as x, because converting them to
    // int is undefined. A null symbols pointer, which is what a call without a format name passes,
    // shows as null.
    std::string text =
        "[" +
        (std::isfinite(number) ? std::to_string(static_cast<int>(number)) : std::string("x")) +
        "|" + narrow(pattern) + "|" +
        (symbols == nullptr ? std::string("null")
                            : narrow(std::u16string(1, symbols->getDecimalSeparator()))) +
        "]";
    // The text is appended, so anything already in the result would remain in front of it and show
    // up in the comparison.
    result.append(KestroDOMString(text.c_str()));
  }
};

// Five calls split by slashes: a finite number without and with a named format, then NaN and
// negative infinity with it, and positive infinity without. Together they separate what depends on
// the functor from what depends on the symbols.
const std::string kHookSheet =
    sheet(valueOf("format-number(1.5, '#.00')") + "/" + valueOf("format-number(2, '0', 'eu')") +
              "/" + valueOf("format-number(0 div 0, '0', 'eu')") + "/" +
              valueOf("format-number(-1 div 0, '0', 'eu')") + "/" +
              valueOf("format-number(1 div 0, '0')"),
          "<xsl:decimal-format name='eu' decimal-separator=',' NaN='nichts' infinity='unendlich'"
          " minus-sign='~'/>");

// Shared by the test that leaves the context alone and the one that installs and then removes a
// functor, so both must end with identical formatting.
const std::string kLibraryOutput = "1.50/2/nichts/~unendlich/Infinity";

TEST(FormatNumberHook, TheLibraryFormatterIsInstalledByDefault) {
  const HostedResult result = transformWith(kHookSheet, [](StylesheetExecutionContextDefault &) {});
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, kLibraryOutput);
  EXPECT_TRUE(result.warnings.empty());
}

TEST(FormatNumberHook, AHostFunctorReplacesIt) {
  EchoFunctor echo;
  // Starts as a non-null pointer so that the later null check proves something: it can only pass
  // if the callback ran and the install call returned null.
  const FormatNumberFunctor *previous = &echo;
  const HostedResult result =
      transformWith(kHookSheet, [&](StylesheetExecutionContextDefault &context) {
        // The context is handed a pointer to a local object, which has to outlive the transform;
        // it does, because transformWith() returns before echo goes out of scope.
        previous = context.installFormatNumberFunctor(&echo);
      });
  ASSERT_TRUE(result.ok) << result.failure;
  // The library's own formatter is not the host's to own: null comes back for it.
  EXPECT_EQ(previous, nullptr);
  // NaN and the infinities reach the functor as well, shown by the x entries, so a host's
  // replacement has to deal with them itself.
  EXPECT_EQ(result.output, "[1|#.00|null]/[2|0|,]/[x|0|,]/[x|0|,]/[x|0|null]");
}

TEST(FormatNumberHook, WithoutAFunctorOnlySpecialValuesAreFormatted) {
  const HostedResult result =
      transformWith(kHookSheet, [](StylesheetExecutionContextDefault &context) {
        // Installing null leaves no formatter at all, unlike uninstalling, which brings the
        // library's own back.
        context.installFormatNumberFunctor(nullptr);
      });
  ASSERT_TRUE(result.ok) << result.failure;
  // Without a functor a finite number is written plainly and its pattern is ignored, so 1.5 with
  // '#.00' stays 1.5 and not 1.50. NaN and the infinities still use the texts and minus sign of
  // the chosen decimal format.
  EXPECT_EQ(result.output, "1.5/2/nichts/~unendlich/Infinity");
  // One warning for each of the two finite calls; the three special values add none.
  const std::vector<std::string> expected(2, "The function 'format-number()' is not implemented.");
  EXPECT_EQ(result.warnings, expected);
}

TEST(FormatNumberHook, UninstallingGivesTheLibraryFormatterBack) {
  EchoFunctor echo;
  const FormatNumberFunctor *removed = nullptr;
  const HostedResult result =
      transformWith(kHookSheet, [&](StylesheetExecutionContextDefault &context) {
        context.installFormatNumberFunctor(&echo);
        // Uninstalling hands back the host's own pointer, so the host can dispose of it, and the
        // output must then match an untouched context.
        removed = context.uninstallFormatNumberFunctor();
      });
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(removed, &echo);
  EXPECT_EQ(result.output, kLibraryOutput);
}

TEST(FormatNumberHook, TheFunctorSurvivesAReset) {
  EchoFunctor echo;
  const HostedResult result = transformWith(sheet(valueOf("format-number(3, '0')")),
                                            [&](StylesheetExecutionContextDefault &context) {
                                              context.installFormatNumberFunctor(&echo);
                                              // Resetting comes after installing on purpose: the
                                              // context must treat the functor as configuration
                                              // that outlasts a reset, or the output would be a
                                              // plain 3.
                                              context.reset();
                                            });
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, "[3|0|null]");
}

} // namespace
} // namespace kestro::testing
