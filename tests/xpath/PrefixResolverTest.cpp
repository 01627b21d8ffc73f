// Prefix resolvers: the declarations in scope at an element, and every declaration of a
// document with a choice among duplicates.
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroAttr.hpp"
#include "kestro/dom/KestroDocument.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/xpath/ElementPrefixResolverProxy.hpp"
#include "kestro/xpath/KestroDocumentPrefixResolver.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestro {
namespace {

// Looks prefixes up through two resolvers and compares the URIs found. ElementPrefixResolverProxy
// answers from the declarations in scope at one element, while KestroDocumentPrefixResolver
// gathers those of the whole document and lets a virtual method choose when a prefix is declared
// more than once. Most tests share one document, parsed once for the suite, in which a and the
// default namespace are each declared twice.
const char16_t *const s_absent = u"<absent>";

// Turns a null result into s_absent, which keeps a missing declaration apart from one whose URI is
// empty, as xmlns='' gives.
std::u16string lookup(const PrefixResolver &resolver, const char16_t *prefix) {
  const KestroDOMString *uri = resolver.getNamespaceForPrefix(KestroDOMString(prefix));
  return uri == nullptr ? std::u16string(s_absent) : std::u16string(uri->c_str(), uri->length());
}

class PrefixResolverTest : public ::testing::Test {
protected:
  // XPathInit is created before anything is parsed, and TearDownTestSuite deletes in the reverse
  // order, so it outlives the documents.
  static void SetUpTestSuite() {
    s_init = new XPathInit(KestroMemMgrs::getDefault());
    s_documents = new testing::ValueTestDocuments();
    s_doc = s_documents->parse("<r xmlns='urn:default' xmlns:a='urn:a1'>"
                               "<s xmlns:a='urn:a2' xmlns:b='urn:b'><t/></s>"
                               "<u xmlns=''><v xmlns:c='urn:c'/></u>"
                               "</r>");
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_init;
  }
  // The cast is unchecked, so the name must be that of an element in s_doc.
  static const KestroElement *element(const char16_t *name) {
    return static_cast<const KestroElement *>(testing::findElement(s_doc, name));
  }

