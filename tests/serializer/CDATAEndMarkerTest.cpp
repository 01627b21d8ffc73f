// A CDATA section cannot hold "]]>": every writer splits the section there, also when the
// marker is the very end of the text, where no character follows to reopen a section.
#include "kestro/serializer/FormatterListener.hpp"
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/KestroXMLSerializerFactory.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "tests/serializer/SerializerEventScript.hpp"
#include "tests/support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestro {
namespace {

using namespace testing; // the event script: S, E, CD, play

const XMLSupportInit s_init(KestroMemMgrs::getDefault());

std::string xml(const std::u16string &data, const char16_t *version, const char16_t *encoding) {
  EventRecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  std::unique_ptr<FormatterListener> serializer(KestroXMLSerializerFactory::create(
      KestroMemMgrs::getDefault(), writer, KestroDOMString(version), false, 0,
      KestroDOMString(encoding), KestroDOMString(), KestroDOMString(), KestroDOMString(), false,
      KestroDOMString()));
  serializer->startDocument();
  play(*serializer, {S(u"r"), CD(data), E(u"r")});
  serializer->endDocument();
  return stream.bytes;
}

struct Case {
  std::u16string data;
  const char *expected;
};

const Case s_cases[] = {
    {u"]]>", "<r><![CDATA[]]]]><![CDATA[>]]></r>"},
    {u"a]]>", "<r><![CDATA[a]]]]><![CDATA[>]]></r>"},
    {u"a]]>]]>", "<r><![CDATA[a]]]]><![CDATA[>]]]]><![CDATA[>]]></r>"},
    {u"]]]>", "<r><![CDATA[]]]]]><![CDATA[>]]></r>"},
    {u"a]]>b", "<r><![CDATA[a]]]]><![CDATA[>b]]></r>"},
};

TEST(CDATAEndMarker, EveryXmlWriterSplitsAMarkerAtTheEnd) {
  // The encodings pick the different writers: UTF-8 and the one for other encodings.
  for (const char16_t *encoding : {u"UTF-8", u"ISO-8859-1", u"US-ASCII"}) {
    for (const char16_t *version : {u"1.0", u"1.1"}) {
      for (const Case &c : s_cases) {
        const std::string out = xml(c.data, version, encoding);
        // Past the declaration, whose encoding name differs.
        const std::string::size_type body = out.find("<r>");
        ASSERT_NE(body, std::string::npos) << out;
        EXPECT_EQ(out.substr(body), c.expected)
            << narrow(c.data) << " " << narrow(encoding) << " " << narrow(version);
      }
    }
  }
}

} // namespace
} // namespace kestro
