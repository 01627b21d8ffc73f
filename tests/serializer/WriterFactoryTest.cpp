// Choosing the XML serializer: version, encoding and writer family, and the creators.
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/serializer/FormatterToNull.hpp"
#include "kestro/serializer/KestroNullOutputStream.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "tests/support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kestro {
namespace {

using testing::narrow;
using Factory = KestroXMLSerializerFactory;

std::string str(const KestroDOMString &s) { return narrow(std::u16string(s.c_str(), s.length())); }
KestroDOMString ds(const char16_t *text) { return KestroDOMString(text); }

TEST(SerializerFactoryTest, VersionOneOneOnlyWhenExact) {
  EXPECT_EQ(Factory::selectVersion(ds(u"1.1")), FormatterListener::XML_VERSION_1_1);
  // The near misses rule out prefix matching ("1.10") and trimming (" 1.1", "1.1 "). Unknown and
  // empty versions fall back to 1.0 instead of failing.
  for (const char16_t *other : {u"1.0", u"1.10", u"", u" 1.1", u"1.1 ", u"2.0"}) {
    EXPECT_EQ(Factory::selectVersion(ds(other)), FormatterListener::XML_VERSION_1_0)
        << narrow(other);
  }
}

TEST(SerializerFactoryTest, EncodingIsSetOnTheStream) {
  struct Case {
    const char16_t *given;
    const char *resolved;
    Factory::eWriterFamily family;
  };
  // A known name keeps the caller's spelling, so "utf-8" stays lower case, while the family is
  // matched without regard to case. Empty and unknown names both become "UTF-8".
  const Case cases[] = {
      {u"", "UTF-8", Factory::WRITER_UTF8},
      {u"utf-8", "utf-8", Factory::WRITER_UTF8},
      {u"UTF-16", "UTF-16", Factory::WRITER_UTF16},
      {u"utf-16be", "utf-16be", Factory::WRITER_UTF16},
      {u"ISO-8859-1", "ISO-8859-1", Factory::WRITER_OTHER},
      {u"x-unknown-encoding", "UTF-8", Factory::WRITER_UTF8},
  };
  for (const auto &c : cases) {
    // A new stream for each case, so an encoding left by the previous case cannot make this one
    // pass.
    KestroNullOutputStream stream(KestroMemMgrs::getDefault());
    KestroOutputStreamPrintWriter writer(stream);
    KestroDOMString resolved;
    Factory::resolveEncoding(writer, ds(c.given), resolved);
    EXPECT_EQ(str(resolved), c.resolved) << narrow(c.given);
    EXPECT_EQ(str(stream.getOutputEncoding()), c.resolved) << narrow(c.given);
    // The second argument says whether the writer has a byte stream; the next test passes false.
    EXPECT_EQ(Factory::selectWriterFamily(resolved, true), c.family) << narrow(c.given);
  }
}

TEST(SerializerFactoryTest, WithoutAStreamTheTextStaysUTF16) {
  KestroDOMString target;
  DOMStringPrintWriter writer(target);
  KestroDOMString resolved;
  Factory::resolveEncoding(writer, ds(u""), resolved);
  EXPECT_EQ(str(resolved), "UTF-16"); // never encoding=""
  Factory::resolveEncoding(writer, ds(u"ISO-8859-1"), resolved);
  EXPECT_EQ(str(resolved), "ISO-8859-1");
  // The name is kept for the declaration, but with no stream to encode for, the text is handed on
  // as UTF-16 units whatever the name says.
  EXPECT_EQ(Factory::selectWriterFamily(resolved, false), Factory::WRITER_UTF16);
  EXPECT_EQ(Factory::selectWriterFamily(ds(u"UTF-8"), false), Factory::WRITER_UTF16);
}

// A stand-in serializer that remembers how it was made.
struct Made {
  int creator = -1;
  std::string encoding, doctypeSystem, doctypePublic, standalone;
  bool xmlDecl = false;
  int indent = -1;
  Writer *writer = nullptr;
};
Made g_made;

// Each Id gives a separate function with the creator's signature, so the recorded id tells which
// table slot was used. The returned object is allocated with new, and the calling test deletes it.
template <int Id>
FormatterListener *makeStandIn(MemoryManager &, Writer &writer, const KestroDOMString &encoding,
                               const KestroDOMString &doctypeSystem,
                               const KestroDOMString &doctypePublic, bool xmlDecl,
                               const KestroDOMString &standalone, int indent) {
  g_made.creator = Id;
  g_made.encoding = str(encoding);
  g_made.doctypeSystem = str(doctypeSystem);
  g_made.doctypePublic = str(doctypePublic);
  g_made.xmlDecl = xmlDecl;
  g_made.standalone = str(standalone);
  g_made.indent = indent;
  g_made.writer = &writer;
  return new FormatterToNull;
}

class SerializerFactoryCreateTest : public ::testing::Test {
protected:
  using V = FormatterListener;
  void SetUp() override {
    for (int f = 0; f < 3; ++f) {
      for (int v = 0; v < 2; ++v) {
        for (int i = 0; i < 2; ++i) {
          m_saved[f][v][i] = Factory::getCreator(static_cast<Factory::eWriterFamily>(f),
                                                 static_cast<V::eXMLVersion>(v), i != 0);
        }
      }
    }
    // Creator id = family * 4 + version * 2 + indenting.
    Factory::setCreator(Factory::WRITER_UTF8, V::XML_VERSION_1_0, false, makeStandIn<0>);
    Factory::setCreator(Factory::WRITER_UTF8, V::XML_VERSION_1_0, true, makeStandIn<1>);
    Factory::setCreator(Factory::WRITER_UTF8, V::XML_VERSION_1_1, false, makeStandIn<2>);
    Factory::setCreator(Factory::WRITER_UTF8, V::XML_VERSION_1_1, true, makeStandIn<3>);
    Factory::setCreator(Factory::WRITER_UTF16, V::XML_VERSION_1_0, false, makeStandIn<4>);
    Factory::setCreator(Factory::WRITER_UTF16, V::XML_VERSION_1_1, true, makeStandIn<7>);
    Factory::setCreator(Factory::WRITER_OTHER, V::XML_VERSION_1_0, true, makeStandIn<9>);
    // Id 10 (2 * 4 + 1 * 2 + 0) is emptied on purpose, for the test of a missing creator.
    Factory::setCreator(Factory::WRITER_OTHER, V::XML_VERSION_1_1, false, nullptr);
    g_made = Made();
  }
  // GoogleTest runs this after a failed assertion too, so later tests find the creators that were
  // registered before.
  void TearDown() override {
    for (int f = 0; f < 3; ++f) {
      for (int v = 0; v < 2; ++v) {
        for (int i = 0; i < 2; ++i) {
          Factory::setCreator(static_cast<Factory::eWriterFamily>(f),
                              static_cast<V::eXMLVersion>(v), i != 0, m_saved[f][v][i]);
        }
      }
    }
  }

