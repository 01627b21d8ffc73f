// Documents in several encodings decode to the same UTF-16 text.
#include "SaxTestSupport.hpp"

#include "tovra/parsers/SAX2XMLReaderImpl.hpp"

#include <gtest/gtest.h>

using namespace tovra;

namespace {

// One table row: the raw bytes as they would stand in a file, and the UTF-16 the handler must
// receive for them.
struct Encoded {
  const char *name;
  std::string bytes;
  std::u16string text; // content of the single element
};

std::string decl(const char *enc) {
  return std::string("<?xml version='1.0' encoding='") + enc + "'?>";
}

// Writes the byte order mark, then each code unit as two bytes. U+65E5 becomes E5 65 in
// little-endian and 65 E5 in big-endian order. Surrogates need no special care, as they are
// already separate units.
std::string utf16(const std::u16string &s, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

std::vector<Encoded> encodedDocuments() {
  // Rows without a declaration depend on the byte order mark or on UTF-8 being the XML default. In
  // the Shift_JIS row the last byte, 7B, is "{" in ASCII, so it must be read as the second half of
  // a character. U+1D11E must arrive as a surrogate pair.
  return {
      {"utf8", "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E</a>", u"\u00e9\u20ac\U0001D11E"},
      {"utf8 with BOM", "\xEF\xBB\xBF<a>\xC3\xA9</a>", u"\u00e9"},
      {"iso-8859-1", decl("ISO-8859-1") + "<a>\xE9\xFF</a>", u"\u00e9\u00ff"},
      {"windows-1252", decl("windows-1252") + "<a>\x80\x93\x94</a>", u"\u20ac\u201c\u201d"},
      {"iso-8859-2", decl("ISO-8859-2") + "<a>\xB1\xE8</a>", u"\u0105\u010d"},
      {"shift_jis", decl("Shift_JIS") + "<a>\x93\xFA\x96\x7B</a>", u"\u65e5\u672c"},
      {"euc-jp", decl("EUC-JP") + "<a>\xC6\xFC\xCB\xDC</a>", u"\u65e5\u672c"},
      {"utf-16le", utf16(u"<a>\u00e9\u65e5</a>", true), u"\u00e9\u65e5"},
      {"utf-16be", utf16(u"<?xml version='1.0' encoding='UTF-16'?><a>\u00e9\u65e5</a>", false),
       u"\u00e9\u65e5"},
  };
}

struct Collect : DefaultHandler {
  std::u16string text;
  std::u16string attr;
  // Appends, because a parser may deliver one run of text in several calls.
  void characters(const XMLCh *const c, const XMLSize_t n) override { text.append(c, n); }
};

class SaxEncoding : public ::testing::TestWithParam<Encoded> {};

TEST_P(SaxEncoding, DecodesToUtf16) {
  const Encoded &e = GetParam();
  SAX2XMLReaderImpl reader;
  Collect collect;
  reader.setContentHandler(&collect);
  auto src = saxtest::memSource(e.bytes, "enc.xml");
  reader.parse(src);
  EXPECT_EQ(e.text, collect.text);
}

INSTANTIATE_TEST_SUITE_P(Table, SaxEncoding, ::testing::ValuesIn(encodedDocuments()),
                         [](const ::testing::TestParamInfo<Encoded> &info) {
                           std::string n;
                           for (const char *p = info.param.name; *p != 0; ++p) {
                             // Test names allow letters, digits and underscores, so "utf8 with
                             // BOM" becomes "utf8_with_BOM". The cast matters because isalnum is
                             // undefined for negative char values.
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return n;
                         });

TEST(SaxEncodingOverride, HostEncodingWinsOverTheDeclaration) {
  // The bytes are Latin-2 although the document claims Latin-1.
  SAX2XMLReaderImpl reader;
  Collect collect;
  reader.setContentHandler(&collect);
  auto src = saxtest::memSource(decl("ISO-8859-1") + "<a>\xB1</a>", "enc.xml");
  // Byte B1 is U+00B1 in Latin-1 but U+0105 in Latin-2, so the result shows which encoding was
  // applied.
  src.setEncoding(u"ISO-8859-2");
  reader.parse(src);
  EXPECT_EQ(u"\u0105", collect.text);
}

TEST(SaxEncodingOverride, UnknownHostEncodingIsAParseError) {
  SAX2XMLReaderImpl reader;
  auto src = saxtest::memSource("<a/>", "enc.xml");
  // The document is plain ASCII, so the failure can only come from the encoding's name.
  src.setEncoding(u"x-not-an-encoding");
  EXPECT_THROW(reader.parse(src), SAXParseException);
}

TEST(SaxEncodingOverride, BytesInvalidForTheDeclaredEncodingFail) {
  SAX2XMLReaderImpl reader;
  // In Shift_JIS, 81 opens a two-byte character, and the "<" after it is no valid second byte.
  auto src = saxtest::memSource(decl("Shift_JIS") + "<a>\x81</a>", "enc.xml");
  EXPECT_THROW(reader.parse(src), SAXParseException);
}

} // namespace
