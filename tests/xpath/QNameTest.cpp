// Qualified names: syntax checks, resolution, comparison and formatting.
#include "kestro/xpath/KestroQName.hpp"
#include "kestro/xpath/KestroQNameByReference.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/KestroQNameByValueAllocator.hpp"
#include "kestro/xpath/NameSpace.hpp"

#include "kestro/foundation/KestroMemMgrs.hpp"
#include "tovra/sax/Locator.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestro {
namespace {

// Checks qualified names from syntax to storage: which texts are valid, how a prefix becomes a
// namespace, and how finished names compare, hash, format and copy. Names are resolved either
// against a stack of scopes, searched from the innermost outwards, or through a PrefixResolver,
// and failures are compared by their message text. QNameResolutionTest supplies the two-scope
// stack that the resolution tests and the allocator test at the end share. The tests of plain
// names and of NameSpace need no scopes and use the default memory manager directly.
const char16_t *const s_xmlURI = u"http://www.w3.org/XML/1998/namespace";
const char16_t *const s_xmlnsURI = u"http://www.w3.org/2000/xmlns/";

// Each character outside ASCII becomes a question mark, which is enough for failure output and for
// the ASCII messages compared here.
std::string narrow(const KestroDOMString &text) {
  std::string result;
  for (const KestroDOMChar c : text) {
    result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return result;
}

TEST(QNameSyntaxTest, NCNames) {
  struct Case {
    const char16_t *text;
    bool valid;
  };
  // U+00B7, the middle dot, may stand inside a name but not begin one, just like digits, the
  // hyphen and the full stop. A colon is refused because an NCName is a single part of a qualified
  // name.
  const Case cases[] = {
      {u"_a", true},       {u"a-b.c", true},    {u"a1", true},   {u"\u00e9t\u00e9", true},
      {u"a\u00b7b", true}, {u"\u4e00", true},   {u"", false},    {u"1a", false},
      {u"-a", false},      {u".a", false},      {u"a:b", false}, {u"a b", false},
      {u"a$", false},      {u"\u00b7a", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KestroQName::isValidNCName(c.text), c.valid)
        << narrow(KestroDOMString(c.text, KestroMemMgrs::getDefault()));
  }
  // A length limits the text; npos runs to the terminator.
  EXPECT_TRUE(KestroQName::isValidNCName(u"ab:c", 2));
  // Length 3 takes in the colon of ab:c, while length 2 above stops at ab.
  EXPECT_FALSE(KestroQName::isValidNCName(u"ab:c", 3));
  // Null counts as an invalid name and is not an error.
  EXPECT_FALSE(KestroQName::isValidNCName(nullptr));
}

TEST(QNameSyntaxTest, QNames) {
  struct Case {
    const char16_t *text;
    bool valid;
  };
  // One colon at most, and each part around it must be an NCName of its own: p:1 fails for its
  // local part, 1:a for its prefix.
  const Case cases[] = {
      {u"p:a", true},    {u"a", true},    {u"xml:lang", true}, {u":a", false}, {u"p:", false},
      {u"p:a:b", false}, {u"1:a", false}, {u"p:1", false},     {u"", false},   {u":", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(KestroQName::isValidQName(c.text), c.valid)
        << narrow(KestroDOMString(c.text, KestroMemMgrs::getDefault()));
  }
}

class QNameResolutionTest : public ::testing::Test {
protected:
  // m_stack is built from m_manager, so the two members must keep their declaration order. The
  // scope pushed last is the innermost.
  QNameResolutionTest() : m_manager(KestroMemMgrs::getDefault()), m_stack(m_manager) {
    // Outer scope: p -> urn:outer, default -> urn:default; inner scope: p -> urn:inner,
    // e -> "" (an undeclaration).
    m_stack.push_back(KestroQName::NamespaceVectorType(m_manager));
    m_stack.back().push_back(NameSpace(str(u"p"), str(u"urn:outer"), m_manager));
    m_stack.back().push_back(NameSpace(str(u""), str(u"urn:default"), m_manager));
    m_stack.push_back(KestroQName::NamespaceVectorType(m_manager));
    m_stack.back().push_back(NameSpace(str(u"p"), str(u"urn:inner"), m_manager));
    m_stack.back().push_back(NameSpace(str(u"e"), str(u""), m_manager));
  }

  KestroDOMString str(const char16_t *text) { return KestroDOMString(text, m_manager); }

  // Returns the message of an InvalidQNameException. If nothing is thrown, the fixed text returned
  // matches no expected message and the comparison fails; an exception of another type passes
  // through and fails the test.
  template <class Call> std::string failureOf(Call call) {
    try {
      call();
    } catch (const KestroQName::InvalidQNameException &e) {
      return narrow(e.getMessage());
    }
    return "(nothing thrown)";
  }

  MemoryManager &m_manager;
  KestroQName::NamespacesStackType m_stack;
};

TEST_F(QNameResolutionTest, AgainstANamespacesStack) {
  struct Case {
    const char16_t *text;
    bool useDefault;
    const char16_t *uri;
    const char16_t *local;
  };
  // p is bound in both scopes and the inner one wins. The default namespace is found in the outer
  // scope, but only when the flag asks for it. xml and xmlns are on no scope and resolve all the
  // same.
  const Case cases[] = {
      {u"p:a", false, u"urn:inner", u"a"},   {u"xml:lang", false, s_xmlURI, u"lang"},
      {u"xmlns:x", false, s_xmlnsURI, u"x"}, {u"a", false, u"", u"a"},
      {u"a", true, u"urn:default", u"a"},
  };
  for (const Case &c : cases) {
    // The fourth argument is the locator for error positions; null means that there is none.
    const KestroQNameByValue name(c.text, m_stack, m_manager, nullptr, c.useDefault);
    EXPECT_EQ(name.getNamespace(), c.uri) << narrow(str(c.text));
    EXPECT_EQ(name.getLocalPart(), c.local) << narrow(str(c.text));
  }
  // Without a default declaration in scope the flag gives no namespace.
  KestroQName::NamespacesStackType noDefault(m_manager);
  // An empty stack with the flag set: the missing default is no failure, unlike a missing prefix.
  const KestroQNameByValue plain(u"a", noDefault, m_manager, nullptr, true);
  EXPECT_TRUE(plain.getNamespace().empty());
}

TEST_F(QNameResolutionTest, FailuresAgainstANamespacesStack) {
  // An empty text is reported in the same way as a text that begins with a colon.
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"", m_stack, m_manager); }),
            "A zero-length prefix was detected.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u":a", m_stack, m_manager); }),
            "A zero-length prefix was detected.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"q:a", m_stack, m_manager); }),
            "The prefix 'q' is not declared.");
  // e is on the stack with an empty URI, and that counts as not declared.
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"e:a", m_stack, m_manager); }),
            "The prefix 'e' is not declared.");
  // The prefix is declared, so the failure is about the local part, yet the message quotes the
  // whole name.
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"p:1a", m_stack, m_manager); }),
            "The name 'p:1a' is not a valid QName.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"p:a:b", m_stack, m_manager); }),
            "The name 'p:a:b' is not a valid QName.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"p:", m_stack, m_manager); }),
            "The name 'p:' is not a valid QName.");
}

