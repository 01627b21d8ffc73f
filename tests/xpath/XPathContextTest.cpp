// The stand-alone execution and construction contexts and the XPath factories: stacks,
// the cached context-list position, borrowed lists and strings, variables, prefixes,
// documents, extension functions through the context, and errors that always throw.
#include "kestro/dom/DOMSupport.hpp"
#include "kestro/dom/KestroElement.hpp"
#include "kestro/foundation/KestroXPathException.hpp"
#include "kestro/serializer/DOMStringPrintWriter.hpp"
#include "kestro/xpath/ElementPrefixResolverProxy.hpp"
#include "kestro/xpath/Function.hpp"
#include "kestro/xpath/KestroQNameByValue.hpp"
#include "kestro/xpath/MutableNodeRefList.hpp"
#include "kestro/xpath/NodeRefList.hpp"
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XPath.hpp"
#include "kestro/xpath/XPathConstructionContextDefault.hpp"
#include "kestro/xpath/XPathEnvSupportDefault.hpp"
#include "kestro/xpath/XPathExceptionFunctionNotAvailable.hpp"
#include "kestro/xpath/XPathExecutionContextDefault.hpp"
#include "kestro/xpath/XPathFactoryBlock.hpp"
#include "kestro/xpath/XPathFactoryDefault.hpp"
#include "kestro/xpath/XPathInit.hpp"
#include "kestro/xpath/XPathParserException.hpp"
#include "kestro/xpath/XPathProcessorImpl.hpp"
#include "tests/support/ValueTestDocuments.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

