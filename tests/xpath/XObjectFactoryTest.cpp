// The default value factory: shared booleans, free lists, arenas, borrowed strings
// and lists going back to their context, held references and reset.
#include "kestro/xpath/XObjectFactoryDefault.hpp"
#include "kestro/xpath/XUnknown.hpp"
#include "tests/support/CountingMemoryManager.hpp"
#include "tests/support/TestStrings.hpp"
#include "tests/support/ValueTestContext.hpp"
#include "tests/support/ValueTestDocuments.hpp"
#include "tovra/util/MemoryManager.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

using testing::ValueTestContext;
using testing::ValueTestDocuments;
using testing::ValueTestStatics;

// Exercises a value factory that recycles what it creates: a value goes back to the factory when
// its last handle is released, and a later create call may hand out the same object. The tests
// read this through free-list sizes, object addresses and the allocation counts of a counting
// memory manager. Node-sets and some strings also carry storage borrowed from an execution
// context, and the tests check that this storage returns there. The fixture gives each test its
// own manager, factory and context, sharing one parsed document, and its destructor checks that
// nothing is still out once the factory is destroyed.
std::u16string u16(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

/// Counts what goes through it, and what is still out.
using CountingManager = kestro::test::CountingMemoryManager;

class XObjectFactoryTest : public ::testing::Test {
protected:
  // The document holder is created after the statics and deleted before them. The parsed document
  // is not deleted separately; the tests just borrow it.
  static void SetUpTestSuite() {
    s_statics = new ValueTestStatics();
    s_documents = new ValueTestDocuments();
    s_doc = s_documents->parse("<r><a>1</a><b>2</b></r>");
  }
  static void TearDownTestSuite() {
    delete s_documents;
    delete s_statics;
  }

  // The initialisers depend on the member order: the manager must exist before the factory that
  // allocates from it, and the factory before the context that is given it.
  XObjectFactoryTest()
      : m_factory(XObjectFactoryDefault::create(m_manager, 10, 10, 10, 5)), m_context(m_factory) {}
  // Runs after the test's local handles have gone. The factory has to be destroyed first, since
  // that can still give back strings, lists and blocks; the counts are read afterwards, while
  // context and manager still exist.
  ~XObjectFactoryTest() override {
    XObjectFactoryDefault::destroy(m_factory);
    EXPECT_EQ(m_context.outstandingStrings(), 0);
    EXPECT_EQ(m_context.outstandingLists(), 0);
    EXPECT_TRUE(m_manager.live() == 0) << m_manager.live() << " blocks left behind";
  }

  // Builds a node-set from the named elements, in the order given. The list is borrowed through a
  // guard that ends with this function, yet the returned value still uses it, so createNodeSet
  // takes the list over from the guard.
  XObjectPtr nodeSetOf(std::initializer_list<const char16_t *> names) {
    XPathExecutionContext::GetCachedNodeList nodes(m_context);
    for (const char16_t *name : names) {
      nodes.get().addNode(testing::findElement(s_doc, name));
    }
    return m_factory->createNodeSet(nodes);
  }

  static ValueTestStatics *s_statics;
  static ValueTestDocuments *s_documents;
  static KestroDocument *s_doc;
  CountingManager m_manager;
  XObjectFactoryDefault *m_factory;
  ValueTestContext m_context;
};

ValueTestStatics *XObjectFactoryTest::s_statics = nullptr;
ValueTestDocuments *XObjectFactoryTest::s_documents = nullptr;
KestroDocument *XObjectFactoryTest::s_doc = nullptr;

TEST_F(XObjectFactoryTest, TrueAndFalseAreSharedAndNeverAllocated) {
  const std::size_t before = m_manager.allocations();
  XObjectPtr t1 = m_factory->createBoolean(true);
  XObjectPtr t2 = m_factory->createBoolean(true);
  XObjectPtr f = m_factory->createBoolean(false);
  EXPECT_EQ(t1.get(), t2.get());
  EXPECT_NE(t1.get(), f.get());
  // Exactly the two handles are counted, so the factory itself holds no counted reference to the
  // shared value.
  EXPECT_EQ(t1->getReferenceCount(), 2u);
  EXPECT_EQ(m_manager.allocations(), before);
  t1.release();
  t2.release();
  // The count has dropped to zero by now, and the shared value must still be usable.
  EXPECT_EQ(m_factory->createBoolean(true)->str(), KestroDOMString(u"true"));
  EXPECT_EQ(m_factory->createBoolean(false)->getFactory(), m_factory);
}

TEST_F(XObjectFactoryTest, HandlesCountReferences) {
  XObjectPtr a = m_factory->createNumber(1.0);
  XObject *const value = a.get();
  EXPECT_EQ(value->getReferenceCount(), 1u);
  XObjectPtr b = a;
  EXPECT_EQ(value->getReferenceCount(), 2u);
  b = b; // self-assignment changes nothing
  EXPECT_EQ(value->getReferenceCount(), 2u);
  // A move hands the reference over without counting it again: two before, two after, now held by
  // the first handle and the new one.
  XObjectPtr c = std::move(b);
  EXPECT_TRUE(b.null());
  EXPECT_EQ(value->getReferenceCount(), 2u);
  c = m_factory->createNumber(2.0); // overwriting drops the old reference
  EXPECT_EQ(value->getReferenceCount(), 1u);
  EXPECT_EQ(c->num(), 2.0);
  // Both numbers still have a handle here, so neither has been returned.
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);
  a.release();
  EXPECT_TRUE(a.null());
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 1u) << "the last reference went";
  XObjectPtr none;
  EXPECT_TRUE(none.null());
  // Releasing an empty handle must do nothing.
  none.release();
}