// Reports a fixed position, so that a test can recognise the line and URI when they come back in
// an exception.
class FixedLocator : public tovra::Locator {
public:
  const tovra::XMLCh *getPublicId() const override { return nullptr; }
  const tovra::XMLCh *getSystemId() const override { return u"file:///s.xsl"; }
  tovra::XMLFileLoc getLineNumber() const override { return 12; }
  tovra::XMLFileLoc getColumnNumber() const override { return 7; }
};

TEST_F(QNameResolutionTest, FailuresCarryTheLocatorAndType) {
  const FixedLocator locator;
  try {
    const KestroQNameByValue name(u"q:a", m_stack, m_manager, &locator);
    (void)name;
    // FAIL records the failure and returns from the test; it throws nothing that the handler below
    // could take for the expected exception.
    FAIL() << "nothing thrown";
  } catch (const KestroXPathException &e) {
    // The handler catches the base class, so the type name is what shows which exception was
    // thrown.
    EXPECT_EQ(KestroDOMString(e.getType(), m_manager), u"InvalidQNameException");
    EXPECT_EQ(e.getLineNumber(), 12u);
    EXPECT_EQ(e.getURI(), u"file:///s.xsl");
  }
}

class MapResolver : public PrefixResolver {
public:
  explicit MapResolver(MemoryManager &manager) : m_manager(manager), m_uri(manager) {}
  // emplace keeps an existing entry, so binding the same prefix again changes nothing.
  void bind(const char16_t *prefix, const char16_t *uri) {
    m_bindings.emplace(std::u16string(prefix), KestroDOMString(uri, m_manager));
  }
  // The result points into the map and stays valid while the resolver lives, as later insertions
  // do not move map entries. A prefix bound to an empty URI gives a pointer to an empty string,
  // not null.
  const KestroDOMString *getNamespaceForPrefix(const KestroDOMString &prefix) const override {
    const auto found = m_bindings.find(std::u16string(prefix.c_str(), prefix.length()));
    return found == m_bindings.end() ? nullptr : &found->second;
  }
  const KestroDOMString &getURI() const override { return m_uri; }

private:
  MemoryManager &m_manager;
  std::map<std::u16string, KestroDOMString> m_bindings;
  KestroDOMString m_uri;
};