// Drives a stand-alone XPath execution context, its construction counterpart and the factories for
// compiled paths. In the main fixture a context is layered on an environment, a DOM support object
// and a value factory; tests push a current node or a node list, ask the context directly or
// compile and run an expression, then check the answer. Lookups of functions and documents pass
// through the context to the environment, so several tests change one and observe the other.
// Pushed lists, resolvers and print writers are local objects the context or environment merely
// refers to, which is why tests pop or unset them before they go out of scope.
std::u16string u16(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

/// Counts how often a position is looked up by searching the whole list.
class CountingList : public NodeRefListBase {
public:
  explicit CountingList(std::vector<KestroNode *> nodes) : m_nodes(std::move(nodes)) {}
  // No range check: the index must be below getLength().
  KestroNode *item(size_type index) const override { return m_nodes[index]; }
  size_type getLength() const override { return static_cast<size_type>(m_nodes.size()); }
  // Linear search from the front that answers npos for an absent node. Each call is counted, so a
  // test can tell a cached answer from a searched one.
  size_type indexOf(const KestroNode *node) const override {
    ++searches;
    const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
    return found == m_nodes.end() ? npos : static_cast<size_type>(found - m_nodes.begin());
  }
  std::vector<KestroNode *> m_nodes;
  // Mutable because indexOf is const and still has to count.
  mutable int searches = 0;
};

/// Answers the number of its arguments plus a fixed offset.
class CountArguments : public Function {
public:
  explicit CountArguments(double offset) : m_offset(offset) {}
  using Function::execute;
  // Ignores the context node and the locator. The result comes from the context's value factory,
  // so the context must have one. With an offset of 100 and three arguments it answers 103.
  XObjectPtr execute(XPathExecutionContext &context, KestroNode *, const XObjectArgVectorType &args,
                     const Locator *) const override {
    return context.getXObjectFactory()->createNumber(m_offset + static_cast<double>(args.size()));
  }
  // The tests install a temporary instance and call it in a later statement, so the environment
  // has to work from a copy.
  Function *clone(MemoryManager &manager) const override { return cloneAs(*this, manager); }

protected:
  // Fills the caller's string and returns that same string, so the reference is valid as long as
  // the caller's object is.
  const KestroDOMString &getError(KestroDOMString &result) const override {
    result = u"count-arguments";
    return result;
  }

private:
  double m_offset;
};

class XPathContextTest : public ::testing::Test {
protected:
  // LongListTest inherits this pair, so it runs again for that suite and sets the static pointers
  // anew. The library is initialised before the first parse and ended after the documents are
  // deleted.
  static void SetUpTestSuite() {
    s_init = new XPathInit(KestroMemMgrs::getDefault());
    s_documents = new testing::ValueTestDocuments();
    s_doc = s_documents->parse("<r xmlns:p='urn:p'><a>1</a><b>2</b><c>3</c></r>");
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_init;
  }

  // The context is built from three other members, so it must be declared after them.
  XPathContextTest()
      : m_manager(KestroMemMgrs::getDefault()), m_env(m_manager), m_factory(m_manager),
        m_context(m_env, m_domSupport, m_factory) {}

  KestroNode *element(const char16_t *name) { return testing::findElement(s_doc, name); }

  /// Compiles and runs `expression` with the context's current node and list.
  XObjectPtr run(const char16_t *expression, const PrefixResolver &resolver) {
    // The fixture keeps the compiled path, so it is still there when the caller reads the returned
    // value.
    m_paths.emplace_back(new XPath(m_manager));
    XPathProcessorImpl processor(m_manager);
    processor.initXPath(*m_paths.back(), m_construction, KestroDOMString(expression), resolver);
    // Uses whatever current node the caller has pushed; with none pushed, the context's current
    // node is null.
    return m_paths.back()->execute(resolver, m_context);
  }

  static XPathInit *s_init;
  static testing::ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;

  // Declaration order matters from here down. Members are destroyed in reverse, so the context
  // goes first, then the compiled paths, then the construction context whose pooled strings those
  // paths may use, and the factory and environment after that.
  MemoryManager &m_manager;
  XPathEnvSupportDefault m_env;
  DOMSupportDefault m_domSupport;
  XObjectFactoryDefault m_factory;
  XPathConstructionContextDefault m_construction;
  std::vector<std::unique_ptr<XPath>> m_paths;
  XPathExecutionContextDefault m_context;
};

XPathInit *XPathContextTest::s_init = nullptr;
testing::ValueTestDocuments *XPathContextTest::s_documents = nullptr;
KestroDocument *XPathContextTest::s_doc = nullptr;

// --- stacks and reset ------------------------------------------------------------------------

TEST_F(XPathContextTest, StartsWithTheGivenNodeAndAnEmptyList) {
  EXPECT_EQ(m_context.getCurrentNode(), nullptr);
  EXPECT_EQ(&m_context.getContextNodeList(), &XPathExecutionContextDefault::s_dummyList);
  EXPECT_EQ(m_context.getContextNodeListLength(), 0u);

  // Built from a manager and a start node alone, this context has no value factory to offer.
  XPathExecutionContextDefault other(m_manager, element(u"a"));
  EXPECT_EQ(other.getCurrentNode(), element(u"a"));
  EXPECT_EQ(other.getXObjectFactory(), nullptr);
}

TEST_F(XPathContextTest, PushesAndPopsAndResetRestoresTheStart) {
  MutableNodeRefList list(m_manager);
  list.addNode(element(u"a"));
  list.addNode(element(u"b"));
  m_context.pushCurrentNode(element(u"b"));
  // The context refers to the caller's list, so the list must stay alive until it is popped or the
  // context is reset.
  m_context.pushContextNodeList(list);
  const ElementPrefixResolverProxy resolver(nullptr);
  m_context.setPrefixResolver(&resolver);
  EXPECT_EQ(m_context.getCurrentNode(), element(u"b"));
  EXPECT_EQ(m_context.getContextNodeListLength(), 2u);
  // Positions count from one, as in XPath, so the second node is at 2 and 0 is left to mean that
  // the node is not in the list.
  EXPECT_EQ(m_context.getContextNodeListPosition(*element(u"b")), 2u);

  // Nothing was popped by hand: reset itself must empty both stacks and drop the resolver.
  m_context.reset();
  EXPECT_EQ(m_context.getCurrentNode(), nullptr);
  EXPECT_EQ(m_context.getContextNodeListLength(), 0u);
  EXPECT_EQ(m_context.getPrefixResolver(), nullptr);
  // The position cache went with the list.
  EXPECT_EQ(m_context.getContextNodeListPosition(*element(u"b")), 0u);
}

// --- positions in the context list -----------------------------------------------------------

class LongListTest : public XPathContextTest {
protected:
  // Builds a root with 5000 equal children and collects them by walking the siblings, so
  // m_nodes[i] has position i + 1 in a list of them all.
  LongListTest() {
    // One document with many elements: positions are only interesting on a long list.
    std::string xml = "<r>";
    for (int i = 0; i < s_count; ++i) {
      xml += "<x/>";
    }
    xml += "</r>";
    // The suite-wide holder keeps this document, so the node pointers stay valid until the suite
    // ends.
    m_doc = s_documents->parse(xml);
    for (KestroNode *node = m_doc->getFirstChild()->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
      m_nodes.push_back(node);
    }
  }
  static constexpr int s_count = 5000;
  KestroDocument *m_doc;
  std::vector<KestroNode *> m_nodes;
};

TEST_F(LongListTest, PositionsInOrderAreRightAndNeedNoSearch) {
  CountingList list(m_nodes);
  m_context.pushContextNodeList(list);
  // Ascending order is the favourable case: each new node sits one slot after the previous answer.
  for (int i = 0; i < s_count; ++i) {
    ASSERT_EQ(m_context.getContextNodeListPosition(*m_nodes[i]), static_cast<unsigned>(i + 1));
    // Asking again for the same node is answered from the cache.
    ASSERT_EQ(m_context.getContextNodeListPosition(*m_nodes[i]), static_cast<unsigned>(i + 1));
  }
  // One search finds the first node; every later one is the slot after the last answer.
  EXPECT_EQ(list.searches, 1);
  // The list is a local object, so it must be popped before it goes out of scope.
  m_context.popContextNodeList();
}

TEST_F(LongListTest, PositionsOutOfOrderAreRight) {
  CountingList list(m_nodes);
  m_context.pushContextNodeList(list);
  std::vector<int> order(s_count);
  for (int i = 0; i < s_count; ++i) {
    order[i] = i;
  }
  // The fixed seed gives the same order on every run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(42);
  std::shuffle(order.begin(), order.end(), random);
  // The order is a permutation of all indexes, so each node is asked for once. Just the answers
  // are checked here, not the number of searches.
  for (int i : order) {
    ASSERT_EQ(m_context.getContextNodeListPosition(*m_nodes[i]), static_cast<unsigned>(i + 1));
  }
  // Backwards, where the probe of the next slot never hits.
  for (int i = s_count - 1; i >= 0; i -= 7) {
    // Starts at position 5000 and moves back seven slots at a time, so the wanted node is always
    // before the last answer.
    ASSERT_EQ(m_context.getContextNodeListPosition(*m_nodes[i]), static_cast<unsigned>(i + 1));
  }
  m_context.popContextNodeList();
}

TEST_F(LongListTest, AbsentNodesAndNestedListsGiveTheirOwnAnswers) {
  // The inner list holds the first 2500 nodes. The node at index 4999 is therefore in the outer
  // list alone, while the one at index 10 has position 11 in both.
  std::vector<KestroNode *> half(m_nodes.begin(), m_nodes.begin() + s_count / 2);
  CountingList outer(m_nodes);
  CountingList inner(half);
  m_context.pushContextNodeList(outer);
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[s_count - 1]),
            static_cast<unsigned>(s_count));
  m_context.pushContextNodeList(inner);
  // The node cached for the outer list is not in the inner one.
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[s_count - 1]), 0u);
  // The document node is in neither list, so the search fails and the answer is 0.
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_doc), 0u);
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[10]), 11u);
  m_context.popContextNodeList();
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[10]), 11u);
  // This is the query that tells the lists apart after the pop: 5000 here, 0 while the inner list
  // was on top.
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[s_count - 1]),
            static_cast<unsigned>(s_count));
  m_context.popContextNodeList();
}

