// Text sort keys under a real collation locale: the order must be the locale's own
// (what wcscoll_l says), stable among texts it does not tell apart, and reversed by
// order="descending".
#include "../support/StylesheetRunner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <string>
#include <vector>

namespace kestro::testing {
namespace {

constexpr const char *kLocale = "de_DE.UTF-8";

// Set before anything makes the collation locale.
const bool s_localeSet = [] {
  setenv("LC_ALL", kLocale, 1);
  return true;
}();

struct Entry {
  std::string id;
  std::string utf8;
  std::wstring wide;
};

// Texts a German collation orders differently from code points: case, accents, a
// sharp s, digits, punctuation, a character outside the BMP, an empty text and
// repeats (which must keep document order).
std::vector<Entry> entries() {
  return {
      {"a", "zebra", L"zebra"},        {"b", "\xC3\x84pfel", L"\u00C4pfel"},
      {"c", "apfel", L"apfel"},        {"d", "Apfel", L"Apfel"},
      {"e", "Stra\xC3\x9F" "e", L"Stra\u00DFe"},
      {"f", "Strasse", L"Strasse"},    {"g", "10", L"10"},
      {"h", "9", L"9"},                {"i", "-x", L"-x"},
      {"j", "\xF0\x9F\x98\x80", L"\U0001F600"},
      {"k", "", L""},                  {"l", "apfel", L"apfel"},
      {"m", "\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"n", "ete", L"ete"},            {"o", "Zebra", L"Zebra"},
  };
}

std::string source() {
  std::string text = "<r>";
  for (const Entry &e : entries()) {
    text += "<i id='" + e.id + "'>" + e.utf8 + "</i>";
  }
  return text + "</r>";
}

std::string stylesheet(const std::string &order) {
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
         "<xsl:output method='text'/><xsl:template match='/'><xsl:for-each select='r/i'>"
         "<xsl:sort select='.' order='" +
         order +
         "'/><xsl:value-of select='@id'/><xsl:text> </xsl:text></xsl:for-each>"
         "</xsl:template></xsl:stylesheet>";
}

// The expected ids, ordered by the C library's own comparison under the same locale.
std::string expected(locale_t locale, bool descending) {
  std::vector<Entry> list = entries();
  std::stable_sort(list.begin(), list.end(), [&](const Entry &x, const Entry &y) {
    const int c = wcscoll_l(x.wide.c_str(), y.wide.c_str(), locale);
    return descending ? c > 0 : c < 0;
  });
  std::string ids;
  for (const Entry &e : list) {
    ids += e.id + " ";
  }
  return ids;
}

class SortCollationTest : public ::testing::TestWithParam<const char *> {};

TEST_P(SortCollationTest, FollowsTheLocaleAndStaysStable) {
  ASSERT_TRUE(s_localeSet);
  const locale_t locale = newlocale(LC_COLLATE_MASK, kLocale, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    GTEST_SKIP() << kLocale << " is not installed";
  }
  const std::string order = GetParam();
  const std::string want = expected(locale, order == "descending");
  // The texts must tell code-point order from the locale's, or the case proves nothing.
  std::vector<Entry> byCodePoint = entries();
  std::stable_sort(byCodePoint.begin(), byCodePoint.end(),
                   [](const Entry &x, const Entry &y) { return x.wide < y.wide; });
  std::string codePointIds;
  for (const Entry &e : byCodePoint) {
    codePointIds += e.id + " ";
  }
  ASSERT_NE(expected(locale, false), codePointIds);
  freelocale(locale);
  static StylesheetRunner s_runner;
  const RunnerResult result = s_runner.run(stylesheet(order), source());
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.output, want);
}

INSTANTIATE_TEST_SUITE_P(Orders, SortCollationTest,
                         ::testing::Values("ascending", "descending"));

} // namespace
} // namespace kestro::testing