TEST_F(XObjectFactoryTest, ANumberComesBackWhenItsLastReferenceGoesAndIsReused) {
  XObjectPtr first = m_factory->createNumber(1.5);
  XObject *const address = first.get();
  EXPECT_EQ(u16(first->str()), u"1.5"); // fills the string cache
  XObjectPtr second = first;
  first.release();
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u) << "still referenced";
  second.release();
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 1u);

  // Taken after the number went back, so any allocation made by the next create call would show.
  const std::size_t before = m_manager.allocations();
  XObjectPtr reused = m_factory->createNumber(-2.0);
  EXPECT_EQ(reused.get(), address);
  EXPECT_EQ(m_manager.allocations(), before);
  EXPECT_EQ(reused->num(), -2.0);
  EXPECT_EQ(u16(reused->str()), u"-2") << "the old string form is forgotten";
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);
}

TEST_F(XObjectFactoryTest, FreeListsKeepFortyAndTheRestGoBackToTheArena) {
  std::vector<XObjectPtr> numbers;
  // One more than the free list holds, so the last number returned finds it full.
  for (int i = 0; i < 41; ++i) {
    numbers.push_back(m_factory->createNumber(i));
  }
  numbers.clear();
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 40u);

  // Forty numbers now cost no allocation at all.
  const std::size_t before = m_manager.allocations();
  for (int i = 0; i < 40; ++i) {
    numbers.push_back(m_factory->createNumber(100 + i));
  }
  EXPECT_EQ(m_manager.allocations(), before);
  // The last value is 100 + 39.
  EXPECT_EQ(numbers.back()->num(), 139.0);
  numbers.clear();

  std::vector<XObjectPtr> strings;
  // 23 strings come from a string object and 22 from a character pointer. Neither kind alone
  // reaches 40, so the size checked below shows that both go back to the same free list.
  for (int i = 0; i < 45; ++i) {
    strings.push_back(i % 2 == 0 ? m_factory->createString(KestroDOMString(u"s"))
                                 : m_factory->createString(u"chars"));
  }
  strings.clear();
  EXPECT_EQ(m_factory->getStringFreeListSize(), 40u);
  XObjectPtr reused = m_factory->createString(KestroDOMString(u" 12 "));
  EXPECT_EQ(u16(reused->str()), u" 12 ");
  EXPECT_EQ(reused->num(), 12.0) << "the old number form is forgotten";
  EXPECT_EQ(m_factory->getStringFreeListSize(), 39u);
}

