// The EXSLT strings module through the stand-alone evaluator.
#include "kestro/extensions/KestroEXSLTFunctionPadding.hpp"
#include "tests/extensions/ExtensionTestSupport.hpp"

#include <random>

namespace kestro::testing {
namespace {

// Exercises the string functions in two ways: tables of literal expressions run against a small
// document, and generated or malformed UTF-16 text bound to variables of a local harness. The
// second way needs the string functions installed in that harness before an expression is
// evaluated. A recurring concern is the surrogate pair, since lengths and cuts count UTF-16 units
// while results must not end up with half a character. Error messages and the size limit are
// checked last.
class EXSLTStringsTest : public GlobalExtensionTest {
protected:
  // The escaped bytes are U+1F600 in UTF-8: four octets in the source, but two char16_t units in
  // the results. The empty w contributes nothing to str:concat(//w).
  void SetUp() override { m_doc = parse("<r><w>one</w><w>two</w><w/><w>\xF0\x9F\x98\x80</w></r>"); }
  KestroDocument *m_doc = nullptr;
};

struct Case {
  const char16_t *expression;
  const char16_t *result;
};

TEST_F(EXSLTStringsTest, AlignPadAndConcat) {
  // align takes its width from the padding string and cuts longer text to it. With 'center' an odd
  // remainder goes to the right: 'ab' in '12345' leaves three units, one before and two after,
  // giving 1ab45. An unknown alignment such as 'centre' acts as left. padding rounds its length,
  // so 2.5 gives three characters, and NaN, infinite, zero or negative lengths give an empty
  // string. Lengths are UTF-16 units, so padding(4) with an emoji holds two of them.
  const Case cases[] = {
      {u"str:align('abc', '-----')", u"abc--"},
      {u"str:align('abc', '-----', 'right')", u"--abc"},
      {u"str:align('abc', '-----', 'center')", u"-abc-"},
      {u"str:align('ab', '12345', 'center')", u"1ab45"},
      {u"str:align('abc', '-----', 'left')", u"abc--"},
      {u"str:align('abc', '-----', 'centre')", u"abc--"},
      {u"str:align('abcdef', '---')", u"abc"},
      {u"str:align('abc', '123')", u"abc"},
      {u"str:align('', '123', 'right')", u"123"},
      {u"str:align('\U0001F600', '----', 'right')", u"--\U0001F600"},
      {u"str:padding(5, 'ab')", u"ababa"},
      {u"str:padding(4, 'ab')", u"abab"},
      {u"str:padding(3)", u"   "},
      {u"str:padding(2.5, '*')", u"***"},
      {u"str:padding(0, 'x')", u""},
      {u"str:padding(-4, 'x')", u""},
      {u"str:padding(0 div 0, 'x')", u""},
      {u"str:padding(1 div 0, 'x')", u""},
      {u"str:padding(-1 div 0, 'x')", u""},
      {u"str:padding(3, '')", u""},
      {u"str:padding(4, '\U0001F600')", u"\U0001F600\U0001F600"},
      // Cuts never leave half a surrogate pair: the half is left out.
      {u"str:padding(3, '\U0001F600')", u"\U0001F600"},
      {u"str:padding(5, 'a\U0001F600')", u"a\U0001F600a"},
      {u"str:align('x\U0001F600', '--')", u"x"},
      {u"str:align('a', '\U0001F600\U0001F600', 'right')", u"\U0001F600a"},
      {u"str:align('a', '-\U0001F600-', 'center')", u"-a-"},
      {u"str:align('a', '-\U0001F600-')", u"a\U0001F600-"},
      {u"str:concat(//w)", u"onetwo\U0001F600"},
      {u"str:concat(/..)", u""},
      {u"string-length(str:padding(100000, 'abc'))", u"100000"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTStringsTest, EncodeURIEscapesAsUTF8Octets) {
  // The second argument decides only about reserved characters such as $ & / and [: true() escapes
  // them, false() leaves them. A percent sign is escaped either way. Other characters are escaped
  // octet by octet in UTF-8, so U+20AC becomes %E2%82%AC. An encoding other than UTF-8 yields an
  // empty string, not an error, and the encoding name may be in lower case.
  const Case cases[] = {
      {u"str:encode-uri('a b/\u00E9', true())", u"a%20b%2F%C3%A9"},
      {u"str:encode-uri('a b/\u00E9', false())", u"a%20b/%C3%A9"},
      {u"str:encode-uri('$&+,/:;=?@[]', true())", u"%24%26%2B%2C%2F%3A%3B%3D%3F%40%5B%5D"},
      {u"str:encode-uri('$&+,/:;=?@[]', false())", u"$&+,/:;=?@[]"},
      {u"str:encode-uri(' \"#%<>\\^`{|}', false())", u"%20%22%23%25%3C%3E%5C%5E%60%7B%7C%7D"},
      {u"str:encode-uri('~-_.!*()09azAZ', true())", u"~-_.!*()09azAZ"},
      {u"str:encode-uri('\u007F\u0080', true())", u"%7F%C2%80"},
      {u"str:encode-uri('\u20AC', true())", u"%E2%82%AC"},
      {u"str:encode-uri('\U0001F600', true())", u"%F0%9F%98%80"},
      {u"str:encode-uri('x', true(), 'ISO-8859-1')", u""},
      {u"str:encode-uri('x y', true(), 'utf-8')", u"x%20y"},
      {u"str:encode-uri('', true())", u""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTStringsTest, EncodeURIWritesHalfPairsAsTheReplacementCharacter) {
  // Lone surrogates cannot be written in an expression's text: pass them as values.
  LocalHarness harness;
  // Variables live in this harness's context, so the expressions below must go through
  // harness.str, and the functions have to be installed in its environment first.
  KestroEXSLTStringFunctionsInstaller::installLocal(harness.env());
  struct Raw {
    std::u16string text;
    const char16_t *result;
  };
  // %EF%BF%BD is U+FFFD in UTF-8. In the third row the first high surrogate is followed by another
  // high one, so it alone is replaced and the next two units still form a pair. The fourth row has
  // both halves in the wrong order, which makes two replacements.
  const Raw cases[] = {
      {std::u16string(u"a") + char16_t(0xD83D), u"a%EF%BF%BD"},
      {std::u16string(1, char16_t(0xDE00)) + u"b", u"%EF%BF%BDb"},
      {std::u16string(1, char16_t(0xD83D)) + char16_t(0xD83D) + char16_t(0xDE00),
       u"%EF%BF%BD%F0%9F%98%80"},
      {std::u16string(1, char16_t(0xDE00)) + char16_t(0xD83D), u"%EF%BF%BD%EF%BF%BD"},
  };
  for (const Raw &c : cases) {
    harness.context().variables[u"t"] =
        harness.factory().createString(c.text.c_str(), c.text.length());
    EXPECT_EQ(harness.str(u"str:encode-uri($t, true())", m_doc), c.result);
  }
}

TEST_F(EXSLTStringsTest, DecodeURIDecodesUTF8AndReplacesWhatIsNot) {
  // An escape cut off by the end of the text is dropped, so 'ab%2' gives ab. The number of
  // replacement characters matters too: octets that cannot start or continue a valid sequence are
  // replaced one by one, so %ED%A0%80 gives three, while a valid but unfinished start such as
  // %E2%82 gives one. An unsupported encoding yields an empty string.
  const Case cases[] = {
      {u"str:decode-uri('a%20b%C3%A9')", u"a b\u00E9"},
      {u"str:decode-uri('%c3%a9')", u"\u00E9"},
      {u"str:decode-uri('ab%2')", u"ab"},
      {u"str:decode-uri('ab%')", u"ab"},
      {u"str:decode-uri('%E2%82%AC')", u"\u20AC"},
      {u"str:decode-uri('%F0%9F%98%80!')", u"\U0001F600!"},
      {u"str:decode-uri('%F4%8F%BF%BF')", u"\U0010FFFF"},
      // Overlong forms, surrogates and code points past U+10FFFF.
      {u"str:decode-uri('%C0%AF')", u"\uFFFD\uFFFD"},
      {u"str:decode-uri('%E0%80%AF')", u"\uFFFD\uFFFD\uFFFD"},
      {u"str:decode-uri('%ED%A0%80')", u"\uFFFD\uFFFD\uFFFD"},
      {u"str:decode-uri('%F4%90%80%80')", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // A broken sequence resumes at the octet that broke it.
      {u"str:decode-uri('%C3%41')", u"\uFFFDA"},
      {u"str:decode-uri('%E2%82x')", u"\uFFFDx"},
      {u"str:decode-uri('%C3')", u"\uFFFD"},
      {u"str:decode-uri('%80a')", u"\uFFFDa"},
      {u"str:decode-uri('%FF%41')", u"\uFFFDA"},
      {u"str:decode-uri('%E2%82%')", u"\uFFFD"},
      {u"str:decode-uri('plain')", u"plain"},
      {u"str:decode-uri('%41', 'UTF-8')", u"A"},
      {u"str:decode-uri('%41', 'latin1')", u""},
      {u"str:decode-uri('')", u""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTStringsTest, TokenizeAndSplitMakeTokenElements) {
  // In the expected text each token is followed by a bar. tokenize treats its second argument as a
  // set of single delimiters, split as one whole separator; both drop empty pieces and cut into
  // characters when it is empty. U+1F600 and U+1F601 share their high surrogate, so the row using
  // the second as delimiter fails if units are compared instead of whole characters.
  const Case cases[] = {
      {u"str:tokenize('2001-06-03T11:40:23', '-T:')", u"2001|06|03|11|40|23|"},
      {u"str:tokenize(' a  b\tc ')", u"a|b|c|"},
      {u"str:tokenize('abc', '')", u"a|b|c|"},
      {u"str:tokenize('a\U0001F600b', '')", u"a|\U0001F600|b|"},
      {u"str:tokenize('a\U0001F600b\U0001F601c', '\U0001F601')", u"a\U0001F600b|c|"},
      {u"str:tokenize('', 'x')", u""},
      {u"str:tokenize('xxx', 'x')", u""},
      {u"str:split('a, simple, list', ', ')", u"a|simple|list|"},
      {u"str:split('date math str')", u"date|math|str|"},
      {u"str:split('abc', '')", u"a|b|c|"},
      {u"str:split('\U0001F600x', '')", u"\U0001F600|x|"},
      {u"str:split('a--b----c', '--')", u"a|b|c|"},
      {u"str:split('aaa', 'aa')", u"a|"},
      {u"str:split('', ' ')", u""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pieces(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
}

TEST_F(EXSLTStringsTest, TokensAreOrderedNodesOfAFragment) {
  EXPECT_EQ(str(u"count(str:tokenize('a b c'))", m_doc), u"3");
  EXPECT_EQ(str(u"str:tokenize('a b c')[2]", m_doc), u"b");
  EXPECT_EQ(str(u"str:tokenize('a b c')[last()]", m_doc), u"c");
  // The three tokens share one parent, and the next check shows it has no name, so it is not an
  // element.
  EXPECT_EQ(str(u"count(str:tokenize('a b c')/..)", m_doc), u"1");
  EXPECT_EQ(str(u"name(str:tokenize('a b c')/..)", m_doc), u"");
  EXPECT_EQ(str(u"count(str:tokenize('a b c')/text())", m_doc), u"3");
  // Each call builds its own nodes, so the union of two equal splits keeps 3 + 3 = 6 nodes and
  // merges none of them.
  EXPECT_EQ(str(u"count(str:split('a b c') | str:split('a b c'))", m_doc), u"6");
  EXPECT_EQ(str(u"str:concat(str:split('x-y', '-'))", m_doc), u"xy");
  // The 20000 units repeat 'a ' 10000 times, which gives one token for each repetition.
  EXPECT_EQ(str(u"count(str:tokenize(str:padding(20000, 'a ')))", m_doc), u"10000");
  EXPECT_EQ(error(u"str:tokenize()", m_doc),
            "The EXSLT function 'tokenize()' accepts one or two arguments.");
  EXPECT_EQ(error(u"str:split('a', 'b', 'c')", m_doc),
            "The EXSLT function 'split()' accepts one or two arguments.");
}

TEST_F(EXSLTStringsTest, ReplaceTriesTheLongestSearchFirst) {
  // Matching runs from left to right without overlap: in 'aaa' the first two units become b and
  // the last a stays, giving ba. An empty search string matches nothing. Node-sets are accepted as
  // well, each node's text serving as a search or replacement string.
  const Case cases[] = {
      {u"str:replace('a-b-c', '-', '+')", u"a+b+c"},
      {u"str:replace('aaa', 'aa', 'b')", u"ba"},
      {u"str:replace('abc', 'x', 'y')", u"abc"},
      {u"str:replace('abc', '', 'y')", u"abc"},
      {u"str:replace('abc', 'b', '')", u"ac"},
      {u"str:replace('', 'b', 'c')", u""},
      {u"str:replace('one two', //w[1], //w[2])", u"two two"},
      {u"str:replace('a\U0001F600b', '\U0001F600', '!')", u"a!b"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(str(c.expression, m_doc), c.result) << narrowOf(c.expression);
  }
  // Several search strings: the longest that matches wins, a search without a
  // replacement is removed.
  ValueTestDocuments documents;
  KestroDocument *pairs = documents.parse("<p><s>a</s><s>ab</s><s>c</s><t>1</t><t>2</t></p>");
  // Search and replacement strings pair up by position: a to 1, ab to 2, and c to nothing. The
  // text is read as ab, c, ab, space, a, which gives 2, nothing, 2, space, 1. Trying a before ab
  // would leave the b behind.
  EXPECT_EQ(str(u"str:replace('abcab a', //s, //t)", pairs), u"22 1");
}

// Whether `text` is well-formed UTF-16: every surrogate is half of a pair.
bool wellFormed(const std::u16string &text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The length test comes first so that a high surrogate at the very end is rejected without
      // reading past the text.
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
        return false;
      }
      // Steps over the low half just checked; otherwise the next turn would take it for a lone
      // surrogate and return false.
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

TEST_F(EXSLTStringsTest, URIFunctionsRoundTripAndNeverMakeHalfPairs) {
  LocalHarness harness;
  KestroEXSLTStringFunctionsInstaller::installLocal(harness.env());
  // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
  // Adding or removing a draw changes every later round.
  std::mt19937 random(20240229);
  // The array has no terminating zero, so the sizeof division below counts exactly these nine
  // units. The two surrogates are drawn independently and may land as a real pair, a reversed pair
  // or lone halves.
  const char16_t pool[] = {u'a', u' ', u'/', u'%', u'\u00E9', u'\u20AC', u'\uFFFF', 0xD83D, 0xDE00};
  for (int round = 0; round < 300; ++round) {
    // Any text, lone surrogates included, is encoded to octets that decode back to
    // the text with each half pair replaced.
    std::u16string text;
    std::u16string expected;
    // Lengths run from 0 to 11, so the empty string takes part too.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(pool[random() % (sizeof pool / sizeof pool[0])]);
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i];
      // Works out the expectation without the functions under test. The bounds check precedes the
      // look at the next unit. For D83D D83D DE00 the first unit is replaced by U+FFFD and the
      // other two are copied together.
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (pair) {
        expected += text.substr(i, 2);
        ++i;
      } else {
        expected.push_back(unit >= 0xD800 && unit <= 0xDFFF ? u'\uFFFD' : unit);
      }
    }
    harness.context().variables[u"t"] = harness.factory().createString(text.c_str(), text.size());
    EXPECT_EQ(harness.str(u"str:decode-uri(str:encode-uri($t, true()))", m_doc), expected);

    // Any run of octets decodes to well-formed UTF-16.
    std::u16string octets;
    // The literal's terminating zero is not reached: an octet is at most 255, so both the shift
    // and the mask give an index from 0 to 15. For example, 0xA7 is written as %A7.
    const char16_t hex[] = u"0123456789ABCDEF";
    const int count = static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
      const unsigned octet = random() % 256;
      octets += u'%';
      octets += hex[octet >> 4];
      octets += hex[octet & 15];
    }
    harness.context().variables[u"o"] =
        harness.factory().createString(octets.c_str(), octets.size());
    const std::u16string decoded = harness.str(u"str:decode-uri($o)", m_doc);
    // Only well-formedness is checked, since random octets are often invalid UTF-8 and no expected
    // text is computed for them. The octets are printed to identify a failing round.
    EXPECT_TRUE(wellFormed(decoded)) << narrowOf(octets);
  }
}

TEST_F(EXSLTStringsTest, ErrorsAndLimits) {
  struct ErrorCase {
    const char16_t *expression;
    const char *message;
  };
  // A percent sign followed by characters that are not hex digits is an error, unlike invalid
  // UTF-8, which is replaced. The padding rows ask for one character over the limit and for 1e20,
  // which does not fit a 64-bit integer. In the last row the arguments are within the limit, but
  // replacing 5000 units by 5000 each would make 25,000,000.
  const ErrorCase cases[] = {
      {u"str:decode-uri('%zz')", "Invalid URI."},
      {u"str:decode-uri('%C3%g0')", "Invalid URI."},
      {u"str:padding(16777217, 'x')",
       "The function 'padding()' was asked for more than 16777216 characters."},
      {u"str:padding(100000000000000000000)",
       "The function 'padding()' was asked for more than 16777216 characters."},
      {u"str:align('a')", "The EXSLT function 'align()' accepts two or three arguments."},
      {u"str:align('a', 'b', 'c', 'd')",
       "The EXSLT function 'align()' accepts two or three arguments."},
      {u"str:padding()", "The EXSLT function 'padding()' accepts one or two arguments."},
      {u"str:concat(//w, //w)", "The EXSLT function 'concat()' accepts one argument."},
      {u"str:concat('w')", "Cannot convert 'string' to 'node-set'."},
      {u"str:encode-uri('a')", "The EXSLT function 'encode-uri()' accepts two or three arguments."},
      {u"str:decode-uri()", "The EXSLT function 'decode-uri()' accepts one or two arguments."},
      {u"str:replace('a', 'b')", "The function 'replace()' requires three arguments."},
      {u"str:replace(str:padding(5000, 'a'), 'a', str:padding(5000, 'b'))",
       "The function 'replace()' would make more than 16777216 characters."},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(error(c.expression, m_doc), c.message) << narrowOf(c.expression);
  }
  // The limit itself is still allowed; together with the 16777217 row above this fixes the
  // boundary on both sides. A double holds this length exactly, so plain equality works.
  EXPECT_EQ(value(u"string-length(str:padding(16777216, 'xy'))", m_doc)->num(), 16777216.0);
}

} // namespace
} // namespace kestro::testing
