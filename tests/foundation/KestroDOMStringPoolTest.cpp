/*
 * Checks the classes that store many strings or hand them out for reuse: an interning pool, a hash
 * table that finds strings by text, two allocators, and a cache that lends scratch strings.
 * Identity matters as much as content here, so many checks compare addresses. The hash table
 * answers the very objects that were inserted, so their storage must be provided elsewhere, in one
 * test by an allocator. A counting memory manager shows whether blocks were given back, and can be
 * told to fail in order to prove that an operation does not allocate.
 */
#include "kestro/foundation/KestroDOMStringPool.hpp"
#include "kestro/foundation/KestroDOMStringAllocator.hpp"
#include "kestro/foundation/KestroDOMStringCache.hpp"
#include "kestro/foundation/KestroDOMStringHashTable.hpp"
#include "kestro/foundation/KestroDOMStringReusableAllocator.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kestro {
namespace {

std::u16string text(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

TEST(KestroDOMStringPool, SameTextSameObject) {
  test::CountingMemoryManager manager;
  // The pool object itself also lives in memory from the manager, yet unique_ptr destroys it with
  // a plain delete. That delete has to lead back to the manager for the live count below to reach
  // zero.
  std::unique_ptr<KestroDOMStringPool> pool(KestroDOMStringPool::create(manager));
  const KestroDOMString &a = pool->get(u"name");
  const KestroDOMString &b = pool->get(u"name");
  const KestroDOMString &c = pool->get(KestroDOMString(u"name"));
  // The first four units of "names" spell "name", so the entry already stored must be found.
  const KestroDOMString &d = pool->get(u"names", 4);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(&a, &c);
  EXPECT_EQ(&a, &d);
  EXPECT_EQ(text(a), u"name");
  EXPECT_EQ(&a.getMemoryManager(), &manager);
  const KestroDOMString &other = pool->get(u"other");
  EXPECT_NE(&other, &a);
  EXPECT_EQ(pool->size(), 2u);
  // Ends the life of the pooled strings, so the references taken above must not be used from here
  // on.
  pool.reset();
  EXPECT_GT(manager.allocations(), 0u);
  EXPECT_EQ(manager.live(), 0u); // the pool itself came from the manager too
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroDOMStringPool, EmptyTextIsTheSharedEmptyString) {
  KestroDOMStringPool pool;
  // A null pointer, a zero length and an empty string object must all lead to the one shared
  // string. It is the same object for different pools and is not counted in size.
  const KestroDOMString &empty = pool.get(u"");
  EXPECT_EQ(&empty, &KestroDOMStringPool::getEmptyString());
  EXPECT_EQ(&pool.get(nullptr), &empty);
  EXPECT_EQ(&pool.get(u"abc", 0), &empty);
  EXPECT_EQ(&pool.get(KestroDOMString()), &empty);
  EXPECT_EQ(pool.size(), 0u);
  KestroDOMStringPool another;
  EXPECT_EQ(&another.get(u""), &empty);
}

TEST(KestroDOMStringPool, TextWithEmbeddedZeroIsNotEmpty) {
  KestroDOMStringPool pool;
  // The given count has to decide: a search for a terminator would stop at the first unit and take
  // this text for empty.
  const KestroDOMString &s = pool.get(u"\0a", 2);
  EXPECT_EQ(s.length(), 2u);
  EXPECT_EQ(pool.size(), 1u);
}

TEST(KestroDOMStringPool, ClearForgetsEverything) {
  test::CountingMemoryManager manager;
  {
    KestroDOMStringPool pool(manager);
    pool.get(u"one");
    pool.get(u"two");
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
    // The text has to be stored again after clear, which is why the size goes back to 1.
    const KestroDOMString &again = pool.get(u"one");
    EXPECT_EQ(text(again), u"one");
    EXPECT_EQ(pool.size(), 1u);
  }
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroDOMStringPool, ManyStringsStayDistinctAndFindable) {
  KestroDOMStringPool pool;
  // Keeps addresses, so that the second loop can show the strings did not move while the pool grew
  // to 20000 entries.
  std::vector<const KestroDOMString *> stored;
  for (int i = 0; i < 20000; ++i) {
    const std::wstring digits = std::to_wstring(i);
    // The digits are ASCII, so narrowing each wchar_t to char16_t keeps its value.
    const std::u16string key = u"k" + std::u16string(digits.begin(), digits.end());
    stored.push_back(&pool.get(key.c_str()));
  }
  EXPECT_EQ(pool.size(), 20000u);
  // Samples 21 entries, from 0 to 19940, instead of looking all of them up again.
  for (int i = 0; i < 20000; i += 997) {
    const std::wstring digits = std::to_wstring(i);
    const std::u16string key = u"k" + std::u16string(digits.begin(), digits.end());
    EXPECT_EQ(&pool.get(key.c_str()), stored[i]);
  }
}

TEST(KestroDOMStringHashTable, FindsByTextAndAnswersTheBucket) {
  KestroDOMStringHashTable table(KestroMemMgrs::getDefault(), 101, 15);
  const KestroDOMString a(u"alpha");
  const KestroDOMString b(u"beta");
  // Lies outside the valid range of 0 to 100, so a find that forgot to set the bucket would be
  // noticed.
  std::size_t bucket = 999;
  // A miss still reports the bucket where the text belongs, and the insert below takes it
  // directly. The index is the hash modulo the bucket count, so it is meant for an insert that
  // follows at once, before the table can grow.
  EXPECT_EQ(table.find(a, &bucket), nullptr);
  EXPECT_EQ(bucket, a.hash() % 101);
  table.insert(a, bucket);
  table.insert(b);
  // A different object with the same text finds the stored one. The table answers the address of a
  // itself, so a and b must stay alive while they are in use there.
  EXPECT_EQ(table.find(KestroDOMString(u"alpha")), &a);
  EXPECT_EQ(table.find(u"beta"), &b);
  EXPECT_EQ(table.find(u"betamax", 4), &b);
  EXPECT_EQ(table.find(u"gamma"), nullptr);
  EXPECT_EQ(table.size(), 2u);

  KestroDOMStringHashTable::BucketCountsType counts;
  table.getBucketCounts(counts);
  ASSERT_EQ(counts.size(), 101u);
  std::size_t total = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    total += counts[i];
  }
  EXPECT_EQ(total, 2u);
  // The two texts may share a bucket, which then holds 2. Computing the expected count keeps the
  // test from relying on the hash to separate them.
  EXPECT_EQ(counts[a.hash() % 101], b.hash() % 101 == a.hash() % 101 ? 2u : 1u);

  table.clear();
  EXPECT_EQ(table.find(a), nullptr);
  EXPECT_EQ(table.size(), 0u);
}

TEST(KestroDOMStringHashTable, GrowsSoChainsStayShort) {
  KestroDOMStringHashTable table(KestroMemMgrs::getDefault(), 101, 15);
  // Holds the strings, since the table refers to them by address and a temporary would be gone
  // after the insert.
  KestroDOMStringAllocator strings(KestroMemMgrs::getDefault(), 64);
  for (int i = 0; i < 10000; ++i) {
    const std::wstring digits = std::to_wstring(i);
    table.insert(strings.create(std::u16string(digits.begin(), digits.end()).c_str()));
  }
  // With at least as many buckets as entries, the average chain holds at most one string. The
  // limit of 12 further down then catches a hash that spreads the texts badly.
  EXPECT_GE(table.getBucketCount(), 10000u);
  KestroDOMStringHashTable::BucketCountsType counts;
  table.getBucketCounts(counts);
  std::size_t longest = 0;
  for (std::size_t count : counts) {
    longest = std::max(longest, count);
  }
  EXPECT_LE(longest, 12u);
  EXPECT_NE(table.find(u"9999"), nullptr);
  EXPECT_NE(table.find(u"0"), nullptr);
}

TEST(KestroDOMStringAllocator, CreatesStringsBoundToItsManager) {
  test::CountingMemoryManager manager;
  {
    KestroDOMStringAllocator allocator(manager, 4);
    KestroDOMString &empty = allocator.create();
    KestroDOMString &units = allocator.create(u"units", 3);
    KestroDOMString &bytes = allocator.create("bytes");
    // Starts at unit 2 and takes 3, so "a range" gives "ran".
    KestroDOMString &range = allocator.create(KestroDOMString(u"a range"), 2, 3);
    KestroDOMString &repeated = allocator.create(3, u'r');
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(text(units), u"uni");
    EXPECT_EQ(text(bytes), u"bytes");
    EXPECT_EQ(text(range), u"ran");
    EXPECT_EQ(text(repeated), u"rrr");
    EXPECT_EQ(&repeated.getMemoryManager(), &manager);
    EXPECT_TRUE(allocator.ownsObject(&units));
    const KestroDOMString outsider;
    EXPECT_FALSE(allocator.ownsObject(&outsider));
  }
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroDOMStringReusableAllocator, DestroyReturnsTheSlot) {
  test::CountingMemoryManager manager;
  KestroDOMStringReusableAllocator allocator(manager, 4);
  KestroDOMString &first = allocator.create(u"first");
  allocator.create(u"second");
  // From here on first refers to a destroyed string, and just its address is compared later. As
  // the second string is still alive, the slot to be reused is an earlier one and not simply the
  // last.
  EXPECT_TRUE(allocator.destroy(first));
  KestroDOMString outsider;
  EXPECT_FALSE(allocator.destroy(outsider));
  KestroDOMString &third = allocator.create(u"third");
  EXPECT_EQ(&third, &first); // the freed slot
  EXPECT_EQ(text(third), u"third");
}

TEST(KestroDOMStringCache, LendsAndTakesBack) {
  test::CountingMemoryManager manager;
  KestroDOMStringCache cache(manager, 2);
  KestroDOMString &a = cache.get();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(&a.getMemoryManager(), &manager);
  // Leaves text behind, so that finding the string empty after the second get proves it was
  // cleared.
  a.assign(u"scratch");
  EXPECT_EQ(cache.getBusyCount(), 1u);
  EXPECT_TRUE(cache.release(a));
  EXPECT_EQ(cache.getBusyCount(), 0u);
  EXPECT_EQ(cache.getAvailableCount(), 1u);
  KestroDOMString &b = cache.get();
  EXPECT_EQ(&b, &a); // recycled, and cleared
  EXPECT_TRUE(b.empty());
}

TEST(KestroDOMStringCache, ReleasingAStringItDidNotLendChangesNothing) {
  KestroDOMStringCache cache;
  KestroDOMString &lent = cache.get();
  KestroDOMString stranger(u"stranger");
  // The refused string keeps its text, so release has to check that the string is on loan before
  // it clears anything.
  EXPECT_FALSE(cache.release(stranger));
  EXPECT_EQ(text(stranger), u"stranger");
  EXPECT_EQ(cache.getBusyCount(), 1u);
  EXPECT_EQ(cache.getAvailableCount(), 0u);
  EXPECT_TRUE(cache.release(lent));
  EXPECT_FALSE(cache.release(lent)); // not lent any more
}

TEST(KestroDOMStringCache, KeepsAtMostAboutTheMaximumIdle) {
  KestroDOMStringCache cache(KestroMemMgrs::getDefault(), 2);
  std::vector<KestroDOMString *> lent;
  for (int i = 0; i < 10; ++i) {
    lent.push_back(&cache.get());
  }
  // With a maximum of 2, the first three releases find 0, 1 and 2 idle strings and are kept. The
  // fourth finds 3, so that string and the six after it are dropped, though release still answers
  // true.
  for (KestroDOMString *s : lent) {
    EXPECT_TRUE(cache.release(*s));
  }
  // Strings are kept while the idle list holds no more than the maximum.
  EXPECT_EQ(cache.getAvailableCount(), 3u);
  EXPECT_EQ(cache.getBusyCount(), 0u);
}

TEST(KestroDOMStringCache, ResetTakesBackEveryLoanAndClearDropsAll) {
  KestroDOMStringCache cache;
  // The references are thrown away on purpose: reset must find both strings through the cache's
  // own record of its loans.
  cache.get().assign(u"x");
  cache.get().assign(u"y");
  cache.reset();
  EXPECT_EQ(cache.getBusyCount(), 0u);
  EXPECT_EQ(cache.getAvailableCount(), 2u);
  // Takes one of the two idle strings and does not return it, so the clear that follows has to
  // deal with a lent string as well as an idle one.
  EXPECT_TRUE(cache.get().empty());
  cache.clear();
  EXPECT_EQ(cache.getBusyCount(), 0u);
  EXPECT_EQ(cache.getAvailableCount(), 0u);
}

TEST(KestroDOMStringCache, ReleaseNeverAllocates) {
  test::CountingMemoryManager manager;
  KestroDOMStringCache cache(manager, 100);
  std::vector<KestroDOMString *> lent;
  for (int i = 0; i < 40; ++i) {
    lent.push_back(&cache.get());
  }
  // Lending may allocate, but giving back may not, so any room release needs must already exist by
  // now. The 40 strings stay below the maximum of 100, so all of them take the path that keeps
  // them.
  manager.failAfter(0); // any allocation from here on throws
  for (KestroDOMString *s : lent) {
    EXPECT_TRUE(cache.release(*s));
  }
  manager.failAfter(-1);
  EXPECT_EQ(cache.getAvailableCount(), 40u);
}

TEST(KestroDOMStringCache, GuardGivesTheStringBack) {
  KestroDOMStringCache cache;
  {
    // The guard borrows a string when constructed and releases it at the closing brace, so the
    // string must not be used beyond this block.
    KestroDOMStringCache::GetAndRelease guard(cache);
    guard.get().assign(u"temporary");
    EXPECT_EQ(cache.getBusyCount(), 1u);
  }
  EXPECT_EQ(cache.getBusyCount(), 0u);
  EXPECT_EQ(cache.getAvailableCount(), 1u);
}

} // namespace
} // namespace kestro
