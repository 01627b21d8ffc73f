// The source tree shares one copy of each repeated value. Values of one length that agree
// in their first, middle and last characters look alike to the quick lookup in front of
// the pool; each must still come back as itself.
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/dom/KestroNamedNodeMap.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::narrow;

std::string text(const KestroDOMString &s) { return narrow(std::u16string(s.c_str(), s.length())); }

// Pairs of one length sharing the first, the middle and the last unit.
const std::vector<std::pair<std::string, std::string>> s_lookAlikes = {
    {"abcde", "aXcYe"}, {"a1b", "a2b"}, {"ab", "ab "}, {"xyyyx", "xzyzx"}, {"10.0", "19.0"}};

TEST(KestroSourceTreeValuePool, LookAlikeAttributeValuesStayApart) {
  std::string xml = "<r>";
  std::vector<std::string> expected;
  // Each value more than once, in turns, so that repeats meet the other value's entry.
  for (int round = 0; round < 3; ++round) {
    for (const auto &pair : s_lookAlikes) {
      for (const std::string *value : {&pair.first, &pair.second}) {
        xml += "<e v='" + *value + "'>" + *value + "</e>";
        expected.push_back(*value);
      }
    }
  }
  xml += "</r>";
  kestro::testing::ValueTestDocuments documents;
  KestroDocument *document = documents.parse(xml);
  ASSERT_NE(document, nullptr);
  std::size_t index = 0;
  for (KestroNode *e = document->getDocumentElement()->getFirstChild(); e != nullptr;
       e = e->getNextSibling(), ++index) {
    ASSERT_LT(index, expected.size());
    const KestroNode *attribute = e->getAttributes()->getNamedItem(KestroDOMString(u"v"));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(text(attribute->getNodeValue()), expected[index]) << "attribute of element " << index;
    ASSERT_NE(e->getFirstChild(), nullptr);
    EXPECT_EQ(text(e->getFirstChild()->getNodeValue()), expected[index])
        << "text of element " << index;
  }
  EXPECT_EQ(index, expected.size());
}

} // namespace
} // namespace kestro