TEST_F(LongListTest, AListChangedInPlaceIsNotAnsweredFromAStaleCache) {
  MutableNodeRefList list(m_manager);
  list.addNode(m_nodes[0]);
  list.addNode(m_nodes[1]);
  m_context.pushContextNodeList(list);
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[1]), 2u);
  // The list becomes node 2, node 0, node 1. The remembered slot now holds node 0, so it has to be
  // compared with the wanted node before it is used.
  list.insertNode(m_nodes[2], 0);
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[1]), 3u);
  // Two nodes remain and the last answer was position 3, so the remembered slot now lies past the
  // end. It must be checked against the length before the item there is read.
  list.removeNode(m_nodes[1]);
  EXPECT_EQ(m_context.getContextNodeListPosition(*m_nodes[1]), 0u);
  m_context.popContextNodeList();
}

TEST_F(LongListTest, PositionalPredicatesOverTheListAreRight) {
  const ElementPrefixResolverProxy resolver(nullptr);
  // An absolute path starts from the root of the tree holding the current node, so a node of this
  // document has to be pushed first.
  m_context.pushCurrentNode(m_doc);
  const XObjectPtr last = run(u"count(/r/x[position() = last()])", resolver);
  EXPECT_EQ(last->num(m_context), 1.0);
  const XObjectPtr odd = run(u"count(/r/x[position() mod 2 = 1])", resolver);
  // Positions 1, 3, 5 and so on up to 4999 match, which makes 2500 of 5000.
  EXPECT_EQ(odd->num(m_context), s_count / 2.0);
  m_context.popCurrentNode();
}

