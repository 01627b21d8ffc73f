// The namespace axis: one namespace node per element and namespace in scope there.
#include "../support/EvalTestContext.hpp"
#include "kestro/dom/KestroAttr.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestro {
namespace {

using testing::EvalFixture;

const testing::EvalTestStatics s_statics;

// b inherits p and the default namespace; c adds q; d undeclares the default one;
// the document element also has an ordinary attribute.
const char s_document[] = "<a xmlns:p='urn:p' xmlns='urn:d' x='1'><b/><c xmlns:q='urn:q'><d/>"
                          "<e xmlns=''/></c></a>";

struct NumberCase {
  const char *expression;
  double expected;
};

struct StringCase {
  const char *expression;
  const char *expected;
};

const NumberCase s_numberCases[] = {
    // a, b: xml p d; c, d: xml p d q; e: xml p q.
    {"count(//*/namespace::*)", 17},
    {"count(/*/namespace::*)", 3},
    {"count(/*/*[2]/namespace::*)", 4},
    {"count(//*[local-name() = 'e']/namespace::*)", 3},
    {"count(//*/namespace::xml)", 5},
    {"count(//*/namespace::*[. = 'urn:p'])", 5},
    {"count(//*/namespace::*[name() = ''])", 4},
    // Each element's nodes are its own, and asking again gives the same ones.
    {"count(/*/namespace::p | /*/*[1]/namespace::p)", 2},
    {"count(/*/namespace::p | /*/namespace::p)", 1},
    {"count(//*/namespace::*/..)", 5},
    {"count(/*/*[1]/namespace::*/ancestor::*)", 2},
    {"count(/*/namespace::p/self::node())", 1},
    {"count(/*/namespace::p/self::*)", 0},
    {"count(/*/namespace::p/following::*)", 4},
    {"count(/*/*[2]/namespace::q/preceding::*)", 1},
    {"count(/*/*[2]/namespace::q/following-sibling::node())", 0},
    // Declarations are not attributes.
    {"count(/*/@*)", 1},
    {"count(/*/@node())", 1},
    {"count(/*/namespace::node())", 3},
};

const StringCase s_stringCases[] = {
    {"name(/*/*[1]/namespace::p/..)", "b"},
    {"name(/*/namespace::p)", "p"},
    {"local-name(/*/namespace::p)", "p"},
    {"namespace-uri(/*/namespace::p)", ""},
    {"string(/*/namespace::p)", "urn:p"},
    {"string(/*/namespace::xml)", "http://www.w3.org/XML/1998/namespace"},
    {"name(/*/namespace::*[. = 'urn:d'])", ""},
    {"string(/*/*[2]/namespace::q/..)", ""},
    {"name(/*/*[2]/namespace::q/..)", "c"},
    // After the element, before its attributes and children.
    {"name((/*/@x | /*/namespace::p | /*/*[1] | /*)[1])", "a"},
    {"name((/*/@x | /*/namespace::p | /*/*[1] | /*)[2])", "p"},
    {"name((/*/@x | /*/namespace::p | /*/*[1] | /*)[3])", "x"},
    {"name((/*/@x | /*/namespace::p | /*/*[1] | /*)[4])", "b"},
    {"name((/*/*[1]/namespace::p | /*/namespace::p)[2]/..)", "b"},
    {"name((/*/namespace::p | /*/*[2]/@* | /*/*[1]/namespace::p)[last()]/..)", "b"},
};

class XPathNamespaceAxisTest : public ::testing::Test {
protected:
  XPathNamespaceAxisTest() : m_document(m_fixture.parse(s_document)) {}

  EvalFixture m_fixture;
  KestroNode *m_document;
};

TEST_F(XPathNamespaceAxisTest, OneNodePerElementAndNamespaceInScope) {
  KestroNode *document =
      m_fixture.parse("<a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><b/><c xmlns:q=\"urn:q\"><d/></c></a>");
  EXPECT_EQ(m_fixture.num("count(//*/namespace::*)", document), 14);
  EXPECT_EQ(m_fixture.str("name(/*/*[1]/namespace::p/..)", document), "b");
}

TEST_F(XPathNamespaceAxisTest, Counts) {
  for (const NumberCase &c : s_numberCases) {
    EXPECT_EQ(m_fixture.num(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathNamespaceAxisTest, NamesValuesParentsAndOrder) {
  for (const StringCase &c : s_stringCases) {
    EXPECT_EQ(m_fixture.str(c.expression, m_document), c.expected) << c.expression;
  }
}

TEST_F(XPathNamespaceAxisTest, NodesAreUnindexedWithIdentitiesOfTheirOwn) {
  // Their place in document order has no index, but each has a number no other node
  // of the document has, for generate-id.
  const XObjectPtr all = m_fixture.value("//node() | //@* | //*/namespace::*", m_document);
  const NodeRefListBase &nodes = all->nodeset();
  std::set<KestroNode::IndexType> identities;
  int namespaceNodes = 0;
  for (NodeRefListBase::size_type i = 0; i < nodes.getLength(); ++i) {
    const KestroNode &node = *nodes.item(i);
    const bool isNamespaceNode = node.getNodeType() == KestroNode::ATTRIBUTE_NODE &&
                                 static_cast<const KestroAttr &>(node).isNamespaceNode();
    EXPECT_EQ(node.isIndexed(), !isNamespaceNode);
    namespaceNodes += isNamespaceNode ? 1 : 0;
    EXPECT_TRUE(identities.insert(node.getIndex()).second) << i;
  }
  EXPECT_EQ(namespaceNodes, 17);
  EXPECT_EQ(nodes.getLength(), 17u + 5u + 1u);
}

TEST_F(XPathNamespaceAxisTest, ManyDeclarationsOnOneElement) {
  std::string xml = "<r";
  for (int i = 0; i < 3000; ++i) {
    xml += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i % 7) + "'";
  }
  xml += "><s xmlns:p5='urn:other'/></r>";
  KestroNode *document = m_fixture.parse(xml);
  EXPECT_EQ(m_fixture.num("count(/r/namespace::*)", document), 3001);
  EXPECT_EQ(m_fixture.num("count(/r/s/namespace::*)", document), 3001);
  EXPECT_EQ(m_fixture.str("string(/r/s/namespace::p5)", document), "urn:other");
  EXPECT_EQ(m_fixture.str("string(/r/namespace::p5)", document), "urn:5");
}

} // namespace
} // namespace kestro
