// Every module's table: the names under each namespace, exactly, found by
// namespace and local name once installed, and gone again once uninstalled.
#include "tests/extensions/ExtensionTestSupport.hpp"

namespace kestro::testing {
namespace {

using Entry = KestroExtensionsInstaller::FunctionTableEntry;

// One row per module, so that the tests below can loop over all modules alike. The functions are
// kept as pointers and called only when a test runs.
struct Module {
  const char *label;
  const KestroDOMChar *space;
  const Entry *(*table)();
  void (*installLocal)(XPathEnvSupportDefault &);
  void (*uninstallLocal)(XPathEnvSupportDefault &);
  // The expected names in table order, separated by single blanks. Order counts, because the
  // comparison is between whole strings.
  const char *names;
};

// A function added to, removed from or moved within a module's table needs the same change in its
// row here. The other tests take their names from the tables themselves and follow without an
// edit.
const Module s_modules[] = {
    {"kestro", KestroExtensionNamespaces::s_kestroNamespace,
     &KestroExtensionsInstaller::getFunctionTable, &KestroExtensionsInstaller::installLocal,
     &KestroExtensionsInstaller::uninstallLocal,
     "difference distinct evaluate hasSameNodes intersection nodeset node-set"},
    {"common", KestroExtensionNamespaces::s_exsltCommonNamespace,
     &KestroEXSLTCommonFunctionsInstaller::getFunctionTable,
     &KestroEXSLTCommonFunctionsInstaller::installLocal,
     &KestroEXSLTCommonFunctionsInstaller::uninstallLocal, "node-set object-type"},
    {"dates-and-times", KestroExtensionNamespaces::s_exsltDateTimeNamespace,
     &KestroEXSLTDateTimeFunctionsInstaller::getFunctionTable,
     &KestroEXSLTDateTimeFunctionsInstaller::installLocal,
     &KestroEXSLTDateTimeFunctionsInstaller::uninstallLocal, "date-time"},
    {"dynamic", KestroExtensionNamespaces::s_exsltDynamicNamespace,
     &KestroEXSLTDynamicFunctionsInstaller::getFunctionTable,
     &KestroEXSLTDynamicFunctionsInstaller::installLocal,
     &KestroEXSLTDynamicFunctionsInstaller::uninstallLocal, "evaluate"},
    {"math", KestroExtensionNamespaces::s_exsltMathNamespace,
     &KestroEXSLTMathFunctionsInstaller::getFunctionTable,
     &KestroEXSLTMathFunctionsInstaller::installLocal,
     &KestroEXSLTMathFunctionsInstaller::uninstallLocal,
     "abs acos asin atan atan2 constant cos exp highest log lowest max min power sin sqrt tan "
     "random"},
    {"sets", KestroExtensionNamespaces::s_exsltSetsNamespace,
     &KestroEXSLTSetFunctionsInstaller::getFunctionTable,
     &KestroEXSLTSetFunctionsInstaller::installLocal,
     &KestroEXSLTSetFunctionsInstaller::uninstallLocal,
     "difference distinct has-same-node intersection leading trailing"},
    {"strings", KestroExtensionNamespaces::s_exsltStringsNamespace,
     &KestroEXSLTStringFunctionsInstaller::getFunctionTable,
     &KestroEXSLTStringFunctionsInstaller::installLocal,
     &KestroEXSLTStringFunctionsInstaller::uninstallLocal,
     "align concat padding encode-uri decode-uri replace split tokenize"},
};

// Walks the table up to the entry with a null name and joins the names with blanks, none before
// the first: the common module gives "node-set object-type". On the way it also checks that each
// name has a function behind it.
std::string namesOf(const Entry *table) {
  std::string names;
  for (const Entry *entry = table; entry->m_functionName != nullptr; ++entry) {
    EXPECT_NE(entry->m_function, nullptr);
    names += (names.empty() ? "" : " ") + toNarrow(KestroDOMString(entry->m_functionName));
  }
  return names;
}

// Only the evaluator is set up for the suite. Installing is left to the tests, because they check
// the state before and after it.
class ExtensionTablesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { XPathEvaluator::initialize(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() { XPathEvaluator::terminate(); }
};

TEST_F(ExtensionTablesTest, TablesListExactlyTheirFunctions) {
  for (const Module &module : s_modules) {
    EXPECT_EQ(namesOf(module.table()), module.names) << module.label;
  }
}

TEST_F(ExtensionTablesTest, GlobalInstallationAnswersEveryNameAndOnlyThose) {
  // Made before anything is installed, so the answers below show that the environment looks into
  // the global tables at the time of the question.
  XPathEnvSupportDefault env;
  installAllGlobal();
  for (const Module &module : s_modules) {
    const KestroDOMString space(module.space);
    for (const Entry *entry = module.table(); entry->m_functionName != nullptr; ++entry) {
      // These checks are non-fatal on purpose of order: a fatal one would leave the test before
      // the tables are uninstalled, and the tests after it would start with them still in place.
      EXPECT_TRUE(env.functionAvailable(space, KestroDOMString(entry->m_functionName)))
          << module.label << " " << toNarrow(KestroDOMString(entry->m_functionName));
    }
    EXPECT_FALSE(env.functionAvailable(space, KestroDOMString(u"no-such-function")));
  }
  // Names are kept apart by namespace.
  EXPECT_FALSE(
      env.functionAvailable(KestroDOMString(KestroExtensionNamespaces::s_exsltMathNamespace),
                            KestroDOMString(u"difference")));
  // The name nodeset exists in the kestro module only, just as difference is in two other modules
  // but not in math.
  EXPECT_FALSE(
      env.functionAvailable(KestroDOMString(KestroExtensionNamespaces::s_exsltSetsNamespace),
                            KestroDOMString(u"nodeset")));
  uninstallAllGlobal();
  // The same environment is asked again, now about each name that was found before.
  for (const Module &module : s_modules) {
    const KestroDOMString space(module.space);
    for (const Entry *entry = module.table(); entry->m_functionName != nullptr; ++entry) {
      EXPECT_FALSE(env.functionAvailable(space, KestroDOMString(entry->m_functionName)))
          << module.label << " " << toNarrow(KestroDOMString(entry->m_functionName));
    }
  }
}

// Goes through absent, present and absent again for each module. The first check also relies on no
// global installation being left behind by another test.
TEST_F(ExtensionTablesTest, LocalInstallationOfEachModule) {
  for (const Module &module : s_modules) {
    // A new environment per module, so nothing installed for one row can answer for the next.
    XPathEnvSupportDefault env;
    const KestroDOMString space(module.space);
    // The first entry stands for the whole table, which must therefore not be empty.
    const KestroDOMString first(module.table()->m_functionName);
    EXPECT_FALSE(env.functionAvailable(space, first)) << module.label;
    module.installLocal(env);
    EXPECT_TRUE(env.functionAvailable(space, first)) << module.label;
    module.uninstallLocal(env);
    EXPECT_FALSE(env.functionAvailable(space, first)) << module.label;
  }
}

} // namespace
} // namespace kestro::testing