  static XPathInit *s_init;
  static testing::ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;
};

XPathInit *PrefixResolverTest::s_init = nullptr;
testing::ValueTestDocuments *PrefixResolverTest::s_documents = nullptr;
KestroDocument *PrefixResolverTest::s_doc = nullptr;

TEST_F(PrefixResolverTest, ElementProxyAnswersTheScopeOfItsElement) {
  struct Case {
    const char16_t *element;
    const char16_t *prefix;
    const char16_t *uri;
  };
  // For v and a the search passes v and u, which do not declare a, and ends at r with urn:a1. xml
  // is bound without any declaration.
  const Case cases[] = {
      {u"t", u"a", u"urn:a2"}, // the nearer declaration wins
      {u"t", u"b", u"urn:b"},
      {u"r", u"a", u"urn:a1"},
      {u"r", u"b", s_absent}, // declared only below
      {u"v", u"c", u"urn:c"},
      {u"v", u"a", u"urn:a1"},
      {u"v", u"xml", u"http://www.w3.org/XML/1998/namespace"},
      {u"t", u"zz", s_absent},
  };
  for (const Case &c : cases) {
    const ElementPrefixResolverProxy resolver(element(c.element));
    EXPECT_EQ(lookup(resolver, c.prefix), c.uri)
        << "prefix "
        << std::string(c.prefix, c.prefix + std::char_traits<char16_t>::length(c.prefix));
  }
}

TEST_F(PrefixResolverTest, ElementProxyWithoutElementKnowsOnlyXml) {
  const ElementPrefixResolverProxy resolver(nullptr);
  EXPECT_EQ(lookup(resolver, u"xml"), u"http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(lookup(resolver, u"a"), s_absent);
  EXPECT_TRUE(resolver.getURI().empty());
}

TEST_F(PrefixResolverTest, ElementProxyURIIsWhereTheEnvironmentRecordedTheDocument) {
  XPathEnvSupportDefault env;
  DOMSupportDefault domSupport;
  const ElementPrefixResolverProxy resolver(element(u"t"), env, domSupport);
  // Recorded after the resolver was built and still found, because the URI is looked up on the
  // first getURI call and not in the constructor.
  env.setSourceDocument(KestroDOMString(u"file:///doc.xml"), s_doc);
  EXPECT_EQ(std::u16string(resolver.getURI().c_str()), u"file:///doc.xml");
  // Computed once: later changes to the environment do not move it.
  env.reset();
  EXPECT_EQ(std::u16string(resolver.getURI().c_str()), u"file:///doc.xml");

  XPathEnvSupportDefault empty;
  // This environment has no record of the document, so the URI stays empty.
  const ElementPrefixResolverProxy unrecorded(element(u"t"), &empty);
  EXPECT_TRUE(unrecorded.getURI().empty());
}

TEST_F(PrefixResolverTest, DocumentResolverSeesEveryDeclaration) {
  const KestroDocumentPrefixResolver resolver(s_doc, KestroDOMString(u"file:///base.xml"));
  // b and c are declared on separate branches, and no single element has both in scope; this
  // resolver finds them all the same.
  EXPECT_EQ(lookup(resolver, u"b"), u"urn:b");
  EXPECT_EQ(lookup(resolver, u"c"), u"urn:c");
  // Declared twice: the first in document order by default.
  EXPECT_EQ(lookup(resolver, u"a"), u"urn:a1");
  EXPECT_EQ(lookup(resolver, u"zz"), s_absent);
  // Default declarations are recorded under "xmlns", not under the empty prefix.
  EXPECT_EQ(lookup(resolver, u""), s_absent);
  // The xmlns='' on u is a second declaration of the default, and the first one is kept here.
  EXPECT_EQ(lookup(resolver, u"xmlns"), u"urn:default");
  EXPECT_EQ(std::u16string(resolver.getURI().c_str()), u"file:///base.xml");
}

/// Takes the last declaration instead of the first.
class LastWins : public KestroDocumentPrefixResolver {
public:
  using KestroDocumentPrefixResolver::KestroDocumentPrefixResolver;
  // Mutable because duplicateBinding is const and still has to count.
  mutable int calls = 0;

protected:
  // The pointer returned refers to the attribute's own value, so it is good only while the
  // document lives.
  const KestroDOMString *duplicateBinding(const AttributeVectorType &declarations) const override {
    ++calls;
    return &declarations.back()->getValue();
  }
};

TEST_F(PrefixResolverTest, DocumentResolverLetsASubclassChooseAmongDuplicates) {
  const LastWins resolver(s_doc, KestroDOMString());
  EXPECT_EQ(lookup(resolver, u"a"), u"urn:a2");
  EXPECT_EQ(lookup(resolver, u"xmlns"), u"") << "the later xmlns='' undeclares";
  EXPECT_EQ(lookup(resolver, u"b"), u"urn:b");
  // a and xmlns are declared twice, b once. The count also shows that the choice is made after the
  // base constructor, since a virtual call made there would not reach this override.
  EXPECT_EQ(resolver.calls, 2) << "only duplicates go to duplicateBinding";
}

TEST_F(PrefixResolverTest, DocumentResolverOverADeepDocument) {
  // As deep as the parser allows, with declarations on the way down and back up.
  std::string xml;
  const int depth = 250;
  for (int i = 0; i < depth; ++i) {
    xml += "<e>";
  }
  xml += "<leaf xmlns:deep='urn:deep'/>";
  for (int i = 0; i < depth; ++i) {
    // At i = 125 the e at level 125 is closed and f is added as its sibling. A scan gets to f only
    // after it has come back up from the leaf.
    xml += i == depth / 2 ? "</e><f xmlns:up='urn:up'/>" : "</e>";
  }
  testing::ValueTestDocuments documents;
  KestroDocument *const doc = documents.parse(xml);
  ASSERT_NE(doc, nullptr);
  const KestroDocumentPrefixResolver resolver(doc, KestroDOMString());
  EXPECT_EQ(lookup(resolver, u"deep"), u"urn:deep");
  EXPECT_EQ(lookup(resolver, u"up"), u"urn:up");
  // A null document is accepted and leaves the resolver with no declarations.
  const KestroDocumentPrefixResolver none(nullptr, KestroDOMString());
  EXPECT_EQ(lookup(none, u"deep"), s_absent);
}

} // namespace
} // namespace kestro
