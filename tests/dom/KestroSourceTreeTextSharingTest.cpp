// Text nodes of a parsed document share the string of an earlier text with the same units;
// texts that only look alike to the sharing cache keep their own.
#include "kestro/dom/KestroSourceTreeDocument.hpp"
#include "kestro/dom/KestroSourceTreeInit.hpp"
#include "kestro/dom/KestroSourceTreeParserLiaison.hpp"
#include "kestro/dom/KestroText.hpp"
#include "tests/dom/KestroSourceTreeTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

using testing::memorySource;
using testing::narrow;

class TextSharingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_init = new KestroSourceTreeInit(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() {
    delete s_init;
    s_init = nullptr;
  }
  KestroSourceTreeParserLiaison m_liaison;
  static KestroSourceTreeInit *s_init;
};

KestroSourceTreeInit *TextSharingTest::s_init = nullptr;

TEST_F(TextSharingTest, EveryTextKeepsItsOwnValue) {
  // Texts of one length that agree at their first, middle and last units and differ
  // elsewhere, repeats among them, and texts too long or too short to be shared.
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    std::string t = "a" + std::to_string(1000 + i % 37) + "bcdefz";
    t[6] = static_cast<char>('a' + i % 23);
    texts.push_back(t);
    texts.push_back(i % 3 == 0 ? "x" : "AL");
    texts.push_back(std::string(33 + i % 5, static_cast<char>('k' + i % 7)));
  }
  std::string xml = "<t>";
  for (const std::string &t : texts) {
    xml += "<v>" + t + "</v>";
  }
  xml += "</t>";
  for (const bool poolAllText : {false, true}) {
    m_liaison.setPoolAllText(poolAllText);
    auto source = memorySource(xml);
    KestroDocument *doc = m_liaison.parseXMLStream(source, KestroDOMString(u"m"));
    std::size_t i = 0;
    const KestroDOMString *lastAL = nullptr;
    bool shared = false;
    for (const KestroNode *v = doc->getDocumentElement()->getFirstChild(); v != nullptr;
         v = v->getNextSibling(), ++i) {
      ASSERT_LT(i, texts.size());
      const auto *text = static_cast<const KestroText *>(v->getFirstChild());
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(narrow(text->getData()), texts[i]) << i;
      if (texts[i] == "AL") {
        shared = shared || &text->getData() == lastAL;
        lastAL = &text->getData();
      }
    }
    EXPECT_EQ(i, texts.size());
    // A text repeated this often is stored once, pooled or not.
    EXPECT_TRUE(shared) << poolAllText;
    m_liaison.destroyDocument(doc);
  }
}

} // namespace
} // namespace kestro