// --- borrowed lists and strings --------------------------------------------------------------

TEST_F(XPathContextTest, AReturnedListIsClearedAndLentAgain) {
  MutableNodeRefList *const list = m_context.borrowMutableNodeRefList();
  ASSERT_NE(list, nullptr);
  list->addNode(element(u"a"));
  list->addNode(element(u"b"));
  EXPECT_TRUE(m_context.returnMutableNodeRefList(list));
  // The list is now waiting in the cache; the next borrow takes it out again, so the size falls
  // back to 0.
  EXPECT_EQ(m_context.getNodeListCacheSize(), 1u);
  MutableNodeRefList *const again = m_context.borrowMutableNodeRefList();
  EXPECT_EQ(again, list);
  EXPECT_EQ(again->getLength(), 0u);
  EXPECT_EQ(m_context.getNodeListCacheSize(), 0u);
  // Two lent at once are distinct.
  MutableNodeRefList *const second = m_context.borrowMutableNodeRefList();
  EXPECT_NE(second, again);
  m_context.returnMutableNodeRefList(second);
  m_context.returnMutableNodeRefList(again);
  // Null is refused with a plain false.
  EXPECT_FALSE(m_context.returnMutableNodeRefList(nullptr));
}

TEST_F(XPathContextTest, GuardsGiveBorrowedObjectsBack) {
  {
    XPathExecutionContext::GetCachedNodeList guard(m_context);
    guard.get().addNode(element(u"c"));
  }
  EXPECT_EQ(m_context.getNodeListCacheSize(), 1u);
  KestroDOMString *first;
  {
    XPathExecutionContext::GetCachedString guard(m_context);
    guard.get() = u"scratch";
    // The address is kept past the guard's end just for comparison; nothing is read through it
    // until the string is lent again.
    first = &guard.get();
  }
  XPathExecutionContext::GetCachedString again(m_context);
  EXPECT_EQ(&again.get(), first);
  // The text written under the first guard must be gone when the string is lent a second time.
  EXPECT_TRUE(again.get().empty());
  KestroDOMString foreign(u"not lent");
  // A string the context did not lend is refused, so the caller can tell that it still owns it.
  EXPECT_FALSE(m_context.releaseCachedString(foreign));
}

// --- variables, prefixes, functions, documents -----------------------------------------------

TEST_F(XPathContextTest, AVariableIsNeverDefinedHere) {
  // The reference is reported and thrown, never handed out as a value holding the
  // message.
  KestroDOMString printed(m_manager);
  DOMStringPrintWriter writer(printed);
  m_env.setPrintWriter(&writer);
  const KestroQNameByValue name(KestroDOMString(u""), KestroDOMString(u"total"), m_manager);
  try {
    // A missing throw is recorded without leaving the test, so the print writer is still unset at
    // the end.
    m_context.getVariable(name);
    ADD_FAILURE() << "an undefined variable must throw";
  } catch (const KestroXPathException &exception) {
    EXPECT_EQ(u16(exception.getMessage()), u"The variable 'total' is not defined.");
  }
  EXPECT_NE(u16(printed).find(u"The variable 'total' is not defined."), std::u16string::npos);
  // The environment outlives this test's local writer, so the pointer has to be cleared here.
  m_env.setPrintWriter(nullptr);
}

