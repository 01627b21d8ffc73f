/*
 * Holds the message catalogue against three independent statements of its contents: a
 * tab-separated data file, literals written in the tests, and the enumeration header read as plain
 * text. The data file passes through loadExpected, which splits each line into code and text,
 * undoes the escapes and then decodes UTF-8. Catalogue texts are fetched through message, which
 * copies them into strings so that comparison is by content and not by address. The tests share no
 * mutable state and can run in any order, but they need KESTRO_TEST_DATA to lead to the data file
 * and, by a relative path, to the header.
 */
#include "kestro/catalogue/KestroMsgContainer.hpp"
#include "kestro/foundation/KestroMessages.hpp"
#include "tests/support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

using kestro::KestroMessages;
using kestro::KestroMsgContainer;

namespace {

const std::string s_dataFile = std::string(KESTRO_TEST_DATA) + "/catalogue/messages.tsv";

// Decodes UTF-8 strictly; a malformed data file must fail the test, not be guessed at.
std::u16string fromUtf8(const std::string &in) {
  const std::u16string out = kestro::testing::widen(in);
  // A replacement character in the result counts as a decoding error unless the input itself
  // spells one, as the bytes EF BF BD. The failure is non-fatal, so the text is still returned and
  // compared.
  if (out.find(kestro::KestroUnicode::charReplacementCharacter) != std::u16string::npos &&
      in.find("\xEF\xBF\xBD") == std::string::npos) {
    ADD_FAILURE() << "ill-formed UTF-8 in the data file";
  }
  return out;
}

// Undoes the escapes documented at the top of the data file.
std::string unescape(const std::string &in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A backslash that ends the input has nothing to escape and is kept as it is; without the
    // second condition, the read of the next character would go past the last one.
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    const char next = in[++i];
    // Any character other than t or n stands for itself, so two backslashes give one.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

// Uses EXPECT and not ASSERT because the fatal form can only return from a void function. An
// unreadable file therefore yields an empty map, which the caller's size check turns into a fatal
// failure.
std::map<unsigned long, std::u16string> loadExpected() {
  std::map<unsigned long, std::u16string> expected;
  std::ifstream file(s_dataFile, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot open " << s_dataFile;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << "no tab in line: " << line;
    // The expectation above does not stop the loop, so a line without a tab has to be left here
    // before the position is used to cut it.
    if (tab == std::string::npos) {
      continue;
    }
    const unsigned long code = std::stoul(line.substr(0, tab));
    // Unescaping comes before decoding and works on single bytes, which is sound because no byte
    // of a multi-byte UTF-8 sequence equals a backslash. On a repeated code emplace keeps the
    // first text.
    const bool fresh = expected.emplace(code, fromUtf8(unescape(line.substr(tab + 1)))).second;
    EXPECT_TRUE(fresh) << "code " << code << " appears twice in the data file";
  }
  return expected;
}

std::u16string message(unsigned long code) { return KestroMsgContainer::getMessage(code); }

// Serves failure output only: each code unit outside ASCII becomes one question mark, so a
// surrogate pair shows as two.
std::string narrow(const std::u16string &s) {
  std::string out;
  for (char16_t c : s) {
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

TEST(KestroMsgContainer, HoldsTwoHundredTexts) {
  EXPECT_EQ(KestroMsgContainer::getMessageCount(), 200UL);
}

TEST(KestroMsgContainer, EveryTextMatchesTheExpectedTable) {
  const auto expected = loadExpected();
  // Two hundred distinct keys with smallest 0 and largest 199 leave no room for a gap.
  ASSERT_EQ(expected.size(), 200U);
  EXPECT_EQ(expected.begin()->first, 0UL);
  EXPECT_EQ(expected.rbegin()->first, 199UL);
  for (const auto &[code, text] : expected) {
    // Must be fatal, since building a string from a null pointer in message would be undefined.
    ASSERT_NE(KestroMsgContainer::getMessage(code), nullptr) << "code " << code;
    EXPECT_EQ(message(code), text) << "code " << code << ": got \"" << narrow(message(code))
                                   << "\", expected \"" << narrow(text) << "\"";
  }
}

TEST(KestroMsgContainer, SpotChecksByLiteral) {
  const struct {
    unsigned long code;
    std::u16string text;
  } cases[] = {
      {0, u"The system error code (errno) is {0}."},
      {19, u" Remaining tokens are:  "},
      {24, u"A string literal is not terminated. A '\"' or \"'\" is missing."},
      {54, u" name=\"{0}\" "},
      {57, u"The brace '{' cannot appear within an expression."},
      {114, u" transform "},
      {116, u"xsl:output has an unknown method '{1}'."},
      {120, u"  match='{0}'  "},
      {140, u"Only text nodes can be copied in this context.  The node is ignored."},
      {168, u"  -a                    Use xml-stylesheet PI, not the 'stylesheet' argument"},
      {176, u"  -?                    Display this message."},
      {179, u"                        ('-' cannot be used for both arguments.)"},
      {184, u"Error "},
      {199, u"The fragment '{0}' was not found in the document '{1}'."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(message(c.code), c.text) << "code " << c.code;
  }
}

TEST(KestroMsgContainer, CodesOutsideTheTableAreNotDefined) {
  // Where unsigned long is wider than unsigned int, UINT_MAX + 1 would turn into code 0 if the
  // argument were cut to 32 bits. ULONG_MAX would wrap to 0 if a range check added one to it.
  for (unsigned long code : {200UL, 201UL, 1000UL, static_cast<unsigned long>(UINT_MAX) + 1UL,
                             ULONG_MAX - 1, ULONG_MAX}) {
    EXPECT_EQ(message(code), u"Message not defined") << "code " << code;
  }
}

TEST(KestroMsgContainer, TextsFitTheLoaderBuffer) {
  // The loader builds messages in a 1024-unit buffer; a catalogue text must leave room for
  // substitution.
  for (unsigned long code = 0; code < KestroMsgContainer::getMessageCount(); ++code) {
    EXPECT_LE(message(code).size(), 158U) << "code " << code;
  }
}

TEST(KestroMsgContainer, TextsAreStableConstantData) {
  EXPECT_EQ(KestroMsgContainer::getMessage(42), KestroMsgContainer::getMessage(42));
  // Compares addresses: two different undefined codes must yield the very same text object.
  EXPECT_EQ(KestroMsgContainer::getMessage(500), KestroMsgContainer::getMessage(200));
}

TEST(KestroMsgContainer, AssignmentReturnsTheObjectItself) {
  KestroMsgContainer a;
  const KestroMsgContainer b;
  EXPECT_EQ(&(a = b), &a);
}

// The enumeration documents each code with its text; check that header and table agree, so
// a caller that picks a code by its comment gets that text, and that the `_<n>Param` suffix
// tells the right number of substitution texts.
TEST(KestroMessages, EnumerationHeaderAgreesWithTheCatalogue) {
  const std::string header =
      std::string(KESTRO_TEST_DATA) + "/../../kestro/foundation/KestroMessages.hpp";
  std::ifstream file(header);
  ASSERT_TRUE(file.good()) << "cannot open " << header;
  // The groups are name, optional parameter count, code and text. The name is matched lazily so
  // that a suffix such as _2Param falls into the second group; a greedy match would swallow it.
  // The text runs to the last quote on the line, so quotes inside a message are kept.
  const std::regex entry(R"re(^\s*(\w+?)(?:_(\d)Param)? = (\d+), ///< "(.*)"$)re");
  const std::regex placeholder(R"(\{([0-3])\})");
  std::string line;
  unsigned long next = 0;
  while (std::getline(file, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) {
      continue;
    }
    const unsigned long code = std::stoul(m[3]);
    EXPECT_EQ(code, next) << m[1];
    // Continues from the code just read instead of counting up, so one missing code is reported
    // once and not again for each entry after it.
    next = code + 1;
    EXPECT_EQ(fromUtf8(m[4]), message(code)) << m[1];
    int highest = 0;
    const std::string text = m[4];
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
      // The suffix follows the highest placeholder, not how many there are: a text that holds only
      // {1} still needs two substitution texts, so the result is 2.
      highest = std::max(highest, std::stoi((*it)[1]) + 1);
    }
    EXPECT_EQ(m[2].matched ? std::stoi(m[2]) : 0, highest) << m[1];
  }
  // Lines that do not fit the pattern are skipped silently, so this total is what notices a last
  // entry written in another form.
  EXPECT_EQ(next, 200UL);
}

TEST(KestroMessages, CodesAreCatalogueIndexes) {
  EXPECT_EQ(message(KestroMessages::SystemErrorCode_1Param),
            u"The system error code (errno) is {0}.");
  EXPECT_EQ(message(KestroMessages::XSLTError), u"XSLT error");
  EXPECT_EQ(message(KestroMessages::XPathMessage), u"XPath message");
  EXPECT_EQ(message(KestroMessages::LocationEntityLineColumn_3Param),
            u"Occurred in entity '{0}', at line {1}, column {2}.");
  EXPECT_EQ(message(KestroMessages::FragmentNotFoundInDocument_2Param),
            u"The fragment '{0}' was not found in the document '{1}'.");
  EXPECT_EQ(KestroMessages::s_codeCount, KestroMsgContainer::getMessageCount());
}

} // namespace
