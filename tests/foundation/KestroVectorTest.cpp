/*
 * Exercises the vector's growth, insertion, erasure and comparison, and how it deals with its
 * memory manager. Tests that care about allocation pass in a CountingMemoryManager, which counts
 * requests, tells which blocks it owns and can be made to fail on demand. The others use the
 * default manager and check contents and capacity. The failure tests require that a push_back that
 * throws leaves the old elements in place.
 */
#include "kestro/foundation/KestroVector.hpp"

#include "kestro/foundation/KestroDOMString.hpp"

#include "tests/support/CountingMemoryManager.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestro {
namespace {

// Copies the elements out so that a whole sequence can be compared, and printed on failure, in one
// expectation.
std::vector<int> contents(const KestroVector<int> &v) {
  return std::vector<int>(v.begin(), v.end());
}

TEST(KestroVector, NothingIsAllocatedUntilNeeded) {
  test::CountingMemoryManager manager;
  KestroVector<int> v(manager);
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_TRUE(v.empty());
  // Clearing a vector that never held anything must not allocate either.
  v.clear();
  EXPECT_EQ(manager.allocations(), 0u);
}

TEST(KestroVector, PushBackGrowsByOnePointSixRounded) {
  KestroVector<int> v;
  // 1, then round(n * 1.6): 2, 3, 5, 8, 13, 21, 34.
  const std::vector<std::size_t> expected = {1, 2, 3, 5, 5, 8, 8, 8, 13};
  // Entry i is the capacity after i + 1 pushes. The fourth push finds 3 places full, and 3 * 1.6 =
  // 4.8 rounds to 5, which also has room for the fifth.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    v.push_back(static_cast<int>(i));
    EXPECT_EQ(v.capacity(), expected[i]) << "after push " << i + 1;
  }
  EXPECT_EQ(KestroVector<int>::growOne(13), 21u);
  EXPECT_EQ(KestroVector<int>::growOne(21), 34u);
}

TEST(KestroVector, ReserveIsExact) {
  KestroVector<int> v;
  v.reserve(7);
  EXPECT_EQ(v.capacity(), 7u);
  // A smaller reserve never shrinks the array.
  v.reserve(3);
  EXPECT_EQ(v.capacity(), 7u);
  v.insert(v.end(), 7u, 1);
  EXPECT_EQ(v.capacity(), 7u);
}

TEST(KestroVector, RangeInsertionIntoAnEmptyVectorIsExact) {
  const int values[] = {1, 2, 3, 4, 5};
  KestroVector<int> v;
  v.insert(v.end(), values, values + 5);
  EXPECT_EQ(v.capacity(), 5u);
  // A full vector grows at least geometrically, so runs stay amortised O(1).
  v.insert(v.end(), values, values + 1);
  EXPECT_EQ(v.capacity(), 8u);
}

TEST(KestroVector, InsertAndErase) {
  KestroVector<int> v{1, 2, 5};
  v.insert(v.begin() + 2, 3);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 5}));
  v.insert(v.begin() + 3, 2u, 4);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 4, 4, 5}));
  const int more[] = {8, 9};
  v.insert(v.begin(), more, more + 2);
  EXPECT_EQ(contents(v), (std::vector<int>{8, 9, 1, 2, 3, 4, 4, 5}));
  auto it = v.erase(v.begin());
  EXPECT_EQ(*it, 9);
  // The vector now holds 9, 1, 2, 3, 4, 4, 5, so this range covers just the two fours. The
  // returned iterator points at the element that followed them.
  it = v.erase(v.begin() + 4, v.end() - 1);
  EXPECT_EQ(*it, 5);
  EXPECT_EQ(contents(v), (std::vector<int>{9, 1, 2, 3, 5}));
  // Clearing destroys the elements but keeps the array for reuse.
  const std::size_t capacity = v.capacity();
  v.clear();
  EXPECT_EQ(v.capacity(), capacity);
  EXPECT_TRUE(v.empty());
}

TEST(KestroVector, InsertingAnElementOfItself) {
  KestroVector<std::string> v;
  // Forty characters exceed the inline buffer of the common standard libraries, so the text is on
  // the heap and a source that was moved from or destroyed too early would show up as a wrong
  // string.
  v.push_back(std::string(40, 'a'));
  v.push_back(v[0]); // reallocates while copying from the old array
  // Size and capacity are both 2 here, so this insertion also reallocates while its argument
  // refers into the old array.
  v.insert(v.begin(), v[1]);
  v.reserve(10);
  v.insert(v.begin() + 1, 2u, v.back()); // fits: shifts while copying
  ASSERT_EQ(v.size(), 5u);
  for (const std::string &s : v) {
    EXPECT_EQ(s, std::string(40, 'a'));
  }
}