/// A host that supplies its own variables by overriding the context.
class HostVariablesContext : public XPathExecutionContextDefault {
public:
  using XPathExecutionContextDefault::XPathExecutionContextDefault;
  // Matches on local part and namespace together. Any other name goes to the base class, which
  // reports it and throws.
  XObjectPtr getVariable(const KestroQName &name, const Locator *locator) override {
    if (name.getLocalPart() == KestroDOMString(u"limit") &&
        name.getNamespace() == KestroDOMString(u"urn:p")) {
      return getXObjectFactory()->createNumber(2);
    }
    return XPathExecutionContextDefault::getVariable(name, locator);
  }
};

TEST_F(XPathContextTest, AHostCanSupplyVariables) {
  HostVariablesContext context(m_env, m_domSupport, m_factory, s_doc);
  // The resolver starts at the root element, where p is declared, so that $p:limit resolves to the
  // namespace the host checks for.
  const ElementPrefixResolverProxy resolver(static_cast<KestroElement *>(element(u"r")));
  XPath path(m_manager);
  XPathProcessorImpl processor(m_manager);
  processor.initXPath(path, m_construction, KestroDOMString(u"count(/r/*[position() <= $p:limit])"),
                      resolver);
  // The limit is 2, so of the children a, b and c the first two are counted.
  EXPECT_EQ(path.execute(resolver, context)->num(context), 2.0);
}

// Paths that share one compiled expression: each keeps working whichever is ended
// first, and the last one to end frees it (the sanitised build checks the freeing).
TEST_F(XPathContextTest, ASharedExpressionOutlivesThePathItCameFrom) {
  const ElementPrefixResolverProxy resolver(static_cast<KestroElement *>(element(u"r")));
  // Both orders are needed: the shared expression must survive the end of its first owner as well
  // as the end of a later one.
  for (const bool endOriginalFirst : {true, false}) {
    SCOPED_TRACE(endOriginalFirst ? "original ended first" : "copy ended first");
    auto original = std::make_unique<XPath>(m_manager);
    XPathProcessorImpl processor(m_manager);
    processor.initXPath(*original, m_construction, KestroDOMString(u"count(*) + b"), resolver);
    auto copy = std::make_unique<XPath>(m_manager);
    copy->shareExpression(*original);
    // Sharing the same expression again must leave the ownership balanced, neither freeing it
    // early nor keeping it after the last path ends.
    copy->shareExpression(*original);
    // Compares addresses: the two paths use one expression object, not two equal ones.
    EXPECT_EQ(&std::as_const(*copy).getExpression(), &std::as_const(*original).getExpression());
    EXPECT_EQ(u16(std::as_const(*copy).getExpression().getCurrentPattern()), u"count(*) + b");
    (endOriginalFirst ? original : copy).reset();
    XPath &survivor = endOriginalFirst ? *copy : *original;
    // The root has three element children and b holds 2, so the result is 3 + 2 = 5.
    EXPECT_EQ(survivor.execute(element(u"r"), resolver, m_context)->num(m_context), 5.0);
  }
}

TEST_F(XPathContextTest, PrefixesAreAnsweredByTheResolver) {
  // With no resolver set, a lookup answers null instead of failing.
  EXPECT_EQ(m_context.getNamespaceForPrefix(KestroDOMString(u"p")), nullptr);
  // The resolver is given a, while p is declared on its parent, so the lookup has to climb to the
  // ancestors.
  const ElementPrefixResolverProxy resolver(static_cast<KestroElement *>(element(u"a")));
  m_context.setPrefixResolver(&resolver);
  const KestroDOMString *uri = m_context.getNamespaceForPrefix(KestroDOMString(u"p"));
  ASSERT_NE(uri, nullptr);
  EXPECT_EQ(u16(*uri), u"urn:p");
  EXPECT_EQ(m_context.getNamespaceForPrefix(KestroDOMString(u"q")), nullptr);
}

