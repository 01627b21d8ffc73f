// Evaluating over a wrapped parser DOM, whose CDATA sections are nodes of their own.
#include "../support/EvalTestContext.hpp"

#include "kestro/dom/DOMSupportInit.hpp"
#include "kestro/parser/TovraParserLiaison.hpp"
#include "tovra/framework/MemBufInputSource.hpp"

#include <gtest/gtest.h>

namespace kestro {
namespace {

using testing::EvalFixture;

// Parses a small document through the parser liaison and checks that evaluation, the text() node
// test and match scoring treat its CDATA section as text.
const testing::EvalTestStatics s_statics;

TEST(XPathEvalWrappedDOMTest, CDATASectionsAreText) {
  // Constructed before the liaison, so it is destroyed after it.
  const DOMSupportInit init(KestroMemMgrs::getDefault());
  TovraParserLiaison liaison;
  const std::string xml = "<r><a><![CDATA[<x>]]></a><a>t</a></r>";
  tovra::MemBufInputSource source(reinterpret_cast<const tovra::XMLByte *>(xml.data()), xml.size(),
                                  "mem");
  KestroDocument *document = liaison.parseXMLStream(source, KestroDOMString());
  ASSERT_NE(document, nullptr);
  const KestroNode *cdata = document->getFirstChild()->getFirstChild()->getFirstChild();
  ASSERT_NE(cdata, nullptr);
  ASSERT_EQ(cdata->getNodeType(), KestroNode::CDATA_SECTION_NODE);

  EvalFixture fixture;
  EXPECT_EQ(fixture.num("count(/r/a/text())", document), 2);
  EXPECT_EQ(fixture.str("string(/r/a[1]/text())", document), "<x>");
  // Keeps the two nodes that are not elements, the CDATA section and the text t; r and both a
  // elements match self::* and drop out.
  EXPECT_EQ(fixture.num("count(//node()[not(self::*)])", document), 2);
  EXPECT_EQ(fixture.score("text()", const_cast<KestroNode *>(cdata)), XPath::scoreNodeTest);
  // A pattern with a parent step scores scoreOther, unlike the bare node test above.
  EXPECT_EQ(fixture.score("a/text()", const_cast<KestroNode *>(cdata)), XPath::scoreOther);
  EXPECT_EQ(fixture.str("name(//text()[1]/..)", document), "a");
}

} // namespace
} // namespace kestro