TEST(KestroVector, AccessAndResize) {
  KestroVector<int> v{4, 5, 6};
  EXPECT_EQ(v.front(), 4);
  EXPECT_EQ(v.back(), 6);
  EXPECT_EQ(v.at(1), 5);
  EXPECT_THROW(v.at(3), std::out_of_range);
  // Without a fill value, new elements are value-initialised, which is zero for int.
  v.resize(5);
  EXPECT_EQ(contents(v), (std::vector<int>{4, 5, 6, 0, 0}));
  v.resize(2);
  EXPECT_EQ(contents(v), (std::vector<int>{4, 5}));
  v.resize(4, 9);
  EXPECT_EQ(contents(v), (std::vector<int>{4, 5, 9, 9}));
  v.pop_back();
  EXPECT_EQ(contents(v), (std::vector<int>{4, 5, 9}));
  EXPECT_EQ(std::vector<int>(v.rbegin(), v.rend()), (std::vector<int>{9, 5, 4}));
}

TEST(KestroVector, SwapExchangesManagersToo) {
  test::CountingMemoryManager first;
  test::CountingMemoryManager second;
  KestroVector<int> a(first);
  KestroVector<int> b(second);
  a.push_back(1);
  b.push_back(2);
  b.push_back(3);
  // An array must go back to the manager that supplied it, so the managers have to travel with the
  // arrays.
  a.swap(b);
  EXPECT_EQ(&a.getMemoryManager(), &second);
  EXPECT_EQ(contents(a), (std::vector<int>{2, 3}));
  EXPECT_EQ(&b.getMemoryManager(), &first);
  EXPECT_TRUE(first.owns(b.data()));
}

TEST(KestroVector, StringElementsTakeTheVectorsManager) {
  test::CountingMemoryManager manager;
  {
    KestroVector<KestroDOMString> v(manager);
    const KestroDOMString outside(u"from the default manager");
    v.push_back(outside);
    v.push_back(KestroDOMString(u"moved in"));
    v.resize(4);
    v.insert(v.begin(), outside);
    for (const KestroDOMString &s : v) {
      EXPECT_EQ(&s.getMemoryManager(), &manager);
    }
    EXPECT_TRUE(manager.owns(v[0].c_str()));
    // After the insertion at the front, index 2 is the string that was moved in. Its text came
    // from the default manager, so it must have been placed anew in this vector's manager.
    EXPECT_TRUE(manager.owns(v[2].c_str()));
    KestroVector<KestroDOMString> copy(v, manager);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_TRUE(manager.owns(copy[1].c_str()));
  }
  EXPECT_EQ(manager.live(), 0u);
  EXPECT_EQ(manager.foreignFrees(), 0u);
}

TEST(KestroVector, FailedReallocationKeepsTheContents) {
  test::CountingMemoryManager manager;
  KestroVector<int> v(manager);
  v.push_back(1);
  v.push_back(2);
  // Two pushes leave the capacity at 2, so the third needs a new array, and that first request
  // fails. Passing -1 afterwards switches the failures off.
  manager.failAfter(0);
  EXPECT_THROW(v.push_back(3), tovra::OutOfMemoryException);
  manager.failAfter(-1);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 2}));
  EXPECT_EQ(v.capacity(), 2u);
}

TEST(KestroVector, FailedElementConstructionKeepsTheContents) {
  test::CountingMemoryManager manager;
  KestroVector<KestroDOMString> v(manager);
  v.reserve(1);
  v.push_back(KestroDOMString(u"kept", manager));
  manager.failAfter(1); // the new array succeeds, the copied string does not
  // The temporary uses the default manager and so does not spend the one permitted allocation.
  EXPECT_THROW(v.push_back(KestroDOMString(u"lost")), tovra::OutOfMemoryException);
  manager.failAfter(-1);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(std::u16string(v[0].c_str()), u"kept");
}

// A vector of its own kind, named while the element type is incomplete.
struct TreeNode {
  // TreeNode is still incomplete here, so naming the vector type must not require the element's
  // size; only using its members may.
  KestroVector<TreeNode> children;
  int value = 0;
};

TEST(KestroVector, ElementTypeMayBeIncompleteWhereTheVectorIsNamed) {
  TreeNode root;
  root.children.resize(2);
  root.children[1].children.push_back(TreeNode());
  root.children[1].children[0].value = 5;
  EXPECT_EQ(root.children[1].children[0].value, 5);
}

TEST(KestroVector, ComparisonOperators) {
  EXPECT_TRUE((KestroVector<int>{1, 2}) == (KestroVector<int>{1, 2}));
  EXPECT_TRUE((KestroVector<int>{1, 2}) != (KestroVector<int>{1, 3}));
  // Ordering is lexicographic: the first elements are equal, so 2 < 3 decides.
  EXPECT_TRUE((KestroVector<int>{1, 2}) < (KestroVector<int>{1, 3}));
}

} // namespace
} // namespace kestro
