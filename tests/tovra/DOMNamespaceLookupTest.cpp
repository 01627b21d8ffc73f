// Namespace lookup on a parsed document: a default namespace undeclared by xmlns="" has
// no namespace name, so the lookups answer null (no namespace), never an empty string.
#include "tovra/dom/DOMAttr.hpp"
#include "tovra/dom/DOMDocument.hpp"
#include "tovra/dom/DOMElement.hpp"
#include "tovra/framework/MemBufInputSource.hpp"
#include "tovra/parsers/TovraDOMParser.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tovra;

namespace {

std::string shown(const XMLCh *s) {
  if (s == nullptr)
    return "<null>";
  std::string out = "\"";
  for (; *s != 0; ++s)
    out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out + "\"";
}

class DOMNamespaceLookupTest : public ::testing::Test {
protected:
  DOMNamespaceLookupTest() {
    m_parser.setDoNamespaces(true);
    const std::string xml = "<r xmlns='urn:d' xmlns:p='urn:p'>"
                            "<m xmlns=''><e a='1'>t</e></m>"
                            "<k/>"
                            "</r>";
    MemBufInputSource source(reinterpret_cast<const XMLByte *>(xml.data()), xml.size(),
                             "lookup.xml");
    m_parser.parse(source);
    m_root = m_parser.getDocument()->getDocumentElement();
  }

  DOMElement *child(DOMNode *parent, const char16_t *name) {
    for (DOMNode *c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::ELEMENT_NODE && std::u16string(c->getNodeName()) == name)
        return static_cast<DOMElement *>(c);
    return nullptr;
  }

  TovraDOMParser m_parser;
  DOMElement *m_root = nullptr;
};

TEST_F(DOMNamespaceLookupTest, UndeclaredDefaultNamespaceIsNull) {
  ASSERT_NE(m_root, nullptr);
  DOMElement *m = child(m_root, u"m");
  ASSERT_NE(m, nullptr);
  DOMElement *e = child(m, u"e");
  ASSERT_NE(e, nullptr);
  // On the undeclaring element itself, below it, and from a text node and an attribute.
  EXPECT_EQ(m->lookupNamespaceURI(nullptr), nullptr) << shown(m->lookupNamespaceURI(nullptr));
  EXPECT_EQ(e->lookupNamespaceURI(nullptr), nullptr) << shown(e->lookupNamespaceURI(nullptr));
  EXPECT_EQ(e->lookupNamespaceURI(u""), nullptr) << shown(e->lookupNamespaceURI(u""));
  EXPECT_EQ(e->getFirstChild()->lookupNamespaceURI(nullptr), nullptr);
  EXPECT_EQ(e->getAttributeNode(u"a")->lookupNamespaceURI(nullptr), nullptr);
  EXPECT_EQ(e->getNamespaceURI(), nullptr) << shown(e->getNamespaceURI());
  // The undeclared default no longer answers for its old name; the prefix still does.
  EXPECT_FALSE(e->isDefaultNamespace(u"urn:d"));
  EXPECT_TRUE(e->isDefaultNamespace(nullptr));
  EXPECT_EQ(e->lookupPrefix(u"urn:d"), nullptr) << shown(e->lookupPrefix(u"urn:d"));
  EXPECT_EQ(shown(e->lookupNamespaceURI(u"p")), "\"urn:p\"");
  EXPECT_EQ(shown(e->lookupPrefix(u"urn:p")), "\"p\"");
}

TEST_F(DOMNamespaceLookupTest, UndeclaredPrefixAndSiblingsOutsideTheUndeclaration) {
  ASSERT_NE(m_root, nullptr);
  DOMElement *k = child(m_root, u"k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(shown(k->lookupNamespaceURI(nullptr)), "\"urn:d\"");
  EXPECT_TRUE(k->isDefaultNamespace(u"urn:d"));
  // A prefix declared nowhere.
  EXPECT_EQ(k->lookupNamespaceURI(u"q"), nullptr) << shown(k->lookupNamespaceURI(u"q"));
  EXPECT_EQ(k->lookupPrefix(u"urn:none"), nullptr);
}

} // namespace
