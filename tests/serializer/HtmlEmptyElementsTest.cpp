// The HTML output method writes the elements HTML defines as empty without an end tag,
// every one of them, in any case of letters, and only those.
#include "kestro/serializer/FormatterToHTML.hpp"
#include "kestro/serializer/KestroOutputStreamPrintWriter.hpp"
#include "kestro/serializer/XMLSupportInit.hpp"
#include "tests/serializer/SerializerEventScript.hpp"
#include "tests/support/TestStrings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

using namespace testing; // the event script: S, E, play

const XMLSupportInit s_init(KestroMemMgrs::getDefault());

std::string html(const std::u16string &name) {
  EventRecordingStream stream;
  KestroOutputStreamPrintWriter writer(stream);
  FormatterToHTML formatter(writer, KestroDOMString(u"UTF-8"), KestroDOMString(), KestroDOMString(),
                            KestroDOMString(), false, 0, true, true);
  play(formatter, {S(u"body"), S(name), E(name), E(u"body")});
  return stream.bytes;
}

std::u16string lower(std::u16string name) {
  for (char16_t &c : name)
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  return name;
}

TEST(HtmlEmptyElements, EveryEmptyElementHasNoEndTag) {
  const char16_t *const empty[] = {u"AREA",  u"BASE", u"BASEFONT", u"BR",    u"COL",
                                   u"FRAME", u"HR",   u"IMG",      u"INPUT", u"ISINDEX",
                                   u"LINK",  u"META", u"PARAM"};
  for (const char16_t *upper : empty) {
    for (const std::u16string &name : {std::u16string(upper), lower(upper)}) {
      const std::string out = html(name);
      EXPECT_EQ(out, "<body><" + narrow(name) + "></body>") << narrow(name);
    }
  }
}

TEST(HtmlEmptyElements, OtherElementsKeepTheirEndTag) {
  for (const std::u16string name : {u"P", u"div", u"span", u"TD", u"colgroup", u"brx", u"b"}) {
    EXPECT_EQ(html(name), "<body><" + narrow(name) + "></" + narrow(name) + "></body>")
        << narrow(name);
  }
}

} // namespace
} // namespace kestro