TEST_F(XObjectFactoryTest, NodeSetsGiveTheirListsBackAndAreReused) {
  XObjectPtr set = nodeSetOf({u"a", u"b"});
  // The guard that borrowed the list has already ended, so the one list still out belongs to the
  // value.
  EXPECT_EQ(m_context.outstandingLists(), 1);
  // The string form of a node-set is that of its first node: a holds 1, b holds 2.
  EXPECT_EQ(u16(set->str()), u"1");
  XObject *const address = set.get();
  set.release();
  EXPECT_EQ(m_context.outstandingLists(), 0) << "the list went back to the context";
  EXPECT_EQ(m_factory->getNodeSetFreeListSize(), 1u);

  XObjectPtr reused = nodeSetOf({u"b"});
  EXPECT_EQ(reused.get(), address);
  EXPECT_EQ(reused->nodeset().getLength(), 1u);
  EXPECT_EQ(u16(reused->str()), u"2") << "the old string form is forgotten";
  EXPECT_EQ(reused->num(m_context), 2.0);
}

TEST_F(XObjectFactoryTest, BorrowedStringsGoBackToTheContext) {
  XPathExecutionContext::GetCachedString text(m_context);
  text.get() = u"borrowed";
  // From here the value owns the borrowed string. The guard stays in scope until the test ends,
  // but the string goes back at the value's release and the guard must not return it a second
  // time.
  XObjectPtr value = m_factory->createString(text);
  EXPECT_EQ(m_context.outstandingStrings(), 1);
  EXPECT_EQ(u16(value->str()), u"borrowed");
  value.release();
  EXPECT_EQ(m_context.outstandingStrings(), 0);
}

TEST_F(XObjectFactoryTest, AnAdapterKeepsItsValueAliveUntilItGoes) {
  XObjectPtr number = m_factory->createNumber(0.25);
  XObjectPtr adapter = m_factory->createStringAdapter(number, m_context);
  number.release();
  // The adapter holds its own reference, so dropping the caller's handle does not return the
  // number.
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);
  EXPECT_EQ(u16(adapter->str()), u"0.25");
  EXPECT_EQ(adapter->num(), 0.25);
  EXPECT_EQ(adapter->stringLength(m_context), 4.0);
  adapter.release();
  // Ending the adapter drops the last reference to the number, which then reaches its free list.
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 1u);
}

TEST_F(XObjectFactoryTest, UnknownsAreRecordedAndFreedOnReturn) {
  XObjectPtr unknown = m_factory->createUnknown(KestroDOMString(u"v"));
  EXPECT_EQ(m_factory->getOtherObjectCount(), 1u);
  EXPECT_EQ(u16(unknown->str()), u"The variable 'v' is not defined.");
  // Compared after the release to show that an unknown's memory is given back instead of being
  // kept for reuse.
  const std::size_t liveBefore = m_manager.live();
  unknown.release();
  EXPECT_EQ(m_factory->getOtherObjectCount(), 0u);
  EXPECT_LT(m_manager.live(), liveBefore) << "the unknown was freed";
}

TEST_F(XObjectFactoryTest, ValuesOfAnotherOwnerAreRefused) {
  // A number built directly, outside any factory. It is declared before the handle, so it outlives
  // it.
  XNumber foreign(3.0, m_manager);
  XObjectPtr handle(&foreign);
  handle.release(); // no factory: nothing happens
  EXPECT_FALSE(m_factory->returnObject(&foreign));
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);

  XObjectFactoryDefault other(m_manager);
  // Both factories use the same manager, so the refusal below must depend on the owning factory.
  // The handle is declared after its factory and therefore goes first, returning the number while
  // that factory still exists.
  XObjectPtr theirs = other.createNumber(4.0);
  EXPECT_FALSE(m_factory->returnObject(theirs.get()));
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);
}