  // Fixes the arguments that do not vary. The indent amount is 3, but the creator is expected to
  // receive 0 when doIndent is false.
  FormatterListener *create(Writer &writer, const char16_t *version, bool doIndent,
                            const char16_t *encoding) {
    return Factory::create(KestroMemMgrs::getDefault(), writer, ds(version), doIndent, 3,
                           ds(encoding), ds(u"text/xml"), ds(u"sys.dtd"), ds(u"-//pub"), true,
                           ds(u"yes"));
  }

  Factory::CreateFunction m_saved[3][2][2] = {};
};

TEST_F(SerializerFactoryCreateTest, PicksTheVariantAndPassesTheProperties) {
  KestroNullOutputStream stream(KestroMemMgrs::getDefault());
  KestroOutputStreamPrintWriter writer(stream);
  struct Case {
    const char16_t *version;
    bool indent;
    const char16_t *encoding;
    int creator;
    const char *encodingPassed;
    int indentPassed;
  };
  // For example, "1.10" is not exactly "1.1", so with UTF-16 and no indenting the id is 1 * 4 + 0
  // * 2 + 0 = 4. Version "1.1" with UTF-16LE and indenting gives 1 * 4 + 1 * 2 + 1 = 7.
  const Case cases[] = {
      {u"1.0", false, u"", 0, "UTF-8", 0},
      {u"", true, u"utf-8", 1, "utf-8", 3},
      {u"1.1", false, u"UTF-8", 2, "UTF-8", 0},
      {u"1.1", true, u"x-unknown-encoding", 3, "UTF-8", 3},
      {u"1.10", false, u"UTF-16", 4, "UTF-16", 0},
      {u"1.1", true, u"UTF-16LE", 7, "UTF-16LE", 3},
      {u"1.0", true, u"ISO-8859-1", 9, "ISO-8859-1", 3},
  };
  for (const auto &c : cases) {
    // Clears the previous case, whose values could otherwise satisfy the checks below.
    g_made = Made();
    FormatterListener *made = create(writer, c.version, c.indent, c.encoding);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_made.creator, c.creator) << narrow(c.encoding);
    EXPECT_EQ(g_made.encoding, c.encodingPassed) << narrow(c.encoding);
    EXPECT_EQ(g_made.indent, c.indentPassed) << narrow(c.encoding);
    EXPECT_EQ(g_made.doctypeSystem, "sys.dtd");
    EXPECT_EQ(g_made.doctypePublic, "-//pub");
    EXPECT_EQ(g_made.standalone, "yes");
    EXPECT_TRUE(g_made.xmlDecl);
    EXPECT_EQ(g_made.writer, &writer);
    // The stream is shared by the cases, so each create() has to replace the encoding the one
    // before it set.
    EXPECT_EQ(str(stream.getOutputEncoding()), c.encodingPassed);
    delete made;
  }
}

TEST_F(SerializerFactoryCreateTest, NoStreamMeansTheUTF16Family) {
  KestroDOMString target;
  DOMStringPrintWriter writer(target);
  FormatterListener *made = create(writer, u"1.0", false, u"ISO-8859-1");
  // Over a stream ISO-8859-1 would select the third family; without one the id is 1 * 4 + 0 + 0 =
  // 4, and the encoding name still reaches the creator unchanged.
  EXPECT_EQ(g_made.creator, 4);
  EXPECT_EQ(g_made.encoding, "ISO-8859-1");
  delete made;
}

TEST_F(SerializerFactoryCreateTest, AMissingCreatorIsAStartUpFault) {
  KestroNullOutputStream stream(KestroMemMgrs::getDefault());
  KestroOutputStreamPrintWriter writer(stream);
  // This combination selects the emptied slot 10. The factory must throw instead of returning
  // null, so callers need not test the result.
  EXPECT_THROW(create(writer, u"1.1", false, u"ISO-8859-1"), std::logic_error);
}

} // namespace
} // namespace kestro
