// The listener that drops every event.
#include "kestro/serializer/FormatterToNull.hpp"

#include <gtest/gtest.h>

#include "tovra/sax/AttributeList.hpp"

namespace kestro {
namespace {

// Answers by position for index 0 alone and gives null past it, in line with a length of 1. The
// lookups by name give null even for "a", so a listener that asks by name finds nothing.
class OneAttribute : public tovra::AttributeList {
public:
  tovra::XMLSize_t getLength() const override { return 1; }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override { return i == 0 ? u"a" : nullptr; }
  const tovra::XMLCh *getType(tovra::XMLSize_t i) const override {
    return i == 0 ? u"CDATA" : nullptr;
  }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return i == 0 ? u"1" : nullptr;
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }
};

// Nothing is sent to the listener first, so these are the answers of a freshly built object. The
// writer and the prefix resolver are null, so a caller has to check them before use.
TEST(FormatterToNullTest, IsFormatNoneWithDefaultAnswers) {
  FormatterToNull listener;
  EXPECT_EQ(listener.getOutputFormat(), FormatterListener::OUTPUT_METHOD_NONE);
  EXPECT_EQ(listener.getXMLVersion(), FormatterListener::XML_VERSION_1_0);
  EXPECT_FALSE(listener.isXML1_1Version());
  EXPECT_EQ(listener.getWriter(), nullptr);
  EXPECT_EQ(listener.getPrefixResolver(), nullptr);
  EXPECT_TRUE(listener.getEncoding().empty());
  EXPECT_TRUE(listener.getMediaType().empty());
  EXPECT_TRUE(listener.getDoctypeSystem().empty());
  EXPECT_TRUE(listener.getDoctypePublic().empty());
  EXPECT_EQ(listener.getIndent(), 0);
}

TEST(FormatterToNullTest, AcceptsAnySequenceOfEvents) {
  FormatterToNull listener;
  // The calls go through the base type, as in code that holds some FormatterListener, so the
  // virtual overrides are what runs.
  FormatterListener &events = listener;
  OneAttribute attributes;
  // Deliberately not well nested, with null and empty data: nothing is checked or kept.
  events.endElement(u"never-started");
  events.startDocument();
  events.startDocument();
  events.startElement(u"a", attributes);
  events.characters(u"text", 4);
  events.characters(nullptr, 0);
  events.charactersRaw(u"<raw>", 5);
  events.cdata(u"]]>", 3);
  events.ignorableWhitespace(u" ", 1);
  events.processingInstruction(FormatterListener::s_piTarget, FormatterListener::s_piData);
  events.processingInstruction(u"t", nullptr);
  events.comment(u"c");
  events.comment(nullptr);
  events.entityReference(u"amp");
  events.setDocumentLocator(nullptr);
  events.endDocument();
  // An endDocument after the reset, with no new startDocument, has to be accepted too.
  events.resetDocument();
  events.endDocument();
  // The answers after all these events match those of a new listener.
  EXPECT_EQ(events.getWriter(), nullptr);
  EXPECT_TRUE(events.getEncoding().empty());
}

} // namespace
} // namespace kestro