TEST_F(XPathContextTest, FunctionAvailabilityResolvesTheQName) {
  const ElementPrefixResolverProxy resolver(static_cast<KestroElement *>(element(u"a")));
  m_context.setPrefixResolver(&resolver);
  EXPECT_TRUE(m_context.functionAvailable(KestroDOMString(u"concat"), nullptr));
  EXPECT_FALSE(m_context.functionAvailable(KestroDOMString(u"no-such-function"), nullptr));
  // The core function count does not answer for p:count: the prefix leads to another namespace,
  // where nothing is installed yet.
  EXPECT_FALSE(m_context.functionAvailable(KestroDOMString(u"p:count"), nullptr));
  m_env.installExternalFunctionLocal(KestroDOMString(u"urn:p"), KestroDOMString(u"count"),
                                     CountArguments(0));
  EXPECT_TRUE(m_context.functionAvailable(KestroDOMString(u"p:count"), nullptr));
  // Installing a function does not make an extension element of the same name available.
  EXPECT_FALSE(m_context.elementAvailable(KestroDOMString(u"p:count"), nullptr));
  // A prefix nobody declared is an error, not a silent "no".
  EXPECT_THROW(m_context.functionAvailable(KestroDOMString(u"zz:count"), nullptr),
               KestroXPathException);
}

TEST_F(XPathContextTest, ExtensionFunctionsRunThroughTheEnvironment) {
  // The offset of 100 sets the result apart from a plain argument count, proving that this
  // instance's state reached the call.
  m_env.installExternalFunctionLocal(KestroDOMString(u"urn:p"), KestroDOMString(u"count"),
                                     CountArguments(100));
  const ElementPrefixResolverProxy resolver(static_cast<KestroElement *>(element(u"r")));
  m_context.pushCurrentNode(s_doc);
  // Three arguments of different types, a number, a string and a node-set, give 100 + 3.
  EXPECT_EQ(run(u"p:count(1, 'two', /r)", resolver)->num(m_context), 103.0);
  EXPECT_EQ(run(u"p:count()", resolver)->num(m_context), 100.0);
  try {
    // Compiling and executing both happen inside the try block. The handler names the specific
    // exception type, so a more general error would not pass.
    run(u"p:missing(1)", resolver);
    FAIL() << "an unknown extension function must throw";
  } catch (const XPathExceptionFunctionNotAvailable &exception) {
    EXPECT_EQ(u16(exception.getMessage()),
              u"The function number 'urn:p:missing' is not available.");
  }
  m_context.popCurrentNode();
}

TEST_F(XPathContextTest, WithoutEnvironmentNoFunctionOrDocumentIsFound) {
  XPathExecutionContextDefault bare(m_manager);
  EXPECT_FALSE(bare.functionAvailable(
      KestroQNameByValue(KestroDOMString(u""), KestroDOMString(u"concat"), m_manager)));
  // Lookups without an environment give an empty answer: null for a document, an empty string for
  // a URI. The calls after them, which need a result, throw.
  EXPECT_EQ(bare.getSourceDocument(KestroDOMString(u"a.xml")), nullptr);
  EXPECT_TRUE(bare.findURIFromDoc(s_doc).empty());
  EXPECT_THROW(bare.extFunction(KestroDOMString(u"urn:x"), KestroDOMString(u"f"), nullptr,
                                XPathExecutionContext::XObjectArgVectorType(), nullptr),
               XPathExceptionFunctionNotAvailable);
  // Without an environment the reference is an error all the same.
  EXPECT_THROW(
      bare.getVariable(KestroQNameByValue(KestroDOMString(u""), KestroDOMString(u"v"), m_manager)),
      KestroXPathException);
}

TEST_F(XPathContextTest, DocumentsByURIGoToTheEnvironment) {
  EXPECT_EQ(m_context.getSourceDocument(KestroDOMString(u"file:///a.xml")), nullptr);
  m_context.setSourceDocument(KestroDOMString(u"file:///a.xml"), s_doc);
  EXPECT_EQ(m_context.getSourceDocument(KestroDOMString(u"file:///a.xml")), s_doc);
  // Asking the environment directly shows that the context passed the document on to it.
  EXPECT_EQ(m_env.getSourceDocument(KestroDOMString(u"file:///a.xml")), s_doc);
  // The reverse lookup, from document to the URI it was registered under.
  EXPECT_EQ(u16(m_context.findURIFromDoc(s_doc)), u"file:///a.xml");
  EXPECT_EQ(m_context.parseXML(m_manager, KestroDOMString(u"b.xml"), KestroDOMString()), nullptr);
  // reset() of the context resets the environment, which forgets its documents.
  m_context.reset();
  EXPECT_EQ(m_context.getSourceDocument(KestroDOMString(u"file:///a.xml")), nullptr);
}

