/*
 * Checks the map, list, deque and set templates: lookup, ordering, copying, and use of the memory
 * manager they are given. Tests that look for leaks put the container in an inner block, so that
 * it is destroyed before the counting manager is asked for its live blocks. The map tests also fix
 * the iteration order and the way pointer keys are compared, which callers could come to depend
 * on.
 */
#include "kestro/foundation/KestroDeque.hpp"
#include "kestro/foundation/KestroList.hpp"
#include "kestro/foundation/KestroMap.hpp"
#include "kestro/foundation/KestroSet.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

std::u16string text(const KestroDOMString &s) { return std::u16string(s.c_str(), s.length()); }

TEST(KestroMap, FindInsertIndexAndErase) {
  test::CountingMemoryManager manager;
  {
    KestroMap<int, int> map(manager, 0.75, 29);
    EXPECT_TRUE(map.insert(1, 10).second);
    EXPECT_FALSE(map.insert(1, 11).second); // present: unchanged
    EXPECT_EQ(map.find(1)->second, 10);
    EXPECT_EQ(map.find(2), map.end());
    // Indexing a missing key creates the entry first and then assigns through the returned
    // reference. With 1 already there and 3 added by the next line, the size becomes 3.
    map[2] = 20;
    EXPECT_EQ(map[3], 0); // inserts a default value
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.erase(2), 1u);
    EXPECT_EQ(map.erase(2), 0u);
    EXPECT_EQ(map.find(2), map.end());
    map.erase(map.find(1));
    EXPECT_EQ(map.size(), 1u);
    map.clear();
    EXPECT_TRUE(map.empty());
  }
  // Without this check, the zero live count below could also mean that the map had never used the
  // manager.
  EXPECT_GT(manager.allocations(), 0u);
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroMap, IteratesInInsertionOrder) {
  KestroMap<int, char> map;
  const int keys[] = {42, 7, 19, 3, 100, 1};
  for (int key : keys) {
    map[key] = 'x';
  }
  // Erasing 19 and adding it again moves it from the middle to the end, so a key's place comes
  // from its latest insertion.
  map.erase(19);
  map[19] = 'y';
  std::vector<int> order;
  for (const auto &entry : map) {
    order.push_back(entry.first);
  }
  EXPECT_EQ(order, (std::vector<int>{42, 7, 3, 100, 1, 19}));
}

TEST(KestroMap, StringKeysAndValuesUseTheMapsManager) {
  test::CountingMemoryManager manager;
  {
    KestroMap<KestroDOMString, KestroDOMString> map(manager);
    const KestroDOMString key(u"key");
    // The keys and texts passed in are built without naming a manager, yet the stored pairs must
    // report the map's own. Insertion therefore has to build the strings anew with that manager.
    map[key].assign(u"value");
    map.insert(KestroDOMString(u"other"), KestroDOMString(u"second"));
    ASSERT_NE(map.find(KestroDOMString(u"key")), map.end());
    EXPECT_EQ(text(map.find(KestroDOMString(u"key"))->second), u"value");
    for (const auto &entry : map) {
      EXPECT_EQ(&entry.first.getMemoryManager(), &manager);
      EXPECT_EQ(&entry.second.getMemoryManager(), &manager);
    }
  }
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroMap, PointerKeysMatchByAddressOrByText) {
  const KestroDOMString a(u"same");
  const KestroDOMString b(u"same");
  KestroMap<const KestroDOMString *, int> byAddress;
  byAddress[&a] = 1;
  EXPECT_EQ(byAddress.find(&b), byAddress.end());
  // With these traits the strings behind the pointers are compared, so &a and &b match although
  // the addresses differ. The strings must stay alive and unchanged while their pointers serve as
  // keys.
  KestroMap<const KestroDOMString *, int, KestroDOMStringPointerKeyTraits> byText;
  byText[&a] = 1;
  EXPECT_NE(byText.find(&b), byText.end());
}

TEST(KestroMap, ManyEntries) {
  KestroMap<int, int> map;
  for (int i = 0; i < 100000; ++i) {
    map[i] = i * 2;
  }
  // Removes the even keys and leaves 50000 odd ones: 99999 still maps to 199998, while 50000 is
  // gone.
  for (int i = 0; i < 100000; i += 2) {
    map.erase(i);
  }
  EXPECT_EQ(map.size(), 50000u);
  EXPECT_EQ(map.find(99999)->second, 199998);
  EXPECT_EQ(map.find(50000), map.end());
}

TEST(KestroMap, CopiesAndMoves) {
  KestroMap<int, int> map;
  map[1] = 2;
  map[3] = 4;
  KestroMap<int, int> copy(map);
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy.find(3)->second, 4);
  KestroMap<int, int> moved(std::move(copy));
  EXPECT_EQ(moved.find(1)->second, 2);
  // The target of a move must remain fully usable: two entries taken over plus this one make
  // three.
  moved[5] = 6;
  EXPECT_EQ(moved.size(), 3u);
}

TEST(KestroList, UsesItsManagerAndSplices) {
  test::CountingMemoryManager manager;
  {
    KestroList<int> list(manager);
    list.push_back(1);
    list.push_back(2);
    list.push_front(0);
    // Moves the first element, 0, to the end of the same list, which turns 0, 1, 2 into 1, 2, 0.
    list.splice(list.end(), list, list.begin());
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(&list.getMemoryManager(), &manager);
    // Three blocks for three elements: the splice left nothing extra behind, and the list takes no
    // further block for itself.
    EXPECT_EQ(manager.live(), 3u);
  }
  EXPECT_EQ(manager.live(), 0u);
}

TEST(KestroDequeAndSet, UseTheirManagers) {
  test::CountingMemoryManager manager;
  {
    KestroDeque<int> deque(manager);
    deque.push_back(2);
    deque.push_front(1);
    EXPECT_EQ(deque.front(), 1);
    EXPECT_EQ(deque.back(), 2);
    KestroSet<int> set(manager);
    set.insert(3);
    set.insert(1);
    // The second 3 is a duplicate and adds nothing; iteration then runs in ascending order.
    set.insert(3);
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{1, 3}));
    EXPECT_GT(manager.live(), 0u);
  }
  EXPECT_EQ(manager.live(), 0u);
}

} // namespace
} // namespace kestro
