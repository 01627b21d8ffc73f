// The namespace check of start tags on its own: what a parser hands the stylesheet
// reader is already cleaned of some declarations, but a host that sends the reader
// events of its own (a tree built in memory) gets the same refusals as a parse.
#include "kestro/stylesheet/StylesheetNamespaceCheck.hpp"
#include "tovra/sax/SAXParseException.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using kestro::StylesheetNamespaceCheck;
using Items = std::vector<std::pair<std::u16string, std::u16string>>;

class Attributes : public tovra::AttributeList {
public:
  explicit Attributes(Items items)
      : m_items(std::move(items)) {}
  tovra::XMLSize_t getLength() const override { return m_items.size(); }
  const tovra::XMLCh *getName(tovra::XMLSize_t i) const override { return m_items[i].first.c_str(); }
  const tovra::XMLCh *getType(tovra::XMLSize_t) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(tovra::XMLSize_t i) const override {
    return m_items[i].second.c_str();
  }
  const tovra::XMLCh *getType(const tovra::XMLCh *) const override { return u"CDATA"; }
  const tovra::XMLCh *getValue(const tovra::XMLCh *) const override { return nullptr; }
  const tovra::XMLCh *getValue(const char *) const override { return nullptr; }

private:
  Items m_items;
};

std::string narrow(const tovra::XMLCh *text) {
  std::string out;
  for (std::size_t i = 0; text != nullptr && text[i] != 0; ++i) {
    out += static_cast<char>(text[i]);
  }
  return out;
}

// The refusal for one start tag inside <o xmlns:a='urn:a'>, or "" when it passes.
std::string refusal(const std::u16string &name, Items attributes) {
  StylesheetNamespaceCheck check;
  check.startElement(u"o", Attributes(Items{{u"xmlns:a", u"urn:a"}}), nullptr);
  try {
    check.startElement(name.c_str(), Attributes(std::move(attributes)), nullptr);
  } catch (const tovra::SAXParseException &error) {
    return narrow(error.getMessage());
  }
  return "";
}

TEST(StylesheetNamespaceCheckTest, ReservedDeclarationsAreRefused) {
  const std::u16string xml = u"http://www.w3.org/XML/1998/namespace";
  const std::u16string xmlns = u"http://www.w3.org/2000/xmlns/";
  struct Case {
    std::u16string name;
    std::u16string value;
    const char *expected;
  };
  const Case cases[] = {
      {u"xmlns:", u"urn:q", "Failed to parse QName 'xmlns:'"},
      {u"xmlns:c", u"", "xmlns:c: Empty XML namespace is not allowed"},
      {u"xmlns:xml", u"urn:bad", "xml namespace prefix mapped to wrong URI"},
      {u"xmlns:d", xml, "xml namespace URI mapped to wrong prefix"},
      {u"xmlns", xml, "xml namespace URI cannot be the default namespace"},
      {u"xmlns:xmlns", u"urn:bad", "redefinition of the xmlns prefix is forbidden"},
      {u"xmlns:d", xmlns, "reuse of the xmlns namespace name is forbidden"},
      {u"xmlns", xmlns, "reuse of the xmlns namespace name is forbidden"},
      // Allowed: the xml prefix bound to its own namespace, the default undeclared.
      {u"xmlns:xml", xml, ""},
      {u"xmlns", u"", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(refusal(u"e", {{c.name, c.value}}), c.expected) << narrow(c.name.c_str());
  }
}

TEST(StylesheetNamespaceCheckTest, NamesAndScopes) {
  EXPECT_EQ(refusal(u"a:e", {{u"a:x", u"1"}, {u"xml:lang", u"en"}, {u"x", u"2"}}), "");
  EXPECT_EQ(refusal(u"b:e", {{u"xmlns:b", u"urn:a"}, {u"a:x", u"1"}, {u"b:x", u"2"}}),
            "Namespaced Attribute x in 'urn:a' redefined");
  EXPECT_EQ(refusal(u"e", {{u"a:b:c", u"1"}}), "Failed to parse QName 'a:b:'");
  EXPECT_EQ(refusal(u"q:e", {}), "Namespace prefix q on e is not defined");

  // A declaration goes out of scope with its element; an outer one stays.
  StylesheetNamespaceCheck check;
  check.startElement(u"o", Attributes(Items{{u"xmlns:a", u"urn:a"}}), nullptr);
  check.startElement(u"i", Attributes(Items{{u"xmlns:b", u"urn:b"}}), nullptr);
  check.endElement();
  EXPECT_NO_THROW(check.startElement(u"a:i", Attributes(Items{}), nullptr));
  check.endElement();
  EXPECT_THROW(check.startElement(u"b:i", Attributes(Items{}), nullptr), tovra::SAXParseException);
}

} // namespace