TEST_F(XPathContextTest, KeysFindNothingHere) {
  MutableNodeRefList found(m_manager);
  // The key lookup has no return value; it leaves the caller's list as it was, here empty.
  m_context.getNodeSetByKey(s_doc, KestroDOMString(u"k"), KestroDOMString(u"1"), nullptr, found);
  EXPECT_EQ(found.getLength(), 0u);
}

// --- problems and errors ---------------------------------------------------------------------

TEST_F(XPathContextTest, ErrorsAlwaysThrowAndWarningsDoNot) {
  KestroDOMString printed(m_manager);
  DOMStringPrintWriter writer(printed);
  m_env.setPrintWriter(&writer);
  m_context.warn(KestroDOMString(u"careful"));
  EXPECT_NE(u16(printed).find(u"careful"), std::u16string::npos);
  // An error is both printed and thrown; the next check confirms that the text was written.
  EXPECT_THROW(m_context.error(KestroDOMString(u"broken")), KestroXPathException);
  EXPECT_NE(u16(printed).find(u"broken"), std::u16string::npos);
  // The severity decides the outcome: eERROR throws, while the same call with eMESSAGE below
  // returns normally.
  EXPECT_THROW(m_context.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                                 KestroDOMString(u"bad"), nullptr),
               KestroXPathException);
  EXPECT_NO_THROW(m_context.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eMESSAGE,
                                    KestroDOMString(u"note"), nullptr));
  m_env.setPrintWriter(nullptr);

  // With no environment at all an error still ends in an exception.
  XPathExecutionContextDefault bare(m_manager);
  // Uses the overload with one more argument, which must throw for an error just as the shorter
  // one does.
  EXPECT_THROW(bare.problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                            KestroDOMString(u"bad"), nullptr, nullptr),
               KestroXPathException);
  EXPECT_THROW(bare.error(KestroDOMString(u"bad")), KestroXPathException);
  EXPECT_NO_THROW(bare.warn(KestroDOMString(u"fine")));
}

TEST_F(XPathContextTest, FormatNumberWritesTheNumberFormAndWarnsForFiniteNumbers) {
  KestroDOMString printed(m_manager);
  DOMStringPrintWriter writer(printed);
  m_env.setPrintWriter(&writer);
  // Starts with old text to show that the result is replaced, not appended to.
  KestroDOMString result(u"old");
  m_context.formatNumber(1234.5, KestroDOMString(u"#,##0.00"), result);
  // The pattern is not applied: the output has neither a grouping comma nor a second decimal. The
  // warning checked next tells the user so.
  EXPECT_EQ(u16(result), u"1234.5");
  EXPECT_NE(u16(printed).find(u"The function 'format-number()' is not implemented."),
            std::u16string::npos);
  // Cleared so that the final check sees just what the calls for infinity and NaN print.
  printed.clear();
  // Dividing by zero in IEEE arithmetic gives negative infinity. This call takes the overload with
  // a named format.
  m_context.formatNumber(-1.0 / 0.0, KestroDOMString(u"0"), KestroDOMString(u"named"), result);
  EXPECT_EQ(u16(result), u"-Infinity");
  m_context.formatNumber(0.0 / 0.0, KestroDOMString(u"0"), result);
  EXPECT_EQ(u16(result), u"NaN");
  EXPECT_TRUE(printed.empty()) << "special values need no pattern";
  m_env.setPrintWriter(nullptr);
}

// --- construction context ----------------------------------------------------------------------