TEST_F(QNameResolutionTest, WithAPrefixResolver) {
  MapResolver resolver(m_manager);
  resolver.bind(u"p", u"urn:p");
  resolver.bind(u"e", u"");
  // Bound only to show that an unprefixed name does not pick it up.
  resolver.bind(u"", u"urn:default");

  const KestroQNameByValue prefixed(u"p:a", m_manager, &resolver);
  EXPECT_EQ(prefixed.getNamespace(), u"urn:p");
  EXPECT_EQ(prefixed.getLocalPart(), u"a");
  // The default namespace never applies through a resolver.
  const KestroQNameByValue plain(u"a", m_manager, &resolver);
  EXPECT_TRUE(plain.getNamespace().empty());
  // The built-in prefixes need no resolver at all.
  const KestroQNameByValue lang(u"xml:lang", m_manager);
  EXPECT_EQ(lang.getNamespace(), s_xmlURI);

  // With no resolver, p cannot be looked up and is reported like an unknown prefix.
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"p:a", m_manager); }),
            "The prefix 'p' is not declared.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"e:a", m_manager, &resolver); }),
            "The prefix 'e' is not declared.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u":a", m_manager, &resolver); }),
            "A zero-length prefix was detected.");
  EXPECT_EQ(failureOf([&] { KestroQNameByValue(u"p:-a", m_manager, &resolver); }),
            "The name 'p:-a' is not a valid QName.");
}

TEST_F(QNameResolutionTest, ReuseThroughSetLeavesNothingBehind) {
  KestroQNameByValue name(m_manager);
  name.set(u"p:a", m_stack);
  EXPECT_EQ(name.getNamespace(), u"urn:inner");
  // b has no prefix, so set must clear the namespace left by p:a; otherwise the name would stay in
  // urn:inner.
  name.set(u"b", m_stack);
  EXPECT_TRUE(name.getNamespace().empty());
  EXPECT_EQ(name.getLocalPart(), u"b");

  MapResolver resolver(m_manager);
  resolver.bind(u"p", u"urn:p");
  // The same object now resolves p through the resolver and gives urn:p, so nothing from the stack
  // lingers.
  name.set(u"p:c", &resolver);
  EXPECT_EQ(name.getNamespace(), u"urn:p");
  name.set(u"d", &resolver);
  EXPECT_TRUE(name.getNamespace().empty());
}

TEST_F(QNameResolutionTest, LookupsOverScopes) {
  EXPECT_EQ(*KestroQName::getNamespaceForPrefix(m_stack, str(u"p")), u"urn:inner");
  // Given one scope instead of the stack, the lookup sees only that scope, here the outer one.
  EXPECT_EQ(*KestroQName::getNamespaceForPrefix(m_stack[0], str(u"p")), u"urn:outer");
  EXPECT_EQ(*KestroQName::getNamespaceForPrefix(m_stack, u"xml"), s_xmlURI);
  EXPECT_EQ(*KestroQName::getNamespaceForPrefix(m_stack[1], u"xmlns"), s_xmlnsURI);
  EXPECT_EQ(KestroQName::getNamespaceForPrefix(m_stack, str(u"q")), nullptr);
  // The search by URI also runs through the outer scope, while the inner scope alone, in the next
  // line, does not have this URI.
  EXPECT_EQ(*KestroQName::getPrefixForNamespace(m_stack, str(u"urn:outer")), u"p");
  EXPECT_EQ(KestroQName::getPrefixForNamespace(m_stack[1], str(u"urn:outer")), nullptr);
  // The built-in bindings serve only lookups by prefix; the XML namespace is on no scope, so no
  // prefix is found for it.
  EXPECT_EQ(KestroQName::getPrefixForNamespace(m_stack, str(s_xmlURI)), nullptr);

  const KestroDOMString base(u"file:///s.xsl", m_manager);
  // Presents the stack and a base URI as a PrefixResolver, for code that accepts only that
  // interface.
  const KestroQName::PrefixResolverProxy proxy(m_stack, base);
  EXPECT_EQ(*proxy.getNamespaceForPrefix(str(u"p")), u"urn:inner");
  EXPECT_EQ(proxy.getURI(), base);
}