TEST_F(XObjectFactoryTest, HeldReferencesLiveUntilReset) {
  XObjectPtr number = m_factory->createNumber(8.0);
  // The factory takes a reference of its own, which keeps the number off the free list after the
  // caller lets go.
  m_factory->holdReference(number);
  number.release();
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u);
  EXPECT_EQ(m_factory->getHeldReferenceCount(), 1u);
  m_factory->reset();
  EXPECT_EQ(m_factory->getHeldReferenceCount(), 0u);
  EXPECT_EQ(m_factory->getNumberFreeListSize(), 0u) << "reset empties the free lists";
}

TEST_F(XObjectFactoryTest, ResetEndsEveryValueEvenThoseStillCounted) {
  // Static storage lets the token and texts outlive the values made from them, including what the
  // factory frees in the fixture's destructor.
  static KestroDOMString tokenText(u"5");
  static const XPathExpression::XToken token(tokenText, 5.0, false);
  static KestroDOMString referenced(u"ref");
  // Values kept alive by a bare count, as a value would be that someone forgot:
  // reset must destroy them all, adapters of adapters included, without touching
  // what it destroyed already.
  std::vector<XObjectPtr> values;
  values.push_back(m_factory->createNumber(1.0));
  values.push_back(m_factory->createString(KestroDOMString(u"x")));
  values.push_back(m_factory->createString(u"chars", 3));
  values.push_back(m_factory->createStringReference(referenced));
  values.push_back(m_factory->createNumber(token));
  values.push_back(m_factory->createString(token));
  values.push_back(m_factory->createNodeSet(testing::findElement(s_doc, u"a")));
  values.push_back(nodeSetOf({u"a"}));
  values.push_back(m_factory->createUnknown(KestroDOMString(u"u")));
  {
    XPathExecutionContext::GetCachedString text(m_context);
    values.push_back(m_factory->createString(text));
  }
  XObjectPtr inner = m_factory->createStringAdapter(values.front(), m_context);
  values.push_back(m_factory->createStringAdapter(inner, m_context));
  values.push_back(inner);
  // The local handle has to go before the reset; otherwise it would later release a value that no
  // longer exists.
  inner.release();
  for (XObjectPtr &value : values) {
    // Adds a count that no handle will drop, so clearing the vector leaves each value at one or
    // more and none is returned.
    KestroReferenceCountedObject::addReference(value.get());
  }
  values.clear();
  // One list is out for the node-set built by nodeSetOf; the node-set made from a single node
  // borrowed none.
  EXPECT_EQ(m_context.outstandingLists(), 1);
  EXPECT_EQ(m_context.outstandingStrings(), 1);

  m_factory->reset();
  EXPECT_EQ(m_context.outstandingLists(), 0);
  EXPECT_EQ(m_context.outstandingStrings(), 0);
  EXPECT_EQ(m_factory->getOtherObjectCount(), 0u);

  // The factory works as before after a reset.
  XObjectPtr again = m_factory->createNumber(2.0);
  EXPECT_EQ(again->num(), 2.0);
}

TEST_F(XObjectFactoryTest, EveryValueRecordsItsFactoryAndRealType) {
  static KestroDOMString tokenText(u"5");
  static const XPathExpression::XToken token(tokenText, 5.0, true);
  static KestroDOMString referenced(u"ref");
  struct Case {
    XObjectPtr value;
    XObject::eObjectType type;
  };
  // The array's handles keep the values alive through the loop. The adapter reports the string
  // type although it wraps a boolean.
  const Case cases[] = {
      {m_factory->createNumber(token), XObject::eTypeNumber},
      {m_factory->createString(token), XObject::eTypeString},
      {m_factory->createStringReference(referenced), XObject::eTypeString},
      {m_factory->createNodeSet(nullptr), XObject::eTypeNodeSet},
      {m_factory->createStringAdapter(m_factory->createBoolean(true), m_context),
       XObject::eTypeString},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.value->getFactory(), m_factory);
    EXPECT_EQ(c.value->getType(), c.type);
  }
}

} // namespace
} // namespace kestro