TEST(XPathConstructionContextDefaultTest, PoolsStringsAndThrowsParserExceptions) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathConstructionContextDefault *const context = XPathConstructionContextDefault::create(manager);
  const KestroDOMString &one = context->getPooledString(KestroDOMString(u"name"));
  const KestroDOMString &two = context->getPooledString(u"name", 4);
  // The two lookups use different overloads, and equal text must lead to one pooled object, so
  // addresses are compared.
  EXPECT_EQ(&one, &two);
  KestroDOMString &scratch = context->getCachedString();
  scratch = u"x";
  // The scratch string is back with the context after this, so the reference must not be used
  // further.
  EXPECT_TRUE(context->releaseCachedString(scratch));
  KestroDOMString foreign(u"y");
  EXPECT_FALSE(context->releaseCachedString(foreign));
  context->reset();
  // Pooled strings survive reset: compiled expressions still point at them.
  EXPECT_EQ(&context->getPooledString(KestroDOMString(u"name")), &one);
  EXPECT_THROW(context->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eERROR,
                                KestroDOMString(u"syntax"), nullptr),
               XPathParserException);
  EXPECT_NO_THROW(context->problem(ProblemListenerBase::eXPATH, ProblemListenerBase::eWARNING,
                                   KestroDOMString(u"just a warning"), nullptr, nullptr));
  // Ends the pool, so references to pooled strings obtained above are invalid from here on.
  XPathConstructionContextDefault::destroy(context);
}

// --- factories ---------------------------------------------------------------------------------

TEST(XPathFactoryTest, DefaultFactoryReturnsOnlyItsOwnObjects) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathFactoryDefault *const factory = XPathFactoryDefault::create(manager);
  XPath *const a = factory->create();
  XPath *const b = factory->create();
  EXPECT_EQ(factory->getInstanceCount(), 2u);
  // Lives on the stack, so the factory must refuse it without trying to free it.
  XPath foreign(manager);
  EXPECT_FALSE(factory->returnObject(&foreign));
  EXPECT_FALSE(factory->returnObject(nullptr));
  EXPECT_TRUE(factory->returnObject(a));
  // The pointer is already dangling, so the factory must recognise it by address alone, without
  // reading the object.
  EXPECT_FALSE(factory->returnObject(a)) << "a second return must not free twice";
  EXPECT_EQ(factory->getInstanceCount(), 1u);
  {
    // The guard returns the path when its block ends, which brings the count from 2 back to 1.
    XPathFactory::Guard guard(*factory, factory->create());
    EXPECT_EQ(factory->getInstanceCount(), 2u);
  }
  EXPECT_EQ(factory->getInstanceCount(), 1u);
  // Destroys the paths still out, so the pointer tried next refers to a path that has ended and
  // must be refused.
  factory->reset();
  EXPECT_EQ(factory->getInstanceCount(), 0u);
  EXPECT_FALSE(factory->returnObject(b));
  factory->create(); // left for the destructor to free
  XPathFactoryDefault::destroy(factory);
}

TEST(XPathFactoryTest, BlockFactoryMakesUsableObjectsAndRefusesOthers) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  XPathFactoryBlock factory(manager, 3);
  std::vector<XPath *> paths;
  // Seven paths with a block size of 3 need more than two blocks, so creation has to continue past
  // a full block.
  for (int i = 0; i < 7; ++i) {
    paths.push_back(factory.create());
    ASSERT_NE(paths.back(), nullptr);
  }
  // Sorting puts equal addresses side by side, so std::unique reaches the end exactly when no path
  // was handed out twice.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
  XPath foreign(manager);
  EXPECT_FALSE(factory.returnObject(&foreign));
  EXPECT_TRUE(factory.returnObject(paths[3]));
  // The slot has already been given back, so a second return of the same address is refused.
  EXPECT_FALSE(factory.returnObject(paths[3]));
  // Ends the six paths still out; the pointers in the vector must not be used after this.
  factory.reset();
  EXPECT_NE(factory.create(), nullptr);
}

TEST(XPathInitTest, CountsInstancesAndFillsTheFunctionTable) {
  MemoryManager &manager = KestroMemMgrs::getDefault();
  // Other instances may already be alive in the process, so the counts are compared with this
  // starting value instead of zero.
  const unsigned long before = XPathInit::getInitCounter();
  {
    XPathInit *const outer = XPathInit::create(manager);
    const XPathInit inner(manager);
    EXPECT_EQ(XPathInit::getInitCounter(), before + 2);
    // The table turns a name into an id and the id into a function, so a non-null entry shows that
    // the built-in functions are installed.
    EXPECT_NE(XPath::getFunctionTable()[XPath::getFunctionTable().nameToID(u"concat")], nullptr);
    // The instance created first is destroyed while the inner one is still alive, so the count
    // must not depend on a nested order.
    XPathInit::destroy(outer);
  }
  EXPECT_EQ(XPathInit::getInitCounter(), before);
}

} // namespace
} // namespace kestro