TEST(QNameTest, EqualityHashAndFormat) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  const KestroDOMString uri(u"urn:u", manager);
  const KestroDOMString local(u"a", manager);
  const KestroQNameByValue byValue(uri, local, manager);
  const KestroQNameByReference byReference(uri, local);
  EXPECT_TRUE(byValue.equals(byReference));
  EXPECT_TRUE(byReference == byValue);
  // Names that are equal must hash alike whichever class holds them, or a hashed lookup with one
  // kind would miss the other.
  EXPECT_EQ(byValue.hash(), byReference.hash());

  // With the local part alone the name has no namespace, so it differs from byValue and is
  // formatted without braces.
  const KestroQNameByReference otherSpace(local);
  EXPECT_FALSE(byValue.equals(otherSpace));

  KestroDOMString formatted(manager);
  byValue.format(formatted);
  EXPECT_EQ(formatted, u"{urn:u}a");
  formatted.clear();
  otherSpace.format(formatted);
  EXPECT_EQ(formatted, u"a");

  // Names whose namespace hash is the largest value hash without trouble.
  const KestroQNameByReference empty;
  EXPECT_TRUE(empty.isEmpty());
  // The empty name may be stored and hashed but is not valid, because a local part is required.
  EXPECT_FALSE(empty.isValid());
  EXPECT_NO_THROW((void)empty.hash());
  EXPECT_TRUE(byValue.isValid());
}

TEST(QNameTest, HashHandlesEveryNamespaceHash) {
  // The hash combines the parts without dividing by anything taken from them.
  MemoryManager &manager = KestroMemMgrs::getDefault();
  const KestroDOMString local(u"name", manager);
  // Steps of 7 from 0x20 up to 0x2000 give 1166 one-character namespaces. The cast is needed
  // because c + 7 is computed as an int.
  for (KestroDOMChar c = 0x20; c < 0x2000; c = static_cast<KestroDOMChar>(c + 7)) {
    const KestroDOMString space(1, c, manager);
    const KestroQNameByReference a(space, local);
    const KestroQNameByValue b(space, local, manager);
    EXPECT_EQ(a.hash(), b.hash());
  }
  // Swapping the parts gives a different name and, here, a different hash.
  const KestroDOMString x(u"x", manager);
  const KestroDOMString y(u"y", manager);
  EXPECT_NE(KestroQNameByReference(x, y).hash(), KestroQNameByReference(y, x).hash());
}

TEST(QNameTest, CopiesAndClear) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  const KestroDOMString uri(u"urn:u", manager);
  const KestroDOMString local(u"a", manager);
  KestroQNameByReference reference(uri, local);
  KestroQNameByValue copy(reference, manager);
  EXPECT_TRUE(copy.equals(reference));
  // Clearing the source must leave the copy alone; the check of its namespace below shows that it
  // holds its own text.
  reference.clear();
  EXPECT_TRUE(reference.isEmpty());
  EXPECT_EQ(copy.getNamespace(), u"urn:u");

  KestroQNameByValue *created = KestroQNameByValue::create(uri, local, manager);
  EXPECT_TRUE(created->equals(copy));
  // A name obtained from create goes back through destroy, not through delete.
  KestroQNameByValue::destroy(created);

  copy.clear();
  EXPECT_TRUE(copy.isEmpty());
}

TEST(NameSpaceTest, Basics) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  NameSpace ns(manager);
  EXPECT_TRUE(ns.empty());
  ns.setPrefix(u"p");
  // The length cuts the text: the first 5 characters of urn:xyz are urn:x.
  ns.setURI(u"urn:xyz", 5);
  EXPECT_EQ(ns.getURI(), u"urn:x");
  EXPECT_FALSE(ns.empty());
  const NameSpace copy(ns, manager);
  EXPECT_TRUE(copy == ns);
  ns.clear();
  EXPECT_TRUE(ns.empty());
  // The copy keeps its prefix and URI when the original is cleared, so the two now differ.
  EXPECT_FALSE(copy == ns);
}

} // namespace
} // namespace kestro

namespace kestro {
namespace {

TEST_F(QNameResolutionTest, ArenaAllocatorMakesResolvedNames) {
  // With 2 names to a block, first and copy fill one block and resolved opens the second, which
  // gives the count of 2 below.
  KestroQNameByValueAllocator allocator(m_manager, 2);
  const KestroDOMString uri(u"urn:u", m_manager);
  const KestroDOMString local(u"a", m_manager);
  KestroQNameByValue *first = allocator.create(uri, local);
  KestroQNameByValue *copy = allocator.create(*first);
  KestroQNameByValue *resolved = allocator.create(str(u"p:b"), m_stack);
  EXPECT_TRUE(copy->equals(*first));
  EXPECT_EQ(resolved->getNamespace(), u"urn:inner");
  EXPECT_EQ(allocator.getBlockCount(), 2u);
  EXPECT_THROW(allocator.create(str(u"q:b"), m_stack), KestroQName::InvalidQNameException);
  // The failed name took no slot: the next one still fits the second block.
  KestroQNameByValue *fourth = allocator.create(str(u"c"), nullptr);
  EXPECT_EQ(fourth->getLocalPart(), u"c");
  EXPECT_EQ(allocator.getBlockCount(), 2u);
  // Gives up all blocks at once; the names made above must not be used after this.
  allocator.reset();
  EXPECT_EQ(allocator.getBlockCount(), 0u);
}

} // namespace
} // namespace kestro
