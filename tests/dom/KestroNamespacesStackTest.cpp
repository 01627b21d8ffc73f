/*
 * Drives KestroNamespacesStack through pushes, declarations and pops, and reads it back by prefix
 * and by URI. Each test has an empty stack of its own, while the static names in DOMServices are
 * set up once for the suite. A context gets an entry only with its first declaration, so size()
 * counts declaring contexts and not pushes, yet every push still needs its own pop. Later tests
 * cover reuse after pops and clears, and lookup through a resolver proxy.
 */
#include "kestro/dom/KestroNamespacesStack.hpp"
#include "kestro/dom/DOMServices.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kestro;

namespace {

class NamespacesStackTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { DOMServices::initialize(KestroMemMgrs::getDefault()); }
  static void TearDownTestSuite() { DOMServices::terminate(); }

  // The text <null> stands for no answer and keeps it apart from an empty string, which is a real
  // result: prefixOf(u"d1") below gives the empty prefix.
  std::u16string uriOf(const std::u16string &prefix) const {
    const KestroDOMString *uri = stack.getNamespaceForPrefix(KestroDOMString(prefix.c_str()));
    return uri == nullptr ? u"<null>" : std::u16string(uri->c_str(), uri->length());
  }
  std::u16string prefixOf(const std::u16string &uri) const {
    const KestroDOMString *p = stack.getPrefixForNamespace(KestroDOMString(uri.c_str()));
    return p == nullptr ? u"<null>" : std::u16string(p->c_str(), p->length());
  }
  void declare(const char16_t *prefix, const char16_t *uri) {
    stack.addDeclaration(KestroDOMString(prefix), uri);
  }

  KestroNamespacesStack stack;
};

TEST_F(NamespacesStackTest, InnerDeclarationShadowsOuterUntilPopped) {
  stack.pushContext();
  declare(u"p", u"u1");
  stack.pushContext();
  // Presence is asked of the current context alone: p is declared one level out, so this is false
  // although a lookup of p would find u1.
  EXPECT_FALSE(stack.prefixIsPresentLocal(KestroDOMString(u"p")));
  declare(u"p", u"u2");
  EXPECT_TRUE(stack.prefixIsPresentLocal(KestroDOMString(u"p")));
  EXPECT_EQ(uriOf(u"p"), u"u2");
  EXPECT_EQ(stack.size(), 2u);
  stack.popContext();
  EXPECT_EQ(uriOf(u"p"), u"u1");
  EXPECT_TRUE(stack.prefixIsPresentLocal(KestroDOMString(u"p")));
  stack.popContext();
  EXPECT_EQ(uriOf(u"p"), u"<null>");
  EXPECT_TRUE(stack.empty());
}

TEST_F(NamespacesStackTest, ContextsWithoutDeclarationsMakeNoEntry) {
  stack.pushContext();
  declare(u"a", u"ua");
  stack.pushContext(); // declares nothing
  stack.pushContext();
  declare(u"b", u"ub");
  // Three pushes but two entries, because the middle context declared nothing.
  EXPECT_EQ(stack.size(), 2u);
  stack.popContext();
  stack.popContext(); // pops the empty context: the entry of "a" stays current
  EXPECT_EQ(uriOf(u"a"), u"ua");
  EXPECT_EQ(uriOf(u"b"), u"<null>");
  EXPECT_TRUE(stack.prefixIsPresentLocal(KestroDOMString(u"a"))); // back in the context of "a"
  stack.popContext();
  EXPECT_TRUE(stack.empty());
}

TEST_F(NamespacesStackTest, LaterDeclarationInOneContextWins) {
  stack.pushContext();
  declare(u"", u"d1");
  declare(u"", u"d2");
  EXPECT_EQ(uriOf(u""), u"d2");
  // The overridden declaration is still found by its URI: d1 answers with the empty prefix,
  // although that prefix now resolves to d2.
  EXPECT_EQ(prefixOf(u"d1"), u"");
  EXPECT_EQ(prefixOf(u"nope"), u"<null>");
}

TEST_F(NamespacesStackTest, BuiltInPrefixes) {
  EXPECT_EQ(uriOf(u"xml"), u"http://www.w3.org/XML/1998/namespace");
  EXPECT_EQ(uriOf(u"xmlns"), u"http://www.w3.org/2000/xmlns/");
  // No built-in answer the other way round.
  EXPECT_EQ(prefixOf(u"http://www.w3.org/XML/1998/namespace"), u"<null>");
}

TEST_F(NamespacesStackTest, ReusedEntriesForgetOldDeclarations) {
  stack.pushContext();
  declare(u"a", u"1");
  declare(u"b", u"2");
  stack.popContext();
  stack.pushContext();
  declare(u"c", u"3");
  // The second context may take over the entry of the first. Declarations left in it would make a
  // and b resolve to 1 and 2 here.
  EXPECT_EQ(uriOf(u"a"), u"<null>");
  EXPECT_EQ(uriOf(u"b"), u"<null>");
  EXPECT_EQ(uriOf(u"c"), u"3");
  stack.clear();
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(stack.size(), 0u);
  EXPECT_EQ(uriOf(u"c"), u"<null>");
}

TEST_F(NamespacesStackTest, AStackThatNeverDeclaredAnswersAndCanDeclareAfterAClear) {
  // Entries are made with the first declaration: every question must hold before it.
  EXPECT_EQ(uriOf(u"a"), u"<null>");
  EXPECT_EQ(prefixOf(u"1"), u"<null>");
  EXPECT_FALSE(stack.prefixIsPresentLocal(KestroDOMString(u"a")));
  stack.pushContext();
  EXPECT_FALSE(stack.prefixIsPresentLocal(KestroDOMString(u"a")));
  stack.popContext();
  stack.popContext(); // one pop too many is ignored
  EXPECT_EQ(stack.size(), 0u);
  stack.clear();
  stack.pushContext();
  declare(u"a", u"1");
  EXPECT_TRUE(stack.prefixIsPresentLocal(KestroDOMString(u"a")));
  EXPECT_EQ(uriOf(u"a"), u"1");
  EXPECT_EQ(prefixOf(u"1"), u"a");
  EXPECT_EQ(stack.size(), 1u);
  stack.clear();
  EXPECT_EQ(uriOf(u"a"), u"<null>");
  stack.pushContext();
  declare(u"b", u"2");
  EXPECT_EQ(uriOf(u"b"), u"2");
  // One and not two: the entry used before clear() no longer counts.
  EXPECT_EQ(stack.size(), 1u);
}

TEST_F(NamespacesStackTest, ProxyResolvesThroughTheStack) {
  stack.pushContext();
  declare(u"p", u"urn:p");
  // The proxy works on the stack it is given and adds a URI of its own. It is a local, so the
  // fixture's stack outlives it.
  KestroNamespacesStack::PrefixResolverProxy proxy(stack, KestroDOMString(u"base.xsl"),
                                                   KestroMemMgrs::getDefault());
  const KestroDOMString *uri = proxy.getNamespaceForPrefix(KestroDOMString(u"p"));
  ASSERT_NE(uri, nullptr);
  EXPECT_TRUE(KestroDOMString::equals(*uri, u"urn:p"));
  EXPECT_TRUE(KestroDOMString::equals(proxy.getURI(), u"base.xsl"));
}

} // namespace
